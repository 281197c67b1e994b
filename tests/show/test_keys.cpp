/*
 * Pins down which key code leads to which show action and checks that the help text mentions the
 * keys. Codes are written as plain numbers, so the table does not lean on named key constants.
 */
#include "show/keys.h"

#include <gtest/gtest.h>

namespace tess::show {
namespace {

TEST(ShowKeys, EveryKeyAndItsAction) {
  const struct {
    int code;
    ShowAction action;
  } cases[] = {
      {32, ShowAction::HoldOrResume},  {39, ShowAction::Next},
      {37, ShowAction::Previous},      {187, ShowAction::LongerHold},
      {107, ShowAction::LongerHold},   {189, ShowAction::ShorterHold},
      {109, ShowAction::ShorterHold},  {67, ShowAction::ToggleCycling},
      {219, ShowAction::SlowerCycling}, {221, ShowAction::FasterCycling},
      {82, ShowAction::ReverseCycling}, {73, ShowAction::ShowNames},
      {83, ShowAction::SavePicture},   {27, ShowAction::Leave},
      {112, ShowAction::ShowHelp},     {72, ShowAction::ShowHelp},
      {122, ShowAction::Leave},        {13, ShowAction::None},
      {38, ShowAction::None},          {65, ShowAction::None},
  };
  // Several codes may share an action, as 187 and 107 do; 13, 38 and 65 must do nothing. The
  // streamed code tells which row failed.
  for (const auto& c : cases) EXPECT_EQ(ShowActionOfKey(c.code), c.action) << c.code;
}

TEST(ShowKeys, TheHelpNamesEveryKey) {
  const std::string help = ShowKeysHelp();
  // The letters carry their dash, so a stray capital elsewhere in the help does not count.
  for (const char* key : {"Пробел", "→", "←", "+", "−", "C —", "[ и ]", "R —", "I —", "S —",
                          "F1", "Esc", "F11"}) {
    EXPECT_NE(help.find(key), std::string::npos) << key;
  }
}

}  // namespace
}  // namespace tess::show
