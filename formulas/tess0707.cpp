// The formula library of TESS0707, formulas 0 to 100. Each function is one row of the
// formula table, step by step: X, Y, T0..T3 are the 32-bit working variables (read as
// 64-bit values), z is the formula's raw value.
#include "formulas/tess0707.h"

#include "formulas/arith.h"

namespace tess {
namespace tess0707 {

using namespace arith;

bool F0(FormulaState& s, double& z) {
  VARS;
  // X plays no part, so the pattern is plain bands across Y, from -16 to 16.
  SETZ(16 * Cos(Y));
  return true;
}

bool F1(FormulaState& s, double& z) {
  VARS;
  SET(T0, Abs(Sin(X)) + Abs(Cos(Y)));
  SET(T1, T0 + Sin(T0));
  SET(T2, Sin(T1));
  // T0 is a sum of magnitudes, so the test fails only at 0, where T1 would make the divisor 0. z
  // then keeps the 0 that PatternFunction::Z gave it.
  if (T0 > 0) SETZ(Div(16 * Sq(T2), Sqrt(Sqrt(T1))));
  return true;
}

bool F2(FormulaState& s, double& z) {
  VARS;
  SETZ(8 * (Sq(Sin(X + Sin(Y))) - Sq(Sin(Y + Sin(X)))));
  SETZ(Mod(z, 2));
  return true;
}

bool F3(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, 45);
  // After a turn of 45 degrees X + Y is 1.414 times the point's former X, and Y - X is 1.414 times
  // its former Y. T1 thus follows one axis of the picture and T2 the other.
  SET(T1, Cos(X + Y));
  SET(T2, Sin(Y - X));
  SETZ(5 * (Sin(T1) + Sin(T2 - T1) - Sin(T2)));
  SETZ(Mod(z, 16));
  return true;
}

bool F4(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, -45);
  SETZ(Sin(Sq(Sin(X)) + Sin(Y)) * Sin(Sq(Sin(Y)) + Sin(X)));
  return true;
}

bool F5(FormulaState& s, double& z) {
  VARS;
  SETZ(64 * Sin(Y + Sin(X)) * Sin(X + Sin(Y)) * Sin(Y + Sin(Y)) * Sin(X + Sin(X)));
  SETZ(Mod(z, 8));
  return true;
}

bool F6(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, 45);
  z = 0;
  for (int rep = 0; rep < 4; ++rep) {
    SET(T1, Sq(Sin(X + Sin(Y))));
    SET(T2, Sq(Sin(Y + Sin(X))));
    // Each term is at most 2 in size, below the modulus 4, and is made whole before it joins the
    // sum, so z is whole without a Mod after the loop.
    SETZ(z + Mod(2 * (T1 - T2), 4));
    ROTATE(0, 0, 45);
  }
  return true;
}

bool F7(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, 45);
  z = 0;
  for (int rep = 0; rep < 4; ++rep) {
    SET(T1, Cos(X + Y));
    SET(T2, X * Cos(Y) + Y * Cos(X));
    SETZ(z + Mod(4 * T1 * Sq(Cos(T2)), 8));
    ROTATE(0, 0, 45);
  }
  return true;
}

bool F8(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, 45);
  SET(T1, Sin(X * Sin(Y) + Y * Sin(X)));
  SET(T2, Sq(Sin(X)) + Sq(Sin(Y)));
  SETZ(Mod(T1 * T2, 8));
  return true;
}

bool F9(FormulaState& s, double& z) {
  VARS;
  SETZ(4 * Sin(Y + Sin(2 * X + Sin(3 * Y + Sin(4 * X)))));
  SETZ(Mod(z, 4));
  return true;
}

bool F10(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, -45);
  SET(T1, X * Sin(Y) + Y * Sin(X));
  SET(T2, Cos(X) - Cos(Y));
  SETZ(16 * Sq(Sin(T1)) * Sin(T2));
  // T1 is used a second time, which works only because z has already taken in its first value.
  SET(T1, Sq(Sin(Y)) * Sq(Sin(X)));
  SETZ(z + T1);
  return true;
}

bool F11(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, -45);
  SET(T1, (X + Sin(Y) + Sq(Sin(Y))) * (Y + Sin(X) + Sq(Sin(X))));
  SET(T2, Sin(X + Sin(X) + Sin(Y)) * Sin(Y + Sin(Y) + Sin(X)));
  // 2 plus a sine is at least 1, so the root lies between 1 and 1.44 and neither division below
  // can meet a zero. It stays a 64-bit local and is not rounded to 32 bits as T1 and T2 are.
  const double root = Pow(2 + Sin(T1 + T2), 1.0 / 3);
  // T0 has no SET in this formula: ROTATE left the turned X in it, so the wave grows with the
  // distance from the turned Y axis. Removing or replacing the rotation would break this.
  SETZ(Div(T0 * Sin(T1 + Div(T2, root)), root));
  return true;
}

bool F12(FormulaState& s, double& z) {
  VARS;
  // Sin(X) and Sin(Y) are divisors in the other branch, and one of them is 0 here. A sine in this
  // branch is then 0 too, so z is 0. The other expression tends to the same value: Sin(8 * X) /
  // Sin(X) goes to 8 while Sin(X / 2) goes to 0.
  if (X == 0 || Y == 0) {
    SETZ(Sq(Sin(X / 4) * Sin(Y / 4)));
  } else {
    SETZ(Sq(Div(Div(Sin(8 * X), Sin(X)) * Sin(8 * Y), Sin(Y))) * Sq(Sin(X / 2) * Sin(Y / 2)));
  }
  return true;
}

bool F13(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, 45);
  SET(T1, X * Sin(Y) + Y * Sin(X));
  SET(T2, X * Cos(Y) + Y * Cos(X));
  SETZ(Sin(T1) * Sin(T2));
  return true;
}

