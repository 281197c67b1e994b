// Files for print shops and looms, painted from the current pattern: the picture as an
// indexed TIFF or an 8-bit BMP (a pixel a knot), its colours capped at k yarns or screens,
// one-bit separations (one file a colour) and a colour report, written as one set.
//
// The colour cap merges the palette's 16 slots into at most k colours (2 to 16), either
//  - automatically: while there are more than k colours, the two nearest in OKLab become one,
//    the one that keeps its colour being the darkest or the lightest of the palette where one
//    of them is that (those two are never merged with each other), otherwise the one of more
//    slots, then the one of the lower slot; equal colours are one colour from the start, and
//    every choice goes by slot order, so the same palette always gives the same merge; or
//  - by a table that gives every slot its yarn 0 to k − 1, each yarn taking the colour of its
//    first slot.
// Slot 16 (black, where the value left the range) goes to the colour nearest black. The
// merged colours are in the order of their first slots, and the file has exactly k palette
// entries (fewer only where the palette has fewer different colours).
//
// The colour report (CSV, UTF-8, comma-separated, a header line first) has a line a merged
// colour: its number, hex, CIELAB (D65) L, a, b, the slots merged into it, the library
// colour nearest it and its hex with the CIEDE2000 between them (empty without a library),
// its points and its share of the picture in per cent with two decimals; the shares are
// rounded by largest remainder so that they add up to exactly 100.00.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "model/problem.h"
#include "palette/colour_library.h"
#include "render/frame.h"

namespace tess {

struct ColourMerge {
  std::vector<Colour> colours;                   // the merged colours, k of them
  std::array<uint8_t, kPaletteSlots> slotTo{};   // each slot's merged colour
};

inline constexpr int kMinColourCap = 2;
inline constexpr int kMaxColourCap = 16;

// Automatic merge of the 16 slots into at most k colours (k clamped to 2..16).
ColourMerge MergeColours(const std::array<Colour, kStoredColours>& slots, int k);

struct ColourMergeResult : Outcome {
  ColourMerge merge;
};
// Merge by a table: yarns[s] is slot s's yarn, 0 to k − 1, and every yarn must have a slot;
// otherwise a problem (Invalid) says which.
ColourMergeResult MergeByTable(const std::array<Colour, kStoredColours>& slots, int k,
                               const std::array<int, kStoredColours>& yarns);

enum class PrintPicture { None, Tiff, Bmp };
enum class SeparationFormat { None, Png, Tiff };

// The largest picture a set is painted at, in points: it is held in memory whole, a byte a
// point.
inline constexpr int64_t kMaxPrintPoints = int64_t{1} << 28;

struct PrintSetRequest {
  // What to paint and its size (pixels, which for a BMP are knots), the threads, the cancel
  // flag and the progress callback (told the points painted and the points to paint, the
  // writing counted as a third of the work).
  FrameRequest frame;
  PrintPicture picture = PrintPicture::Tiff;
  SeparationFormat separations = SeparationFormat::None;
  double dpi = 300;        // TIFF and PNG resolution
  double knotsPerCm = 0;   // BMP resolution, and that of the separations beside a BMP
  int colours = kMaxColourCap;
  std::optional<std::array<int, kStoredColours>> yarns;  // table merge; automatic without
  const ColourLibrary* library = nullptr;                 // for names and the report
  std::string folder;  // where the files go
  std::string stem;    // what their names start with; "Узор" when empty
  // The picture's slots painted already (a repeat's tile), frame.width x frame.height, rows
  // top to bottom; painted from the frame without.
  const std::vector<uint8_t>* painted = nullptr;
};

struct PrintColour {
  Colour rgb = 0;
  CieLab lab;
  std::vector<int> slots;
  std::optional<LibraryMatch> match;
  int64_t points = 0;
  double share = 0;  // per cent, two decimals, the shares of a picture adding up to 100
};

struct PrintSetResult : Outcome {
  std::vector<std::string> files;  // written, the picture first and the report last
  std::vector<PrintColour> colours;
};

// The colours' shares, in per cent with two decimals, from their points: rounded by largest
// remainder, so that they add up to exactly 100 (for any points a picture can have).
std::vector<double> SharesOf(const std::vector<int64_t>& points);

// The file names of a set, in the folder: "<stem>.tif" or ".bmp"; a separation
// "<stem> — цвет NN #RRGGBB <library colour>.png" (or .tif), NN from 01; the report
// "<stem> — цвета.csv". Characters file systems refuse become "_", and a name is cut to 240
// bytes before its ending.
std::string PictureFileName(const PrintSetRequest& request);
std::string SeparationFileName(const PrintSetRequest& request, int colour, Colour rgb,
                               const std::string& libraryName);
std::string ReportFileName(const PrintSetRequest& request);

// The report's text, as above.
std::string FormatColourReport(const std::vector<PrintColour>& colours,
                               const ColourLibrary* library);

// Paints and writes the set. Every file is written whole or not at all (see AtomicFile), and
// the set the same way: all files are written beside their targets first and put in place
// only once every one is complete, so a set that fails or is cancelled leaves none of its
// files (and files of those names as they were). A colour no point has gets no separation.
// Problems: Invalid for a request that cannot be painted, Cancelled, WriteFailed naming the
// file.
PrintSetResult WritePrintSet(const PrintSetRequest& request);

}  // namespace tess
