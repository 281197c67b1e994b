// What the window's logic asks of the platform besides its controls: message boxes, the
// beep, processing pending events, the pseudo-random generator, the clock, the screen,
// the colour chooser and the file dialogs.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/tables.h"

namespace tess::platform {

class ShowSurfaces;
class AwakeKeeper;
class VariantsView;

enum class Icon { None, Information, Question, Exclamation };
enum class Buttons { Ok, YesNo, YesNoCancel };
enum class Answer { Ok, Yes, No, Cancel };

struct MessageBoxRequest {
  std::string text;   // lines joined by "\n"
  std::string title;  // empty: the program's name
  Icon icon = Icon::None;
  Buttons buttons = Buttons::Ok;
  Answer defaultButton = Answer::Ok;
};

// A file dialog: where it opens, what it offers and what it says.
struct FileDialogRequest {
  std::string initialFolder;
  std::string fileName;  // presets the file-name field
  std::string filter;    // "description|pattern", as "Файл данных (*.0*)|*.0*"
  std::string title;
};

// What came of it: a chosen file, a cancel (empty fileName, no error), or a failure of the
// dialog itself (error set, with the platform's description).
struct FileDialogResult {
  std::string fileName;  // full path
  bool failed = false;
  int errorCode = 0;  // errno-style where there is one, else 0
  std::string errorText;
  int filterIndex = 0;  // which of the filter's description|pattern pairs was chosen, from 0
};

// A picture for the clipboard and for previews: 0xFFRRGGBB per pixel, row after row.
struct Image {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  // What a preview has to say of itself (the tile a repeat found, or why none), or empty.
  std::string note = {};
};

// Work done on a worker thread while a progress dialog with a Cancel button is shown; the
// window goes on meanwhile, and never waits for the worker.
struct BackgroundTask {
  std::string title;  // of the progress dialog
  std::string text;   // what is being done
  // Runs on a worker thread. `cancelled` turns true when the user cancels (or the program
  // ends); `progress` takes the share done, 0 to 1, and may be called from the worker.
  std::function<void(const std::atomic<bool>& cancelled,
                     const std::function<void(double)>& progress)>
      work;
  // Runs on the user-interface thread once the work has returned.
  std::function<void(bool cancelled)> done;
};

// The editor of a composed pattern: the formula's text, checked and painted while it is
// typed, and the pattern's name, palette and scales.
struct CompileCheck {
  bool ok = true;
  int line = 0, column = 0;  // of the first error, 1-based, counted in characters
  std::string message;       // "строка 2, столбец 14: ожидалась ]"
};
struct ComposeParams {
  int palette = 0;
  float M = 1, Mz = 1;
  int16_t Up = 0;
};
struct ComposeRequest {
  std::string title;
  std::string text;  // the formula to start from
  std::string name;
  std::vector<std::string> palettes;  // the palettes' names, by number
  ComposeParams params;
  // An existing pattern is being edited: the editor offers to keep the result as a new one.
  bool editing = false;
  // The built-in formulas as (number, text), to start from one of them; `templateNumber`
  // is the one offered first.
  std::vector<std::pair<int, std::string>> templates;
  int templateNumber = 0;
  // The first error of a text; called on the user-interface thread after every edit.
  std::function<CompileCheck(const std::string& text)> check;
  // Why a name is refused, as a sentence; empty when it is taken.
  std::function<std::string(const std::string& name)> nameFault;
  // Paints the text at a size into `out`; false when it does not compile or `cancelled`
  // turned true. Runs on a worker thread, on a snapshot of the tables of its own; rough
  // versions of a picture that takes long go to `sketch` (when given) meanwhile, from the
  // same thread.
  std::function<bool(const std::string& text, const ComposeParams& params, int width, int height,
                     const std::atomic<bool>& cancelled, Image& out,
                     const std::function<void(const Image&)>& sketch)>
      preview;
};
struct ComposeResult {
  std::string text;
  std::string name;
  ComposeParams params;
  bool asNew = false;  // when editing: keep it as a new pattern, the edited one unchanged
};

// "Сохранить картинку…": what to save, at what size, with a preview of it.
enum class PictureKind {
  AsShown,  // the picture area's pixels as they are
  Pattern,  // the current pattern as a one-cell frame of a chosen size
  Repeat    // a tile that repeats without a seam, of the kind below
};
// The kinds of "Раппорт".
enum class RepeatKind {
  Mirror,     // the picture and its mirror images: twice the size each way
  Smallest,   // the true tile with the smallest unit the pattern's periods allow
  Straight,   // true tiles: a part of the pattern's own plane of whole periods, "прямой",
  HalfDrop,   // "со сдвигом по вертикали на половину"
  HalfBrick,  // and "со сдвигом по горизонтали на половину"
  P4m,        // kaleidoscopes: square
  P3m1,       // hexagonal, as a rectangle of sides 1 : √3
  P6m
};
struct PictureChoice {
  PictureKind kind = PictureKind::AsShown;
  // Pixels of the painted picture, before a mirror doubles it; of the tile asked for, for
  // the other repeats.
  int width = 0, height = 0;
  int dpi = 0;  // the resolution it is meant for
  RepeatKind repeat = RepeatKind::Mirror;
  bool seams = false;  // the preview marks where the tiles meet
};
struct PicturePreset {
  std::string name;  // "A4, книжная"
  int width = 0, height = 0;
  int dpi = 0;  // the resolution it is made for; 0: any
};
struct PictureDialogRequest {
  std::string title;
  // Which pattern and palette "the current pattern" paints, said in the dialog.
  std::string current;
  int shownWidth = 0, shownHeight = 0;  // the picture area's pixels
  std::vector<PicturePreset> presets;
  int maxSide = 0;  // the largest width or height of a painted picture
  PictureChoice initial;
  // Paints what the choice makes into `out`, fitted into width x height pixels (a repeat
  // shown tiled 3 x 3); false when `cancelled` turned true. Runs on a worker thread, on a
  // snapshot of its own; rough versions of a picture that takes long go to `sketch` (when
  // given) meanwhile, from the same thread.
  std::function<bool(const PictureChoice& choice, int width, int height,
                     const std::atomic<bool>& cancelled, Image& out,
                     const std::function<void(const Image&)>& sketch)>
      preview;
};

// "Настройка показа…": the show's settings as its dialog edits them. The numbers stay as
// typed, so that the window's side decides what they mean and which of them it takes.
struct ShowSetupValues {
  std::string hold, fade;  // seconds, "2,5" or "2.5"
  bool cycling = false;
  std::string cycleSpeed;  // colours a second
  bool backward = false;
  bool allSlots = true;
  int firstSlot = 0, lastSlot = 15;  // shown even while all slots cycle
  int monitor = -1;                  // an entry of the request's monitors; -1: all of them
  bool differentPictures = false;
  bool operator==(const ShowSetupValues&) const = default;
};
// The fields a value may be refused in.
enum class ShowSetupField { None, Hold, Fade, CycleSpeed, Slots, Monitor };
struct ShowSetupFault {
  ShowSetupField field = ShowSetupField::None;
  std::string message;  // names the field and what it takes
};
struct ShowSetupRequest {
  std::string title;
  ShowSetupValues initial;
  // The monitors to choose one of, as the list shows them ("DP-1: 1920 × 1080").
  std::vector<std::string> monitors;
  // The first value refused when OK is pressed (field None: all are taken); the dialog
  // stays open and shows why.
  std::function<ShowSetupFault(const ShowSetupValues& values)> check;
};
// "Значения узора…": the current pattern's name, scales and shift as text, typed as exactly
// as the user likes. The window reads the texts; the dialog only shows why one is refused.
struct PatternValuesTexts {
  std::string name, M, Mz, Up;
};
enum class ValuesField { None, Name, M, Mz, Up };
struct ValuesCheck {
  ValuesField field = ValuesField::None;  // the first field refused; None: all are taken
  std::string message;                    // why, naming the field as the dialog labels it
};
struct PatternValuesRequest {
  std::string title;
  std::string pattern;  // which pattern the values are of, said in the dialog
  PatternValuesTexts initial;
  // Called when OK is pressed: the dialog closes only when nothing is refused.
  std::function<ValuesCheck(const PatternValuesTexts& typed)> check;
};
// "Файлы для печати…": the files a print shop or a loom takes, painted from the current
// pattern; the dialog chooses, the workshop paints and writes.
enum class PrintFileKind { Tiff, Bmp, None };  // the picture: indexed TIFF, loom BMP, none
enum class SeparationKind { None, Png, Tiff };  // one one-bit file a colour
struct PrintFilesChoice {
  PrintFileKind picture = PrintFileKind::Tiff;
  SeparationKind separations = SeparationKind::None;
  int width = 0, height = 0;  // pixels; for a BMP knots, a pixel a knot
  int dpi = 300;               // TIFF and PNG
  double knotsPerCm = 10;      // BMP
  int colours = 16;            // the colour cap, 2 to 16
  bool byTable = false;        // slots merged by `yarns` instead of automatically
  std::array<int, 16> yarns{};  // each slot's yarn, 0 to colours − 1
  std::string library;          // the colour library's file; empty: none
  std::string folder;           // where the files go
  std::string stem;             // what their names start with
  // A repeat's tile instead of a picture of the size: the size is then the tile asked for,
  // and the picture, the separations and the report are of the tile.
  bool tiled = false;
  RepeatKind repeat = RepeatKind::HalfDrop;
};
struct PrintFilesRequest {
  std::string title;
  std::string current;  // which pattern and palette are painted, said in the dialog
  std::array<Colour, 16> palette{};  // the slots' colours, for the yarn table
  int maxSide = 0;                 // the largest width or height
  int64_t maxPoints = 0;           // the largest width × height
  PrintFilesChoice initial;
  // "Подобрать по библиотеке": the palette matched to the library file's colours, a line a
  // slot (its hex, the nearest library colour and ΔE2000), or why the file cannot be read.
  std::function<std::string(const std::string& library)> match;
  // Where the library and folder choosers start.
  std::string libraryFolder;
  // What the tile of a tiled choice is, as the picture dialog says it, or why the pattern
  // has none (with the folded repeats offered). On the user-interface thread.
  std::function<std::string(const PrintFilesChoice& choice)> repeatNote;
};

// "Колориты…": one design in 2 to 8 palettes side by side, chosen from the table, from
// palette files or generated; the dialog edits the set, the workshop generates, reads, keeps
// and exports.
struct ColourwayPalette {
  std::string name;
  std::array<Colour, 16> colours{};
};
enum class ColourwayMove { Hue, Picture, Library };  // how generated colourways are made
struct ColourwayGeneration {
  ColourwayMove move = ColourwayMove::Hue;
  int count = 4;          // 2 to 8
  double hue = 0;         // degrees added to the palette's own main hue for the first one
  double strength = 0.5;  // 0 to 1: how far each slot is drawn to its target
  std::string file;       // the photograph or the colour library
};
// Palettes the workshop made or read, or why it could not (then `message` is set).
struct ColourwayPalettes {
  std::string name;  // a set's name, where a set was read
  std::vector<ColourwayPalette> palettes;
  std::string message;
};
enum class SheetPaper { A4, A3 };
struct ColourwaysChoice {
  std::string name;
  std::vector<ColourwayPalette> palettes;
  bool exportSet = false;   // "Экспорт…" was pressed: write the files as below
  std::string folder;       // where the pictures and the sheet go
  int width = 0, height = 0;  // the pictures' pixels
  int dpi = 300;
  SheetPaper paper = SheetPaper::A4;
  std::string library;      // the colour library's file for the sheet; empty: none
  // Besides the pictures, each colourway's files for print (as "Файлы для печати…" writes
  // them: indexed TIFF, one-bit TIFF separations, the colour report) with the colour cap.
  bool printSets = false;
  int colours = 16;
  // A repeat's tile instead of a picture of the size (the size is then the tile asked for):
  // the pictures, the print sets and the sheet's pictures are of the tile.
  bool tiled = false;
  RepeatKind repeat = RepeatKind::HalfDrop;
};
struct ColourwaysRequest {
  std::string title;
  std::string current;  // which pattern is painted, said in the dialog
  ColourwaysChoice initial;
  std::vector<ColourwayPalette> table;  // the palette table's palettes by number
  std::string fileFolder;               // where the file choosers start
  int maxSide = 0;
  // Paints the current pattern in `colours` into `out` at width x height; false when
  // `cancelled` turned true. Runs on a worker thread, on a snapshot of its own.
  std::function<bool(const std::array<Colour, 16>& colours, int width, int height,
                     const std::atomic<bool>& cancelled, Image& out,
                     const std::function<void(const Image&)>& sketch)>
      preview;
  // On the user-interface thread: colourways generated from `from`, palettes read from a
  // palette file, and a set read from or written to a set file (the write's answer is why it
  // failed, or empty).
  std::function<ColourwayPalettes(const std::array<Colour, 16>& from,
                                  const ColourwayGeneration& how)>
      generate;
  std::function<ColourwayPalettes(const std::string& path)> readPalettes;
  std::function<ColourwayPalettes(const std::string& path)> readSet;
  std::function<std::string(const std::string& path, const ColourwaysChoice& set)> writeSet;
};

// The presentation sheet of a colourway set: a block a colourway with its picture and its
// swatches.
struct SheetSwatch {
  Colour rgb = 0;
  double L = 0, a = 0, b = 0;  // CIELAB (D65)
  std::string library;         // the nearest library colour's name; empty without a library
  double deltaE = 0;           // CIEDE2000 to it
};
struct SheetColourway {
  std::string name;
  Image picture;
  std::vector<SheetSwatch> swatches;
};
struct ColourwaySheet {
  std::string title;     // the set's name
  std::string subtitle;  // the pattern, the library
  SheetPaper paper = SheetPaper::A4;
  std::vector<SheetColourway> ways;
};

class Services {
 public:
  virtual ~Services() = default;
  virtual Answer MessageBox(const MessageBoxRequest& request) = 0;
  virtual void Beep() = 0;
  // Lets every pending user-interface event run. Cheap when nothing is pending.
  virtual void DoEvents() = 0;
  // The same from inside a long computation that has no yield of its own (the
  // cross-section graph), so that the window keeps answering; kept apart from DoEvents so
  // that the yields of painting can be told from these.
  virtual void StayResponsive() { DoEvents(); }
  // Uniform in [0, 1).
  virtual double Random() = 0;
  // Reseeds the generator from the clock.
  virtual void Randomize() = 0;
  virtual DateTime Today() = 0;
  // Height of the whole screen, twips.
  virtual double ScreenHeight() = 0;
  // The colour chooser, opening with `initial`; nothing when the user cancels.
  virtual std::optional<Colour> ChooseColour(Colour initial) = 0;
  // Shows the file-open dialog and waits until it is closed.
  virtual FileDialogResult OpenFileDialog(const FileDialogRequest& request) = 0;
  // The save-file dialog (same request; the chosen name may not exist yet).
  virtual FileDialogResult SaveFileDialog(const FileDialogRequest& request) = 0;
  // Starts `task` and returns at once; its `done` comes later through the event queue.
  virtual void RunInBackground(BackgroundTask task) = 0;
  // Puts a picture on the clipboard.
  virtual void CopyImageToClipboard(const Image& image) = 0;
  // The editor of a composed pattern; waits until it is closed. Nothing on cancel.
  virtual std::optional<ComposeResult> ComposeDialog(const ComposeRequest& request) = 0;
  // The picture dialog of "Сохранить картинку…"; waits until it is closed. Nothing on cancel.
  virtual std::optional<PictureChoice> PictureDialog(const PictureDialogRequest& request) = 0;
  // The show's settings dialog of "Настройка показа…"; waits until it is closed. Nothing on
  // cancel.
  virtual std::optional<ShowSetupValues> ShowSetupDialog(const ShowSetupRequest& request) = 0;
  // The dialog of "Значения узора…"; waits until it is closed. Nothing on cancel.
  virtual std::optional<PatternValuesTexts> PatternValuesDialog(
      const PatternValuesRequest& request) = 0;
  // The dialog of "Файлы для печати…"; waits until it is closed. Nothing on cancel, and
  // nothing where the platform has no such dialog.
  virtual std::optional<PrintFilesChoice> PrintFilesDialog(const PrintFilesRequest&) {
    return std::nullopt;
  }
  // The dialog of "Колориты…"; waits until it is closed. Nothing on cancel, and nothing where
  // the platform has no such dialog.
  virtual std::optional<ColourwaysChoice> ColourwaysDialog(const ColourwaysRequest&) {
    return std::nullopt;
  }
  // Writes the sheet to path as a PDF, whole or not at all; safe from any thread. Empty, or
  // why it was not written, in words that go on after a colon.
  virtual std::string WriteColourwaySheet(const std::string& path, const ColourwaySheet& sheet) {
    (void)path;
    (void)sheet;
    return "листы PDF здесь не пишутся";
  }
  // Ends the program once every handler in progress has returned.
  virtual void Quit() = 0;

  // The show's full-screen windows and the screen's wakefulness; none where the platform
  // has no screen to show on (the show then does not start).
  virtual ShowSurfaces* showSurfaces() { return nullptr; }
  virtual AwakeKeeper* awakeKeeper() { return nullptr; }
  // The window of "Варианты…", one for the program, made at its first use; none where the
  // platform has no screen.
  virtual VariantsView* variantsView() { return nullptr; }
  // The user's folder for pictures, made where it is missing; empty where there is none.
  // The show saves its pictures there without asking.
  virtual std::string PicturesFolder() { return {}; }
  // Painting that shows no progress: `work` runs on a thread of the scheduler, at its
  // background priority (the show's frames and the previews go first), and `done` then comes
  // through the event queue, on the user-interface thread. Here, with no queue, both run at
  // once.
  virtual void PaintInBackground(std::function<void()> work, std::function<void()> done) {
    work();
    if (done) done();
  }
};

}  // namespace tess::platform