bool F14(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, 45);
  SET(T1, X * Cos(Y) - Y * Cos(X));
  SETZ(Sq(Abs(Sin(T1) + Cos(T1))) * Sin(X) * Sin(Y));
  return true;
}

bool F15(FormulaState& s, double& z) {
  VARS;
  z = 0;
  ROTATE(0, 0, -45);
  SET(T1, (Sq(X) - Y) * Sin(Y));
  SET(T2, (Sq(Y) - X) * Sin(X));
  SETZ(z + Div(Sin(T1) + Sin(T2), 0.1 + Sq(Sin(X + Y))));
  // Clears a disc of radius 1.79, the root of 3.2, about the origin. The turn above does not
  // matter, since it leaves X * X + Y * Y as it was.
  if (Lt(Sq(X) + Sq(Y), 3.2)) SETZ(0);
  return true;
}

bool F16(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, 45);
  z = 0;
  for (int rep = 0; rep < 4; ++rep) {
    SET(T1, X * Sin(Y) + Y * Sin(X));
    SET(T2, X * Cos(Y) + Y * Cos(X));
    SETZ(z + Mod(2 * (Sin(T1) - Cos(T2)), 8));
    ROTATE(0, 0, 45);
  }
  return true;
}

bool F17(FormulaState& s, double& z) {
  VARS;
  SET(T1, X * Sin(Y) + Sin(X));
  SET(T2, Cos(Y) - Sq(Y) * Cos(X));
  // Sin(Y / 25) is a slow envelope: 0 along Y = 0 and full at Y = 39.3, which is 25 * PI / 2. The
  // squared sum is at most 4, so before the wrap z stays within 64 of zero.
  SETZ(16 * Sq(Sin(T1) + Cos(T2)) * Sin(Y / 25));
  SETZ(Mod(z, 16));
  return true;
}

bool F18(FormulaState& s, double& z) {
  VARS;
  SET(T1, X + Sin(Y));
  SET(T2, Y + Sin(X));
  SETZ(Sin(T1) + Cos(T2));
  return true;
}

bool F19(FormulaState& s, double& z) {
  VARS;
  SET(T1, Sin(Y + Sin(X)));
  SET(T2, Sin(X + Sin(X)));
  SET(T3, Sin(Y + Sin(Y)));
  SETZ(T1 * T2 * T3);
  return true;
}

bool F20(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, -66.7);
  SET(T1, Sin(X * Sin(Y) - Sin(X)));
  SET(T2, Sin(Y * Sin(X) - Sin(Y)));
  SETZ(Mod(Sin(T1 + T2 - 2 * T1 * T2), 8));
  // Turns on from -66.7, so the second term is taken at -21.7 degrees.
  ROTATE(0, 0, 45);
  SET(T1, Sin(X * Sin(Y) - Sin(X)));
  SET(T2, Sin(Y * Sin(X) - Sin(Y)));
  SETZ(z + Mod(Sin(T1 + T2 - 2 * T1 * T2), 8));
  return true;
}

bool F21(FormulaState& s, double& z) {
  VARS;
  SET(T1, Sq(X) - Sin(Y));
  SET(T2, Sq(Y) - Sin(X));
  SETZ(Div(16 * Sin(T1), Sqrt(1 + Sq(T2))));
  // A step added after this must not read X, Y or T0 to T3: if an event handler evaluates another
  // pattern on the same FormulaState, they no longer belong to this point.
  s.yield();  // let waiting user-interface events run; the last step reads only z
  SETZ(Mod(z, 8));
  return true;
}

bool F22(FormulaState& s, double& z) {
  VARS;
  SET(T0, X);
  // X is overwritten first, which is why T0 keeps its former value for Y. With the move by 20, (3,
  // 5) becomes (15, 3).
  SET(X, -Y + 20);
  SET(Y, T0);
  SET(T1, Sin(X * Sin(Y) - Sin(X)));
  SET(T2, Sin(Y * Sin(X) - Sin(Y)));
  SETZ(Sin(T1 - Sin(T2 - Sin(T1 + Sin(T2)))));
  return true;
}

bool F23(FormulaState& s, double& z) {
  VARS;
  SETZ(Abs(X + Sin(3 * Y)) * Abs(Y + Sin(2 * X)));
  SETZ(z + Abs(Y + Sin(Y)) * Abs(X + Sin(X)));
  return true;
}

bool F24(FormulaState& s, double& z) {
  VARS;
  SET(T1, Sq(X * Sin(X) - Y * Sin(Y)));
  SET(T2, Sq(X * Sin(Y) + Y * Sin(X)));
  // T1 and T2 are squares, so neither root meets a negative number, and Sqrt(T2) is simply the
  // magnitude of X * Sin(Y) + Y * Sin(X).
  SETZ(Sin(Pow(T1, 1.0 / 3) - Sqrt(T2) * Sin(Y)));
  return true;
}

bool F25(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, -45);
  SET(T1, Abs(X * Sin(X)) - Abs(Y * Sin(Y)));
  SETZ(Mod(Sin(X * Y + T1), 16));
  // Blanks everything farther than 3.87, the root of 15, from the origin.
  if (Gt(Sq(X) + Sq(Y), 15)) SETZ(0);
  return true;
}

bool F26(FormulaState& s, double& z) {
  VARS;
  SET(T0, X);
  SET(X, -Y);
  SET(Y, T0);
  SET(T1, Cos(X + 2 * Sqrt(Abs(Y)) + 3 * Pow(Abs(X), 1.0 / 3) + 4 * Pow(Abs(Y), 1.0 / 4)));
  SETZ(Mod(16 * (Sin(X) * Sin(T1) + Sin(Y) * T1), 2));
  return true;
}

