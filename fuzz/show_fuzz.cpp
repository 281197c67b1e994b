// Any bytes as the show's settings file: every setting read stays within its limits, and
// what was read writes out as a file that reads back to the same settings without a word.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "show/settings.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tess::show;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const ShowSettingsRead r = ParseShowSettings(bytes);
  const ShowSettings& s = r.settings;
  if (s.hold < kMinHold || s.hold > kMaxHold) Fail("a hold beyond its limits");
  if (s.fade < 0 || s.fade > kMaxHold) Fail("a fade beyond its limits");
  if (!(s.cycleSpeed >= kMinCycleSpeed && s.cycleSpeed <= kMaxCycleSpeed)) Fail("a speed beyond its limits");
  if (s.cycleFirst < 0 || s.cycleFirst >= s.cycleLast || s.cycleLast >= kCycleSlots)
    Fail("a range of slots beyond the palette");
  if (s.cycleDirection != 1 && s.cycleDirection != -1) Fail("a direction neither way");
  for (const ShowLineProblem& p : r.problems) {
    if (p.text.empty() || p.line < 1) Fail("a problem without its line or its reason");
  }
  const ShowSettingsRead back = ParseShowSettings(FormatShowSettings(s));
  if (!back.problems.empty()) Fail("what was read does not read back without a word");
  if (!(back.settings == s)) Fail("what was read does not read back the same");
  return 0;
}
