#include "show/settings.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "store/location.h"
#include "store/atomic_file.h"
#include "store/whole_file.h"

namespace tess::show {

namespace {

// Far more than a file of a dozen short lines can ever need; a larger one is not ours.
constexpr size_t kMaxFileBytes = 64 * 1024;

std::string Decimal(double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string Seconds(int64_t us) { return Decimal(static_cast<double>(us) / kSecond); }

bool ParseDouble(std::string_view v, double& out) {
  if (v.empty() || v.front() == '+' || v.front() == '-') return false;
  const auto r = std::from_chars(v.data(), v.data() + v.size(), out);
  return r.ec == std::errc() && r.ptr == v.data() + v.size() && std::isfinite(out);
}

bool ParseInt(std::string_view v, int& out) {
  if (v.empty() || v.size() > 6) return false;
  const auto r = std::from_chars(v.data(), v.data() + v.size(), out);
  return r.ec == std::errc() && r.ptr == v.data() + v.size() && out >= 0;
}

// Seconds as written in the file, to whole microseconds.
bool ParseSeconds(std::string_view v, int64_t& out) {
  double s = 0;
  if (!ParseDouble(v, s) || s > 1e9) return false;
  out = static_cast<int64_t>(std::llround(s * kSecond));
  return true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// One key=value line into s; false with the reason when the line is not taken.
bool ApplyLine(std::string_view key, std::string_view value, ShowSettings& s, int& format,
               std::string& why) {
  if (key == "format") {
    if (!ParseInt(value, format) || format < 1) {
      why = "номер формата должен быть целым числом от 1";
      return false;
    }
    return true;
  }
  if (key == "hold") {
    int64_t us = 0;
    if (!ParseSeconds(value, us) || us < kMinHold || us > kMaxHold) {
      why = "время показа должно быть от 1 до 86400 секунд";
      return false;
    }
    s.hold = us;
    return true;
  }
  if (key == "fade") {
    int64_t us = 0;
    if (!ParseSeconds(value, us) || us > kMaxHold) {
      why = "время перехода должно быть от 0 до 86400 секунд";
      return false;
    }
    s.fade = us;
    return true;
  }
  if (key == "cycling") {
    if (value != "on" && value != "off") {
      why = "ожидалось on или off";
      return false;
    }
    s.cycling = value == "on";
    return true;
  }
  if (key == "speed") {
    double v = 0;
    if (!ParseDouble(value, v) || v < kMinCycleSpeed || v > kMaxCycleSpeed) {
      why = "скорость должна быть от 0.25 до 32 цветов в секунду";
      return false;
    }
    s.cycleSpeed = v;
    return true;
  }
  if (key == "direction") {
    if (value != "forward" && value != "backward") {
      why = "ожидалось forward или backward";
      return false;
    }
    s.cycleDirection = value == "forward" ? 1 : -1;
    return true;
  }
  if (key == "slots") {
    if (value == "all") {
      s.cycleFirst = 0;
      s.cycleLast = kCycleSlots - 1;
      return true;
    }
    const size_t dash = value.find('-');
    int first = 0, last = 0;
    if (dash == std::string_view::npos || !ParseInt(value.substr(0, dash), first) ||
        !ParseInt(value.substr(dash + 1), last) || first >= last || last >= kCycleSlots) {
      why = "ожидалось all или два номера цветов от 0 до 15 через дефис, первый меньше";
      return false;
    }
    s.cycleFirst = first;
    s.cycleLast = last;
    return true;
  }
  if (key == "monitors") {
    int n = 0;
    if (value == "all") {
      // The file holds no chosen monitor beside "all": an earlier line's number goes.
      s.monitors = MonitorChoice::All;
      s.monitor = 0;
      return true;
    }
    if (!ParseInt(value, n) || n > 63) {
      why = "ожидалось all или номер монитора от 0 до 63";
      return false;
    }
    s.monitors = MonitorChoice::One;
    s.monitor = n;
    return true;
  }
  if (key == "pictures") {
    if (value != "same" && value != "different") {
      why = "ожидалось same или different";
      return false;
    }
    s.pictures = value == "same" ? PictureChoice::Same : PictureChoice::Different;
    return true;
  }
  why = "неизвестный параметр";
  return false;
}

}  // namespace

std::string FormatShowSettings(const ShowSettings& s) {
  std::string t;
  t += "format=" + std::to_string(kShowFormat) + "\n";
  t += "hold=" + Seconds(s.hold) + "\n";
  t += "fade=" + Seconds(s.fade) + "\n";
  t += std::string("cycling=") + (s.cycling ? "on" : "off") + "\n";
  t += "speed=" + Decimal(s.cycleSpeed) + "\n";
  t += std::string("direction=") + (s.cycleDirection < 0 ? "backward" : "forward") + "\n";
  t += "slots=" + (s.allSlotsCycle() ? std::string("all")
                                      : std::to_string(s.cycleFirst) + "-" +
                                            std::to_string(s.cycleLast)) + "\n";
  t += "monitors=" +
       (s.monitors == MonitorChoice::All ? std::string("all") : std::to_string(s.monitor)) + "\n";
  t += std::string("pictures=") + (s.pictures == PictureChoice::Same ? "same" : "different") +
       "\n";
  return t;
}

// file    = { line }
// line    = ( empty | "#" comment | key "=" value ) ( LF | CR LF | end of file )
// key     = "format" | "hold" | "fade" | "cycling" | "speed" | "direction" | "slots"
//         | "monitors" | "pictures"
// Blanks around the key and the value are dropped. A line that breaks these rules, names an
// unknown key or holds a value out of range is passed over and reported; the setting keeps
// what it had, so every other line still counts. A later line for the same key wins. A
// format newer than ours is read for the keys we know, since a newer program only adds keys.
ShowSettingsRead ParseShowSettings(std::string_view text) {
  ShowSettingsRead r;
  int format = kShowFormat;
  int number = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = Trim(line);
    if (line.empty() || line.front() == '#') continue;
    const size_t eq = line.find('=');
    std::string why;
    if (eq == std::string_view::npos) {
      why = "ожидалась строка вида параметр=значение";
    } else if (ApplyLine(Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)), r.settings,
                         format, why)) {
      continue;
    }
    r.problems.push_back({number, why});
  }
  return r;
}