bool F27(FormulaState& s, double& z) {
  VARS;
  SET(T1, Sin(X * Sin(Y + Sin(Y * Sin(X)))));
  SET(T2, Sin(Y * Sin(X + Sin(X * Sin(Y)))));
  SETZ(Mod(Sin(T1) + Sin(T2), 4));
  return true;
}

bool F28(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, 45);
  SETZ(Mod(Sin(X - Y), 16));
  // Each sine is made whole before the two are added, so z is a whole number from -2 to 2. The
  // 45-degree turn makes these two crossed sets of bands along the picture's axes.
  SETZ(z + Mod(Sin(X + Y), 16));
  return true;
}

bool F29(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, 27);
  z = 0;
  for (int rep = 0; rep < 5; ++rep) {
    SET(T0, Abs(2 * X * Sin(X * 2 + Y / 2)) * Abs(Y * Sin(Y * 2 + X / 2)));
    SETZ(z + Div(Cos(X * Y + T0), 1 + X * Y + T0) + Div(Sin(X * Y + T0), 1.5 + X * Y + T0));
    ROTATE(0, 0, 72);
  }
  // 27 + 5 * 72 - 28 = 359 degrees, so the blank region below is tested one degree short of the
  // unturned point.
  ROTATE(0, 0, -28);
  // Sinks a pit 512 / 50 = 10.24 deep at the origin. It is narrow: at distance 2 only 10.24 *
  // 0.018 = 0.19 is taken off.
  SETZ(z - 512 * Exp(-(Sq(X) + Sq(Y))) / 50);
  if (Gt(Sq(X) + Sq(Y) + 45 * Sq(Y) / (1 + Sq(X) + Sq(Y)), 95)) SETZ(0);
  return true;
}

bool F30(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, 112);
  z = 0;
  for (int rep = 0; rep < 2; ++rep) {
    // The divisor can fall to 0 where both sines are -1, so it goes through Div. Formulas 48 and
    // 86 use a plain division because their divisors are at least 2 and 1.
    SET(T1, Div(X * Y, 2 + Sin(X) + Sin(Y)));
    SETZ(z + Mod(2 * Sin(T1 + Sin(T1)), 4));
    ROTATE(0, 0, 45);
  }
  return true;
}

bool F31(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, 15);
  z = 0;
  for (int rep = 0; rep < 3; ++rep) {
    SETZ(z + Mod(Sin(3 * X + Sin(Y)) * Sin(3 * Y + Sin(X)), 16));
    ROTATE(0, 0, 60);
  }
  return true;
}

bool F32(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, -45);
  SETZ(Sin(X + 3 * Sin(Y)) * Sin(Y + 3 * Sin(X)));
  return true;
}

bool F33(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, -45);
  SETZ(Sin(X + 2 * Sin(Y)) * Sin(Y + 2 * Sin(X)));
  return true;
}

bool F34(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, -45);
  z = 0;
  for (int rep = 0; rep < 3; ++rep) {
    SET(T1, Sq(Sin(X - Sin(Y))) + Sq(Sin(Y - Sin(X))));
    SETZ(z + Mod(8 * Sin(T1 + Sin(T1)), 8));
    ROTATE(0, 0, 60);
  }
  return true;
}

bool F35(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, -45);
  z = 0;
  for (int rep = 0; rep < 3; ++rep) {
    SET(T1, Sq(Sin(X * Sin(Y + Sin(X + Y)))) + Sq(Sin(Y * Sin(X + Sin(X + Y)))));
    SETZ(z + 6 * Sin(T1 + Sin(T1 + Sin(T1))));
    ROTATE(0, 0, 60);
  }
  return true;
}

bool F36(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, -45);
  z = 0;
  for (int rep = 0; rep < 3; ++rep) {
    SET(T1, Sin(X * Sin(Y + Sin(X + Y))) + Sin(Y * Sin(X + Sin(X + Y))));
    SETZ(z + 8 * Sin(T1 + Sin(T1 + Sin(T1 + Sin(T1)))));
    ROTATE(0, 0, 60);
  }
  return true;
}

bool F37(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, -45);
  z = 0;
  for (int rep = 0; rep < 3; ++rep) {
    // Cuts off the lower half of the wave: a negative sine gives 0 and a positive one is doubled,
    // so -0.5 becomes 0 and 0.5 becomes 1.
    SET(T1, Abs(Sin(X + Sin(Y))) + Sin(X + Sin(Y)));
    SETZ(z + 8 * Sin(T1 + Sin(T1 + Sin(T1 + Sin(T1)))));
    ROTATE(0, 0, 60);
  }
  return true;
}

bool F38(FormulaState& s, double& z) {
  VARS;
  // Y / X has no value at X = 0, so the arctangent's upper limit, PI / 2, is used instead; the
  // same goes for X / Y below. At the origin both angles are PI / 2.
  if (X == 0) {
    SET(T1, PI / 2);
  } else {
    SET(T1, Atan(Y / X));
  }
  if (Y == 0) {
    SET(T2, PI / 2);
  } else {
    SET(T2, Atan(X / Y));
  }
  SET(T1, Cos(T1) * T1);
  SET(T2, Sin(T2) * T2);
  // At X = Y = 1 both angles are 0.785 and both products 0.555, which makes z 0.785. Only the
  // ratio of X and Y enters, so z is constant along a ray from the origin.
  SETZ(Sqrt(Sq(T1) + Sq(T2)));
  return true;
}

// The same formula as 36 under a second number.
bool F39(FormulaState& s, double& z) { return F36(s, z); }

