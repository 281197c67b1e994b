// The show's keys. Codes are the platform's (the Windows key codes every control of the
// window gets in onKeyDown), by the key's place on the keyboard, so that C, R, I, S and the
// brackets work in the Russian layout too (С, К, Ш, Ы, Х, Ъ lie on them, and Р on H).
#pragma once

#include <string>

namespace tess::show {

enum class ShowAction {
  None,
  HoldOrResume,   // Space
  Next,           // →
  Previous,       // ←
  LongerHold,     // +
  ShorterHold,    // −
  ToggleCycling,  // C
  SlowerCycling,  // [
  FasterCycling,  // ]
  ReverseCycling, // R
  ShowNames,      // I
  SavePicture,    // S
  ShowHelp,       // F1, H: the keys, over the picture
  Leave,          // Esc, F11
};

namespace keys {
inline constexpr int kEscape = 27, kSpace = 32, kLeft = 37, kRight = 39;
inline constexpr int kC = 67, kH = 72, kI = 73, kR = 82, kS = 83;
inline constexpr int kF1 = 112;
inline constexpr int kNumpadAdd = 107, kNumpadSubtract = 109, kF11 = 122;
inline constexpr int kPlus = 187, kMinus = 189;  // the keys of = + and - _
inline constexpr int kOpenBracket = 219, kCloseBracket = 221;
}  // namespace keys

ShowAction ShowActionOfKey(int keyCode);

// Every key of the show, a line each, for its help box and the README.
std::string ShowKeysHelp();

}  // namespace tess::show