// As the formulas file is named: NAME.ini gives NAME.show, any other name gets ".show" added.
std::string ShowSettingsPath(const std::string& settingsPath) {
  return CompanionPath(settingsPath, ".show");
}

ShowSettingsRead ReadShowSettings(const std::string& path) {
  return ReadSmallFile<ShowSettingsRead>(path, kMaxFileBytes, ParseShowSettings);
}

int WriteShowSettings(const std::string& path, const ShowSettings& s, std::string* reason) {
  return WriteFileAtomically(path, FormatShowSettings(s), kDatabaseFileRules, reason);
}

int64_t LongerHold(int64_t hold) {
  // To whole milliseconds, so that the file shows the steps as the watcher chose them.
  const int64_t ms = std::llround(static_cast<double>(hold) * 1.25 / 1000.0);
  return std::clamp<int64_t>(ms * 1000, kMinHold, kMaxHold);
}

int64_t ShorterHold(int64_t hold) {
  const int64_t ms = std::llround(static_cast<double>(hold) / 1.25 / 1000.0);
  return std::clamp<int64_t>(ms * 1000, kMinHold, kMaxHold);
}

double FasterCycle(double speed) { return std::clamp(speed * 2, kMinCycleSpeed, kMaxCycleSpeed); }
double SlowerCycle(double speed) { return std::clamp(speed / 2, kMinCycleSpeed, kMaxCycleSpeed); }

}  // namespace tess::show