bool F40(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, -45);
  z = 0;
  for (int rep = 0; rep < 3; ++rep) {
    SET(T1, Sin(Sin(Y + Sin(X + Y))) * Sin(Sin(X + Sin(X + Y))));
    SETZ(z + Sin(Sin(T1 + Sin(T1 * Sin(T1)))));
    ROTATE(0, 0, 60);
  }
  return true;
}

bool F41(FormulaState& s, double& z) {
  VARS;
  z = 0;
  for (int rep = 0; rep < 2; ++rep) {
    // 1 minus a sine or cosine is never below 0, as the cube root needs. On the line X = Y both
    // differences vanish and the first pass adds 0.
    SET(T1, Pow(1 - Sin(X), 1.0 / 3) - Pow(1 - Sin(Y), 1.0 / 3));
    SET(T2, Pow(1 - Cos(X), 1.0 / 3) - Pow(1 - Cos(Y), 1.0 / 3));
    SETZ(z + 4 * (T1 + T2));
    ROTATE(0, 0, 45);
  }
  return true;
}

bool F42(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, 30);
  z = 0;
  for (int rep = 0; rep < 6; ++rep) {
    SETZ(z + Sin(X + 3.5 * Sin(Y)) * Sin(Y + 3.5 * Sin(X)));
    // Wrapping inside the loop makes each new term join a whole remainder; one Mod after the loop
    // could give other values.
    SETZ(Mod(z, 4));
    ROTATE(0, 0, 30);
  }
  return true;
}

// T2 is not set here: it adds sin of whatever an earlier formula left in T2.
bool F43(FormulaState& s, double& z) {
  VARS;
  ROTATE(300, 400, -45);
  z = 0;
  for (int rep = 0; rep < 3; ++rep) {
    SET(T1, Sin(X - Sin(Y)));
    SETZ(z + (Sin(T1) + Sin(T2)));
    // The centre is subtracted again in each pass, so the point moves as well as turns and does
    // not circle one fixed centre. The point (300, 400) goes to (0, 0) with the first rotation and
    // to about (196, -460) with the next.
    ROTATE(300, 400, 60);
  }
  return true;
}

bool F44(FormulaState& s, double& z) {
  VARS;
  SETZ(Sin(2 * X - Sin(Y) - Y) * Sin(X + Y) + Cos(2 * Y + Cos(X) + X) * Cos(X + Y));
  return true;
}

bool F45(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, -45);
  z = 0;
  for (int rep = 0; rep < 4; ++rep) {
    // Mod comes before the addition, so the last cosine keeps its fraction in z. Formula 47 wraps
    // after adding and ends on a whole number.
    SETZ(Mod(z, 128));
    SETZ(z + Cos(Sin(Sin(Sin(Cos(X) + Y) + X) + Y) + X));
    ROTATE(0, 0, 45);
  }
  return true;
}

bool F46(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, -67);
  z = 0;
  for (int rep = 0; rep < 2; ++rep) {
    SETZ(Mod(z, 128));
    SETZ(z + Sin(X + Sq(Sin(Y))) * Sin(Y + Sq(Sin(X))));
    ROTATE(0, 0, 45);
  }
  return true;
}

bool F47(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, 75);
  z = 0;
  for (int rep = 0; rep < 3; ++rep) {
    SETZ(z + Sin(X + Sin(Y + Sin(X + Y))) + Sin(Y + Sin(X + Sin(X + Y))));
    SETZ(Mod(z, 16));
    ROTATE(0, 0, 60);
  }
  return true;
}

bool F48(FormulaState& s, double& z) {
  VARS;
  z = 0;
  for (int rep = 0; rep < 3; ++rep) {
    SET(T1, Cos(X + Abs(Y) + Sq(Sin(X)) + Sin(Y)));
    SET(T2, Sin(Y + Abs(X) + Sq(Sin(Y)) + Sin(X)));
    // T1 and T2 are at most 1 in size, so the divisor lies between 2 and 3.42 and a plain division
    // will do.
    SETZ(z + Mod((T1 + Sin(T1)) * (T2 + Sin(T2)) / (2 + Sq(Sin(T1)) + Sq(Sin(T2))), 16));
    SETZ(Mod(z, 16));
    ROTATE(0, 0, 60);
  }
  return true;
}

bool F49(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, 45);
  z = 0;
  for (int rep = 0; rep < 4; ++rep) {
    SETZ(z + Sin(X + Sin(Y)) * Sin(Y + Sin(X)));
    SETZ(Mod(z, 8));
    ROTATE(0, 0, 45);
  }
  return true;
}

bool F50(FormulaState& s, double& z) {
  VARS;
  // The exponential part belongs to this unturned term alone and matters only near the origin: at
  // distance 2 its factor is down to 7 * 0.018 = 0.13.
  SETZ(Sin(X * Y) + 7 * Exp(-(Sq(X) + Sq(Y))) * Sin(X + Sin(X)) * Sin(Y + Sin(Y)));
  ROTATE(0, 0, 60);
  for (int rep = 0; rep < 2; ++rep) {
    SETZ(z + Sin(X * Y));
    ROTATE(0, 0, 60);
  }
  SETZ(Mod(z, 128));
  return true;
}

bool F51(FormulaState& s, double& z) {
  VARS;
  ROTATE(300, 300, 60);
  z = 0;
  for (int rep = 0; rep < 3; ++rep) {
    SET(T1, Sin(Y + Sin(X)) + Sin(X - Sin(Y)));
    SET(T2, Sin(Abs(X) + Sin(X)) - Sin(Abs(Y) + Sin(Y)));
    SETZ(z + (T1 + T2));
    SETZ(Mod(z, 8));
    ROTATE(300, 300, 60);
  }
  return true;
}

