// The formula library of the base edition Tessora: that of TESS0705 with seven formulas of
// its own. Every other entry points at the very function TESS0705 uses.
#include "formulas/arith.h"
#include "formulas/tess0705.h"
#include "formulas/tess0707.h"

namespace tess::tessora {

using namespace arith;

// Only Y enters, so the picture is made of bands along X, with z swinging between -15 and 15.
bool F0(FormulaState& s, double& z) {
  VARS;
  SETZ(15 * Sin(Y));
  return true;
}

// Swapping X and Y only reorders the four factors, so z is the same on both sides of the diagonal.
// On either axis one factor is Sin(0), which makes z zero there.
bool F5(FormulaState& s, double& z) {
  VARS;
  SETZ(Sin(Y + Sin(X)) * Sin(X + Sin(Y)) * Sin(Y + Sin(Y)) * Sin(X + Sin(X)));
  return true;
}

bool F20(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, 45);
  SET(T1, Sin(X * Sin(Y) - Sin(X)));
  SET(T2, Sin(Y * Sin(X) - Sin(Y)));
  // T1 and T2 mix like an exclusive or: 1 and 0 give 1, while 1 and 1 give 1 + 1 - 2 = 0.
  SETZ(16 * Sin(T1 + T2 - 2 * T1 * T2));
  return true;
}

bool F29(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, 45);
  SETZ(0);
  // Five turns of 72 make a full 360, so the sum has fivefold symmetry. T0 is set anew in each
  // pass because the turn changes X and Y. At the origin each pass adds 1 / 1 + 0 / 1, so z ends
  // at 5.
  for (int rep = 0; rep < 5; ++rep) {
    SET(T0, Abs(X * Sin(X)) * Abs(Y * Sin(Y)));
    SETZ(z + Div(Cos(X * Y + T0), 1 + X * Y + T0) + Div(Sin(X * Y + T0), 1 + X * Y + T0));
    ROTATE(0, 0, 72);
  }
  return true;
}

bool F50(FormulaState& s, double& z) {
  VARS;
  SETZ(0);
  for (int rep = 0; rep < 2; ++rep) {
    SETZ(z + Sin(X * Y));
    ROTATE(0, 0, 60);
  }
  // The third term, at 120 degrees, stands outside the loop because no turn is needed after it. A
  // half turn flips the signs of both X and Y and leaves X * Y as it was, so three steps of 60
  // cover the circle.
  SETZ(z + Sin(X * Y));
  SETZ(Mod(z, 128));
  return true;
}

bool F59(FormulaState& s, double& z) {
  VARS;
  SET(T1, Sin(X + Sin(Y)));
  SET(T2, Sin(Y + Sin(X)));
  SETZ(T1 + Sin(T2));
  return true;
}

bool F60(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, -45);
  // Adding 1 keeps T1 and T2 within 0 to 2, where the sine is not negative, so z stays between 0
  // and 1.
  SET(T1, 1 + Sin(X + Sin(X)));
  SET(T2, 1 + Sin(Y + Sin(Y)));
  SETZ(Sin(T1) * Sin(T2));
  return true;
}

}  // namespace tess::tessora

namespace tess {

// An entry's position is its formula number, from 0 to 100, five to a row, so a dropped or added
// entry would shift all those after it.
const FormulaLibrary kLibraryTessora = {
    "Tessora",
    {
        &tessora::F0,    &tess0707::F1,  &tess0705::F2,  &tess0707::F3,  &tess0707::F4,
        &tessora::F5,    &tess0705::F6,  &tess0705::F7,  &tess0705::F8,  &tess0705::F9,
        &tess0707::F10,  &tess0707::F11, &tess0707::F12, &tess0705::F13, &tess0707::F14,
        &tess0705::F15,  &tess0705::F16, &tess0705::F17, &tess0707::F18, &tess0707::F19,
        &tessora::F20,   &tess0705::F21, &tess0707::F22, &tess0705::F23, &tess0707::F24,
        &tess0705::F25,  &tess0705::F26, &tess0705::F27, &tess0705::F28, &tessora::F29,
        &tess0705::F30,  &tess0707::F31, &tess0707::F32, &tess0707::F33, &tess0707::F34,
        &tess0707::F35,  &tess0707::F36, &tess0707::F37, &tess0707::F38, &tess0707::F39,
        &tess0707::F40,  &tess0707::F41, &tess0705::F42, &tess0705::F43, &tess0707::F44,
        &tess0705::F45,  &tess0707::F46, &tess0705::F47, &tess0707::F48, &tess0705::F49,
        &tessora::F50,   &tess0705::F51, &tess0705::F52, &tess0707::F53, &tess0707::F54,
        &tess0705::F55,  &tess0707::F56, &tess0705::F57, &tess0705::F58, &tessora::F59,
        &tessora::F60,   &tess0705::F61, &tess0705::F62, &tess0705::F63, &tess0707::F64,
        &tess0705::F65,  &tess0705::F66, &tess0705::F67, &tess0707::F68, &tess0705::F69,
        &tess0707::F70,  &tess0705::F71, &tess0707::F72, &tess0707::F73, &tess0705::F74,
        &tess0705::F75,  &tess0705::F76, &tess0707::F77, &tess0707::F78, &tess0707::F79,
        &tess0707::F80,  &tess0707::F81, &tess0707::F82, &tess0705::F83, &tess0705::F84,
        &tess0705::F85,  &tess0707::F86, &tess0705::F87, &tess0705::F88, &tess0705::F89,
        &tess0707::F90,  &tess0707::F91, &tess0705::F92, &tess0705::F93, &tess0705::F94,
        &tess0705::F95,  &tess0705::F96, &tess0707::F97, &tess0707::F98, &tess0707::F99,
        &tess0705::F100,
    },
};

}  // namespace tess
