/*
 * Turns key codes into the show's actions and holds the help text that describes them. The two are
 * tied only by hand: a key added to the switch reaches the help once its line is written too.
 * Neither function keeps state.
 */
#include "show/keys.h"

namespace tess::show {

ShowAction ShowActionOfKey(int keyCode) {
  using namespace keys;
  switch (keyCode) {
    case kSpace: return ShowAction::HoldOrResume;
    case kRight: return ShowAction::Next;
    case kLeft: return ShowAction::Previous;
    // The main row and the number pad send different codes, so each sign needs two cases.
    case kPlus:
    case kNumpadAdd: return ShowAction::LongerHold;
    case kMinus:
    case kNumpadSubtract: return ShowAction::ShorterHold;
    case kC: return ShowAction::ToggleCycling;
    case kOpenBracket: return ShowAction::SlowerCycling;
    case kCloseBracket: return ShowAction::FasterCycling;
    case kR: return ShowAction::ReverseCycling;
    case kI: return ShowAction::ShowNames;
    case kS: return ShowAction::SavePicture;
    case kF1:
    case kH: return ShowAction::ShowHelp;
    case kEscape:
    case kF11: return ShowAction::Leave;
    default: return ShowAction::None;
  }
}

// The 50 is typed into the text and has to follow kShowHistory if that changes.
std::string ShowKeysHelp() {
  return "Клавиши показа:\n"
         "Пробел — остановить смену картинок и продолжить\n"
         "→ — следующая картинка\n"
         "← — предыдущая картинка (помнятся последние 50)\n"
         "+ и − — показывать каждую картинку дольше или короче\n"
         "C — включить и выключить вращение цветов\n"
         "[ и ] — вращать цвета медленнее или быстрее\n"
         "R — вращать цвета в другую сторону\n"
         "I — названия узора и палитры на несколько секунд\n"
         "S — сохранить картинку, как она на экране\n"
         "F1 или H — эта справка\n"
         "Esc или F11 — выйти из показа";
}

}  // namespace tess::show