bool F52(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, 60);
  z = 0;
  for (int rep = 0; rep < 3; ++rep) {
    // The weights 2 and 3 let T1 rise to 5 * 1.59 = 7.94, more than a full period of the sine
    // below; without them, as in TESS0705, it stops at 3.17.
    SET(T1, 2 * Pow(1 + Sin(X), 2.0 / 3) + 3 * Pow(1 + Sin(2 * Y), 2.0 / 3));
    SET(T2, 2 * Pow(1 + Cos(2 * X), 2.0 / 3) - 3 * Pow(1 + Cos(Y), 2.0 / 3));
    SETZ(z + Sin(T1) + Sin(T2));
    SETZ(Mod(z, 8));
    ROTATE(0, 0, 60);
  }
  return true;
}

bool F53(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, -45);
  z = 0;
  for (int rep = 0; rep < 5; ++rep) {
    // The inner sines are divided by 200 and shift X and Y by at most 0.005, so T1 differs from T2
    // by no more than about 0.01.
    SET(T1, Sin(X + Sin(Y) / 200) * Sin(Y + Sin(X) / 200));
    SET(T2, Sin(X) * Sin(Y));
    SETZ(z + 1.3 * Sin(Sq(Sin(1.9 * T1)) - 1.7 * Sin(1.5 * T1)) *
                 Sin(Sq(Sin(1.8 * T2)) + 1.1 * Sin(2.2 * T2)));
    SETZ(Mod(z, 128));
    ROTATE(0, 0, 72);
  }
  return true;
}

bool F54(FormulaState& s, double& z) { return DefaultFormula(s, z); }

// After each rotation T0 equals X; the two factors are the same.
bool F55(FormulaState& s, double& z) {
  VARS;
  ROTATE(350, 350, 90);
  z = 0;
  for (int rep = 0; rep < 3; ++rep) {
    SETZ(z + Sin(Sq(Sin(T0)) + Sin(T0)) * Sin(Sq(Sin(T0)) + Sin(T0)));
    SETZ(Mod(z, 16));
    ROTATE(350, 350, 60);
  }
  return true;
}

bool F56(FormulaState& s, double& z) {
  VARS;
  ROTATE(600, 90, -45);
  z = 0;
  for (int rep = 0; rep < 3; ++rep) {
    // X and Y enter only as their sum, so each pass adds straight bands. The 1 keeps the bases of
    // both cube roots at 0 or above.
    SET(T1, Pow(1 + Sin(X + Y), 1.0 / 3));
    SET(T2, Pow(1 + Cos(X + Y), 1.0 / 3));
    SETZ(z + T1 + T2);
    ROTATE(600, 90, 60);
  }
  return true;
}

bool F57(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, 45);
  z = 0;
  for (int rep = 0; rep < 4; ++rep) {
    SET(T1, X - Sin(X - Sin(Y)));
    SET(T2, Y - Sin(Y - Sin(X)));
    SETZ(z + Mod(2 * Cos(T1 + T2), 16));
    ROTATE(0, 0, 45);
  }
  return true;
}

bool F58(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, -45);
  z = 0;
  for (int16_t I = 0; I <= 5; ++I) {
    SET(T1, 1 + Sin(X * Sin((PI / 6) * I) + Sin(Y)));
    SET(T2, 1 + Sin(Y * Sin((PI / 6) * I) + Sin(X)));
    // The division by 3 comes after Mod, so the sum moves in steps of a third.
    SETZ(z + Mod(Sin(Sq(Sin(T1)) + Sin(T1)) * Sin(Sq(Sin(T2)) + Sin(T2)), 16) / 3);
    ROTATE(0, 0, 60);
  }
  // Fades the sum with distance: at 10 from the origin the factor is Exp(-1) = 0.37. It has to
  // follow the loop to act on all six terms once.
  SETZ(z * Exp(-(Sq(X) + Sq(Y)) / 100));
  return true;
}

bool F59(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, 90);
  SETZ(Mod(Sin(Cos(X - Cos(Y + Sin(X)))), 16));
  for (int rep = 0; rep < 2; ++rep) {
    SETZ(z - Mod(Sin(Cos(Y - Sin(X + Cos(Y)))), 16));
    ROTATE(0, 0, -45);
  }
  // The two turns of -45 have undone the first 90 degrees, so this tests the unturned point. The
  // oval reaches 26.8 along X, the root of 720, and 19.0 along Y, the root of 360.
  if (Gt(Sq(X) + 2 * Sq(Y), 720)) SETZ(0);
  return true;
}

bool F60(FormulaState& s, double& z) {
  VARS;
  z = 0;
  SET(T1, Sin(X - Sin(X)));
  SET(T2, Sin(Y - Sin(Y)));
  SETZ(z + Sin(T1) * Sin(T2));
  ROTATE(0, 0, 45);
  SET(T1, Sin(X + Sin(X)));
  SET(T2, Sin(Y + Sin(Y)));
  SETZ(z + Sin(T1) * Sin(T2));
  // The same disc, of radius 24.5, at any angle.
  if (Gt(Sq(X) + Sq(Y), 600)) SETZ(0);
  return true;
}

bool F61(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, -45);
  z = 0;
  for (int rep = 0; rep < 5; ++rep) {
    SET(T1, 1 + Cos(X + Sq(Sin(X))));
    SET(T2, 1 + Cos(Y + Sq(Sin(Y))));
    SETZ(z + Mod(Sin(T1) * Sin(T2), 16));
    ROTATE(0, 0, 72);
  }
  return true;
}

bool F62(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, -15);
  z = 0;
  for (int rep = 0; rep < 3; ++rep) {
    SET(T1, Sin(X + Sin(Y)));
    SET(T2, Sin(Y + Sin(X)));
    SETZ(z + Sin(T1) * Sin(T2));
    ROTATE(0, 0, 60);
  }
  return true;
}

