// "Колориты…" of the workshop: the current pattern in a set of 2 to 8 palettes, the set kept
// beside the settings file, and its export: one indexed PNG a colourway with its recipe and a
// presentation sheet (PDF) of every colourway's picture and colours.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "model/problem.h"
#include "palette/colour_library.h"
#include "palette/colourways.h"
#include "platform/services.h"
#include "repeat/tile.h"
#include "ui/snapshot.h"

namespace tess {

class MainWindow;

struct ColourwaysExport {
  std::string folder;
  int width = 0, height = 0;  // each picture's pixels
  int dpi = 300;
  platform::SheetPaper paper = platform::SheetPaper::A4;
  const ColourLibrary* library = nullptr;  // the sheet's matches; none without
  std::string edition;                     // for the pictures' recipes
  // Each colourway's print set besides its picture: indexed TIFF, one-bit TIFF separations
  // and the colour report, its colours capped at `colours` and matched to the library.
  bool printSets = false;
  int colours = 16;
  // A repeat's tile, width x height asked for: the pictures and print sets are of the
  // tile and the sheet lays each colourway's tile 2 x 2.
  bool tiled = false;
  platform::RepeatKind repeat = platform::RepeatKind::HalfDrop;
};

// The files of a set, in the folder: "<set> — NN <palette>.png", NN the colourway's number
// from 01, and the sheet "<set> — колориты.pdf"; "Колориты" for a set without a name.
std::string ColourwayFileName(const ColourwaySet& set, int index);
std::string SheetFileName(const ColourwaySet& set);
// What a colourway's print set's file names start with: "<set> — NN <palette>".
std::string ColourwayStem(const ColourwaySet& set, int index);

// A repeat's tile painted once for every colourway (its slots do not depend on the palette).
struct ColourwayTile {
  int width = 0, height = 0;
  TileType laying = TileType::Straight;
  std::vector<uint8_t> pixels;  // slots, rows top to bottom
};

// The sheet of a set painted from the snapshot: each colourway's picture (at most
// `pictureSide` pixels each way, in the proportions of the export), or its tile laid 2 x 2,
// and its swatches.
platform::ColourwaySheet SheetOf(const Snapshot& scene, const ColourwaySet& set,
                                 const ColourwaysExport& how, int pictureSide,
                                 const std::atomic<bool>& cancelled,
                                 const ColourwayTile* tile = nullptr);

struct ColourwaysExportResult : Outcome {
  // written: each picture with its print set, then the sheet
  std::vector<std::string> files;
};
// Paints and writes every colourway's picture, then the sheet through `sys`. Runs on a worker
// thread; `progress` takes the share done. Problems: Invalid (nothing to paint), Cancelled,
// WriteFailed naming the file.
ColourwaysExportResult ExportColourways(const Snapshot& scene, const ColourwaySet& set,
                                        const ColourwaysExport& how, platform::Services& sys,
                                        const std::atomic<bool>& cancelled,
                                        const std::function<void(double)>& progress);

// Colourways generated from `from` as the dialog asks: balanced ones towards `how.count` hues
// evenly round the circle, towards a photograph's colours with strengths rising to
// `how.strength`, or into a colour library after turning the hues. Reads the photograph or
// the library file; `message` says why where it cannot.
platform::ColourwayPalettes GenerateColourways(const Sixteen& from,
                                               const platform::ColourwayGeneration& how);

// The command: the dialog, the set written beside the settings file, the export in the
// background.
void RunColourways(MainWindow& w, platform::Services& sys, std::string& folder);

}  // namespace tess
