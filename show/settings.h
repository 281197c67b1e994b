// The show's settings: its pace, its colour cycling and its monitors. They live beside the
// settings file in NAME.show, never in the settings file itself, whose bytes the older
// editions must keep reading as they always did.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tess::show {

inline constexpr int64_t kSecond = 1000000;  // the show counts time in microseconds
inline constexpr int64_t kMinHold = 1 * kSecond;
inline constexpr int64_t kMaxHold = 24 * 3600 * kSecond;
inline constexpr double kMinCycleSpeed = 0.25;  // slots per second
inline constexpr double kMaxCycleSpeed = 32;
// The 16 colours of a palette cycle; slot 16, black, never does.
inline constexpr int kCycleSlots = 16;

enum class MonitorChoice { All, One };
enum class PictureChoice { Same, Different };

struct ShowSettings {
  int64_t hold = 20 * kSecond;  // kMinHold..kMaxHold
  int64_t fade = 2 * kSecond;   // 0 (a cut) up to the hold
  bool cycling = false;
  double cycleSpeed = 2;        // slots per second, kMinCycleSpeed..kMaxCycleSpeed
  int cycleDirection = 1;       // +1 or -1
  // The slots that cycle, first..last within 0..15, at least two of them.
  int cycleFirst = 0, cycleLast = kCycleSlots - 1;
  MonitorChoice monitors = MonitorChoice::All;
  int monitor = 0;              // the chosen monitor's index, with MonitorChoice::One
  PictureChoice pictures = PictureChoice::Same;

  bool allSlotsCycle() const { return cycleFirst == 0 && cycleLast == kCycleSlots - 1; }
  // A fade never outlasts the hold it belongs to.
  int64_t effectiveFade() const { return fade < hold ? fade : hold; }
  bool operator==(const ShowSettings&) const = default;
};

// The version of the file's layout this program writes and reads.
inline constexpr int kShowFormat = 1;

// A line the reader passed over, and why (Russian, for the start-up message).
struct ShowLineProblem {
  int line = 0;  // from 1
  std::string text;
};

struct ShowSettingsRead {
  ShowSettings settings;
  bool missing = false;     // no file: the defaults
  bool unreadable = false;  // there, but not read (a folder, no rights, too large)
  std::string reason;       // why, for unreadable
  std::vector<ShowLineProblem> problems;
};

// The text of the file: a version line, then one key=value line per setting, UTF-8, LF.
std::string FormatShowSettings(const ShowSettings& s);
ShowSettingsRead ParseShowSettings(std::string_view text);

// NAME.show beside the settings file NAME.ini (or beside a settings file of any name).
std::string ShowSettingsPath(const std::string& settingsPath);
// A missing file gives the defaults; a bad line costs only itself.
ShowSettingsRead ReadShowSettings(const std::string& path);
// Written as safely as the settings file: whole or not at all. Returns 0 or an errno (or an
// answer of AtomicFile::Open), with its reason in `reason`.
int WriteShowSettings(const std::string& path, const ShowSettings& s, std::string* reason = nullptr);

// The hold one step longer or shorter (+ and -): a quarter more or less, within the limits.
int64_t LongerHold(int64_t hold);
int64_t ShorterHold(int64_t hold);
// The cycling speed one step faster or slower (] and [): twice or half, within the limits.
double FasterCycle(double speed);
double SlowerCycle(double speed);

}  // namespace tess::show