bool F63(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, -45);
  SETZ(Sq(Sin(X - Sin(Y) - Y)) + Sq(Cos(Y + Cos(X) + X)));
  SETZ(Mod(z, 16));
  return true;
}

bool F64(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, 63);
  z = 0;
  for (int rep = 0; rep < 5; ++rep) {
    SETZ(z + Mod(Sin(X + Y), 16));
    ROTATE(0, 0, 72);
  }
  return true;
}

bool F65(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, -58);
  z = 0;
  for (int rep = 0; rep < 7; ++rep) {
    SETZ(z + Mod(Cos(X + Sin(Y) + Y + Sin(X)), 16));
    ROTATE(0, 0, 51.43);
  }
  return true;
}

bool F66(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, -45);
  z = 0;
  for (int rep = 0; rep < 8; ++rep) {
    SETZ(z + Sin(X - Sin(Y) - Y) + Cos(Y + Cos(X) + X));
    SETZ(Mod(z, 128));
    // Eight steps of -45 go once round the circle, so each view counts once; the four terms in
    // TESS0705 take one view twice.
    ROTATE(0, 0, -45);
  }
  return true;
}

bool F67(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, 45);
  z = 0;
  for (int rep = 0; rep < 4; ++rep) {
    SETZ(z + Cos(X - Sin(2 * Y) - Y));
    ROTATE(0, 0, 45);
  }
  return true;
}

bool F68(FormulaState& s, double& z) {
  VARS;
  z = 0;
  for (int rep = 0; rep < 3; ++rep) {
    SET(T1, Cos(X + Sin(X)) + Cos(Y + Sin(Y)));
    // The 0 adds nothing to this sum, but it stays behind in T2, so a formula 43 evaluated next
    // gets Sin(0) = 0 from it. Dropping the line would let an older T2 through.
    SET(T2, 0);
    SETZ(z + (T1 + T2));
    ROTATE(0, 0, 60);
  }
  return true;
}

bool F69(FormulaState& s, double& z) {
  VARS;
  z = 0;
  for (int rep = 0; rep < 2; ++rep) {
    SET(T1, Sin(X + Sin(3 * Y)) - Sin(Y + Sin(X)));
    SET(T2, Sin(Y + Sin(3 * X)) - Sin(X + Sin(Y)));
    SETZ(z + Mod(T1 + T2, 128));
    ROTATE(0, 0, 90);
  }
  return true;
}

bool F70(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, 67.5);
  z = 0;
  for (int rep = 0; rep < 2; ++rep) {
    SET(T1, Cos(X + Sin(3 * Y)) + Cos(2 * Y + Sin(X)));
    SET(T2, Cos(Y + Sin(3 * X)) + Cos(2 * X + Sin(Y)));
    SETZ(z + Mod(T1 + T2, 128));
    ROTATE(0, 0, -45);
  }
  return true;
}

bool F71(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, -45);
  SET(T1, Sin(X + Sin(Y + Sin(Y - Sin(2 * X)))));
  SET(T2, Sin(Y + Sin(X + Sin(X - Sin(2 * Y)))));
  SETZ(T1 * T2);
  return true;
}

bool F72(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, -45);
  z = 0;
  for (int rep = 0; rep < 2; ++rep) {
    SET(T1, Sin(2 * X + Sin(Y)));
    SET(T2, Sin(X + Sin(2 * Y)));
    SETZ(z + Mod(T1 + T2, 128));
    ROTATE(0, 0, 45);
  }
  return true;
}

bool F73(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, 54);
  z = 0;
  for (int rep = 0; rep < 5; ++rep) {
    // Passing the sine through T1 rounds it to 32 bits before it is added; adding Sin(X) directly
    // could change the last digits of z.
    SET(T1, Sin(X));
    SETZ(z + T1);
    ROTATE(0, 0, 72);
  }
  return true;
}

bool F74(FormulaState& s, double& z) {
  VARS;
  z = 0;
  for (int rep = 0; rep < 4; ++rep) {
    SET(T1, Y + (1 + Sin(Y)));
    SET(T2, X + (1 + Sin(X)));
    SETZ(z + Sin(T1) + Sin(T2));
    SETZ(Mod(z, 16));
    ROTATE(0, 0, 45);
  }
  return true;
}

bool F75(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, -60);
  z = 0;
  for (int rep = 0; rep < 5; ++rep) {
    SET(T1, 1.5 * X + (1.5 + Sin(Y)));
    SET(T2, X + (1.5 + Sin(1.5 * Y)));
    SETZ(z + Sin(T1) + Sin(T2));
    SETZ(Mod(z, 16));
    ROTATE(0, 0, 72);
  }
  return true;
}

bool F76(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, -45);
  z = 0;
  for (int rep = 0; rep < 4; ++rep) {
    SET(T1, 1.5 * X + (1.5 + Sin(X)));
    SET(T2, Y + (1.5 + Sin(1.5 * Y)));
    SETZ(z + Sin(T1) + Sin(T2));
    SETZ(Mod(z, 16));
    ROTATE(0, 0, 45);
  }
  return true;
}

bool F77(FormulaState& s, double& z) {
  VARS;
  SETZ(Sin(X + Sin(Y) + Y) - Cos(X - Y));
  SETZ(Mod(z, 16));
  return true;
}

bool F78(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, -45);
  SETZ(Sq(Sin(X * Sin(Y) + Y * Sin(X))));
  ROTATE(0, 0, 45);
  SETZ(z + Sq(Sin(X * Sin(Y) + Y * Sin(X))));
  return true;
}

bool F79(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, 75);
  z = 0;
  for (int rep = 0; rep < 3; ++rep) {
    SETZ(z + Sin(X + Sin(Y)) * Sin(Y + Sin(X)));
    SETZ(Mod(z, 16));
    ROTATE(0, 0, 60);
  }
  return true;
}

bool F80(FormulaState& s, double& z) {
  VARS;
  z = 0;
  for (int rep = 0; rep < 5; ++rep) {
    SETZ(z + 2 * (Sq(Cos(X + Sin(Y))) - Sq(Sin(Y + Sin(X)))));
    ROTATE(0, 0, 72);
  }
  return true;
}

bool F81(FormulaState& s, double& z) {
  VARS;
  z = 0;
  for (int rep = 0; rep < 3; ++rep) {
    // Pow may take a negative cosine here because the exponent 3 is whole, and the cube keeps the
    // sign. The fractional powers elsewhere need a base of 0 or more.
    SETZ(z + Sin(Pow(Cos(X), 3) + Sq(Sin(Y))) + Sin(Pow(Cos(Y), 3) + Sq(Sin(X))));
    SETZ(Mod(z, 128));
    ROTATE(0, 0, 60);
  }
  return true;
}

bool F82(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, 15);
  z = 0;
  for (int rep = 0; rep < 5; ++rep) {
    SETZ(z + Sq(Sin(Y + Sin(X + Sin(Y)))));
    ROTATE(0, 0, 72);
  }
  return true;
}

bool F83(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, -45);
  z = 0;
  for (int rep = 0; rep < 4; ++rep) {
    SETZ(z + Sq(Sin(Y + Sin(X + Sin(Y + Sin(X))))));
    SETZ(Mod(z, 16));
    ROTATE(0, 0, 45);
  }
  return true;
}

bool F84(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, 90);
  z = 0;
  for (int rep = 0; rep < 3; ++rep) {
    // Neither T1 nor T2 reads X, so each pass adds stripes that change only along the turned Y;
    // the three directions come from the rotation alone.
    SET(T1, 1.5 + Sin(Y));
    SET(T2, Sin(1.5 * Y));
    SETZ(z + Sin(Sq(Sin(T1)) + Sin(T1)) * Sin(Sq(Sin(T2)) + Sin(T2)));
    SETZ(Mod(z, 16));
    ROTATE(0, 0, 60);
  }
  return true;
}

bool F85(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, 70);
  z = 0;
  for (int rep = 0; rep < 4; ++rep) {
    SET(T1, Sin(X + Sin(Y) + Y + Sin(X)));
    SET(T2, Cos(Y + Sin(X) + X + Sin(Y)));
    SETZ(z + Mod(Sin(T1 + T2), 16));
    ROTATE(0, 0, 45);
  }
  return true;
}

bool F86(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, 54);
  z = 0;
  for (int rep = 0; rep < 5; ++rep) {
    // Sin(Y) + 2 is at least 1, so the root is real and the divisor never 0.
    SETZ(z + Sin(X + Sin(X)) / Sqrt(Sin(Y) + 2));
    ROTATE(0, 0, 72);
  }
  return true;
}

bool F87(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, -45);
  z = 0;
  for (int rep = 0; rep < 4; ++rep) {
    SETZ(z + Sq(Sin(Y + Sin(X + Sin(Y)))));
    ROTATE(0, 0, 45);
  }
  return true;
}

// Each repetition shears the plane and replaces z; only the last one counts.
bool F88(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, 60);
  z = 0;
  for (int rep = 0; rep < 6; ++rep) {
    SET(T0, X + Y);
    // Y has to be computed before X is replaced, and T0 carries the sum across. From (1, 2) the
    // result is (3, 1). Each such step lengthens the distance from the origin by 1.414, so the
    // sixth pass, whose value is kept, sees the point at 8 times its distance.
    SET(Y, Y - X);
    SET(X, T0);
    SETZ(Mod(Sin(X + Sin(X + Sq(Y))) + Cos(Y + Sin(Sq(X) + Y)), 16));
    ROTATE(0, 0, 60);
  }
  return true;
}

bool F89(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, 27);
  z = 0;
  for (int rep = 0; rep < 5; ++rep) {
    // z is not on the right-hand side, so each pass replaces the one before, and the result is the
    // view at 27 + 4 * 72 = 315 degrees. The earlier passes matter only for their turns.
    SETZ((Sin(X + Sin(Y)) + Cos(X)) * (Sin(Y + Sin(X)) + Cos(Y)));
    SETZ(Mod(z, 16));
    ROTATE(0, 0, 72);
  }
  return true;
}

bool F90(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, 90);
  // The exponential lies between 0.37 and 1, so it stretches the wave along X by up to 2.72 times,
  // most where Sin(Y) is 1 or -1.
  SETZ(Sin(X * Exp(-Abs(Sin(Y)))));
  return true;
}

bool F91(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, -45);
  SETZ(Cos(X + Y) + Cos(X * Sin(X)) + Cos(Y * Sin(Y)));
  return true;
}

bool F92(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, 75);
  z = 0;
  for (int rep = 0; rep < 3; ++rep) {
    SET(T1, Sin(Sin(2 * X) + 2 * Sin(Y)));
    SET(T2, Sin(Sin(2 * Y) + 2 * Sin(X)));
    SETZ(z + Sin(Sin(T1) + Sin(T2)));
    SETZ(Mod(z, 16));
    ROTATE(0, 0, 60);
  }
  return true;
}

bool F93(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, 15);
  z = 0;
  for (int rep = 0; rep < 7; ++rep) {
    SET(T1, Sin(Sin(2 * X) + 2 * Sin(Y)));
    SET(T2, Sin(Sin(2 * Y) + 2 * Sin(X)));
    SETZ(z + 4 * Sin(T1) + Sin(T2));
    SETZ(Mod(z, 16));
    ROTATE(0, 0, 51.43);
  }
  return true;
}

bool F94(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, -45);
  z = 0;
  for (int rep = 0; rep < 5; ++rep) {
    SET(T1, Sin(Sin(2 * X) + 2 * Sin(Y)));
    SET(T2, Sin(Sin(2 * Y) + 2 * Sin(X)));
    SETZ(z + Sin(T1 + T2));
    ROTATE(0, 0, 72);
  }
  return true;
}

// Each repetition replaces z; only the last one counts.
bool F95(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, -45);
  z = 0;
  for (int rep = 0; rep < 6; ++rep) {
    SET(T1, Sin(Sin(1.5 * X) + 2 * Sin(1.5 * Y)));
    SET(T2, Sin(Sin(1.2 * Y) + 2 * Sin(X)));
    SETZ(Mod(Cos(Sin(T1) + Sin(T2)), 16));
    ROTATE(0, 0, 60);
  }
  return true;
}

bool F96(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, -59);
  z = 0;
  // Adds to the turn before it, so the first term is taken at -149 degrees. The five views are 52
  // degrees apart and do not spread evenly round the circle.
  ROTATE(0, 0, -90);
  for (int rep = 0; rep < 5; ++rep) {
    SET(T1, Sin(X) + Cos(Y));
    SET(T2, Sin(Y) + Cos(X));
    SETZ(z + Mod(8 * Cos(T1 * T2), 8));
    ROTATE(0, 0, 52);
  }
  return true;
}

bool F97(FormulaState& s, double& z) {
  VARS;
  SET(T1, Sin(1.2 * X) + 1.6 * Sin(Y));
  SET(T2, 1.8 * Sin(Y) + Sin(1.4 * X));
  SETZ(Sin(T1 + T2));
  return true;
}

bool F98(FormulaState& s, double& z) {
  VARS;
  // One factor depends on X and the other on Y, so the places where z is 0 form straight lines
  // parallel to the axes.
  SETZ(Sin(X + 3 * Sin(X)) * Sin(Y + 2 * Sin(Y)));
  return true;
}

bool F99(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, -45);
  SETZ(Sin(Sq(Sin(X)) + Pow(Sin(X), 3)) * Sin(Sq(Sin(Y)) + Pow(Sin(Y), 3)));
  return true;
}

bool F100(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, 62);
  z = 0;
  for (int rep = 0; rep < 5; ++rep) {
    SET(T1, Cos(X + Y));
    SET(T2, Cos(X + Y + Sq(Sin(X)) + Sq(Sin(Y))));
    // Makes each term whole by itself, from -2 to 2, and leaves the total unwrapped; TESS0705
    // wraps the running sum instead.
    SETZ(z + Mod(T1 + T2, 16));
    ROTATE(0, 0, 72);
  }
  return true;
}

}  // namespace tess0707

// PatternFunction::Z picks the entry by its position, so the order must follow the numbers.
// kLibraryTess0705 points at many of these same functions, such as F0, F1 and F3, and a change to
// one of them changes that edition's picture too. The extern declaration in pattern.h gives this
// const table external linkage, so that header has to stay included.
const FormulaLibrary kLibraryTess0707 = {
    "TESS0707",
    {
        &tess0707::F0,  &tess0707::F1,  &tess0707::F2,  &tess0707::F3,  &tess0707::F4,
        &tess0707::F5,  &tess0707::F6,  &tess0707::F7,  &tess0707::F8,  &tess0707::F9,
        &tess0707::F10, &tess0707::F11, &tess0707::F12, &tess0707::F13, &tess0707::F14,
        &tess0707::F15, &tess0707::F16, &tess0707::F17, &tess0707::F18, &tess0707::F19,
        &tess0707::F20, &tess0707::F21, &tess0707::F22, &tess0707::F23, &tess0707::F24,
        &tess0707::F25, &tess0707::F26, &tess0707::F27, &tess0707::F28, &tess0707::F29,
        &tess0707::F30, &tess0707::F31, &tess0707::F32, &tess0707::F33, &tess0707::F34,
        &tess0707::F35, &tess0707::F36, &tess0707::F37, &tess0707::F38, &tess0707::F39,
        &tess0707::F40, &tess0707::F41, &tess0707::F42, &tess0707::F43, &tess0707::F44,
        &tess0707::F45, &tess0707::F46, &tess0707::F47, &tess0707::F48, &tess0707::F49,
        &tess0707::F50, &tess0707::F51, &tess0707::F52, &tess0707::F53, &tess0707::F54,
        &tess0707::F55, &tess0707::F56, &tess0707::F57, &tess0707::F58, &tess0707::F59,
        &tess0707::F60, &tess0707::F61, &tess0707::F62, &tess0707::F63, &tess0707::F64,
        &tess0707::F65, &tess0707::F66, &tess0707::F67, &tess0707::F68, &tess0707::F69,
        &tess0707::F70, &tess0707::F71, &tess0707::F72, &tess0707::F73, &tess0707::F74,
        &tess0707::F75, &tess0707::F76, &tess0707::F77, &tess0707::F78, &tess0707::F79,
        &tess0707::F80, &tess0707::F81, &tess0707::F82, &tess0707::F83, &tess0707::F84,
        &tess0707::F85, &tess0707::F86, &tess0707::F87, &tess0707::F88, &tess0707::F89,
        &tess0707::F90, &tess0707::F91, &tess0707::F92, &tess0707::F93, &tess0707::F94,
        &tess0707::F95, &tess0707::F96, &tess0707::F97, &tess0707::F98, &tess0707::F99,
        &tess0707::F100,
    },
};

}  // namespace tess
