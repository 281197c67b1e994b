// The formula library of the edition TESS0705. Where a formula computes the same values
// as in TESS0707 its entry points at the TESS0707 function itself; the others follow.
#include "formulas/tess0705.h"

#include "formulas/arith.h"
#include "formulas/tess0707.h"

namespace tess::tess0705 {

using namespace arith;

bool F2(FormulaState& s, double& z) {
  VARS;
  // The value runs from -2 to 2 and keeps its fractions, where the TESS0707 row wraps its own.
  // Swapping X and Y flips the sign, so z is 0 along X = Y; at X = PI / 2, Y = 0 it is 2 * (1 -
  // 0.708) = 0.584.
  SETZ(2 * (Sq(Sin(X + Sin(Y))) - Sq(Sin(Y + Sin(X)))));
  return true;
}

bool F5(FormulaState& s, double& z) {
  VARS;
  SETZ(64 * Sin(Y + Sin(X)) * Sin(X + Sin(Y)) * Sin(Y + Sin(Y)) * Sin(X + Sin(X)));
  // At X = Y = 0.83 all four sines are close to 1 and the product is close to 64, so the value
  // wraps several times. The modulus, 8 in TESS0707, is the only difference between the two rows.
  SETZ(Mod(z, 16));
  return true;
}

bool F6(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, 45);
  SETZ(Sq(Sin(X + Y)));
  SET(T1, Sq(Sin(X + Sin(Y))));
  SET(T2, Sq(Sin(Y + Sin(X))));
  SETZ(z + 2 * (T1 - T2));
  return true;
}

bool F7(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, 45);
  SET(T1, Cos(X + Y) + Sin(Sq(X) + Sq(Y)));
  SET(T2, X * Cos(Y) + Y * Cos(X));
  SETZ(T1 * Sq(Cos(T2)));
  return true;
}

bool F8(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, 45);
  SET(T1, Sin(X * Sin(Y) + Y * Sin(X)));
  SET(T2, Sq(Sin(X)) + Sq(Sin(Y)));
  SETZ(T1 * T2);
  return true;
}

bool F9(FormulaState& s, double& z) {
  VARS;
  SETZ(Sin(Y + Sin(2 * X + Sin(3 * Y + Sin(4 * X)))));
  return true;
}

bool F13(FormulaState& s, double& z) {
  VARS;
  // A negative base has no real value under a fractional exponent, so Abs is applied before each
  // Pow.
  SET(T1, Pow(Abs(X), 1.0 / 3) * Sin(Y) + Abs(Y) / 3 * Sin(X));
  SET(T2, Pow(Abs(X * Cos(Y)), 1.0 / 3) + Pow(Abs(Y * Cos(X)), 1.0 / 3));
  SETZ(Sin(T1) + Sin(T2));
  return true;
}

bool F15(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, 45);
  SET(T1, (Sq(X) - Y) * Sin(Y));
  SET(T2, (Sq(Y) - X) * Sin(X));
  // The divisor is at least 0.1 and the numerator at most 2 in size, so z stays within 20 of zero.
  SETZ(Div(Sin(T1) + Sin(T2), 0.1 + Sq(Sin(X + Y))));
  return true;
}

bool F16(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, 45);
  SET(T1, X * Sin(Y) + Y * Sin(X));
  SET(T2, X * Cos(Y) + Y * Cos(X));
  SETZ(Sq(Sin(T1) - Cos(T2)));
  return true;
}

bool F17(FormulaState& s, double& z) {
  VARS;
  SET(T1, X * Sin(Y) + Sin(X));
  SET(T2, Cos(Y) - Sq(Y) * Cos(X));
  SETZ(Sq(Sin(T1) + Cos(T2)));
  return true;
}

bool F20(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, -45);
  SET(T1, Sin(X * Sin(Y) - Sin(X)));
  SET(T2, Sin(Y * Sin(X) - Sin(Y)));
  SETZ(16 * Sin(T1 + T2 - 2 * T1 * T2));
  return true;
}

bool F21(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, -45);
  // Squaring first keeps the base of each fifth root from being negative. The divisor on the next
  // line is at least the root of 2, which holds z within 0.71 of zero.
  SET(T1, (Pow(Sq(X), 1.0 / 5) - Sin(Y)) * (Pow(Sq(Y), 1.0 / 5) - Sin(X)));
  SETZ(Div(Sin(T1), Sqrt(2 + Sq(T1))));
  return true;
}

bool F23(FormulaState& s, double& z) {
  VARS;
  SETZ(Pow(Abs(X + Sin(3 * Y)), 1.0 / 3) * Pow(Abs(Y + Sin(2 * X)), 1.0 / 2) +
       Pow(Abs(Y + Sin(Y)), 1.0 / 5) * Pow(Abs(X + Sin(X)), 1.0 / 7));
  return true;
}

bool F25(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, -45);
  SET(T1, Abs(X * Sin(X)) - Abs(Y * Sin(Y)));
  SETZ(Sin(X * Y + T1));
  return true;
}

bool F26(FormulaState& s, double& z) {
  VARS;
  // A quarter turn by hand: (X, Y) becomes (-Y, X).
  SET(T0, X);
  SET(X, -Y);
  // X already holds -Y by now, so Y has to come from the copy in T0: (3, 5) ends as (-5, 3). The
  // square root and fourth root in T1 are therefore taken of the point's former X.
  SET(Y, T0);
  SET(T1, Cos(X + 2 * Sqrt(Abs(Y)) + 3 * Pow(Abs(X), 1.0 / 3) + 4 * Pow(Abs(Y), 1.0 / 4)));
  SETZ(16 * (Sin(X) * Sin(T1) + Sin(Y) * T1));
  return true;
}

bool F27(FormulaState& s, double& z) {
  VARS;
  SET(T1, Sin(X * Sin(X) + Y * Abs(Sin(Y))));
  SET(T2, Sin(Abs(X) + Abs(Sin(X)) + Abs(Y) - Abs(Sin(Y))));
  SETZ(16 * (Sin(T1) + Sin(T2)));
  return true;
}

bool F28(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, 45);
  SET(T0, X * Sin(X) + Y * Sin(Y));
  SETZ(Sin(X + Y + T0));
  return true;
}

// Five waves a fifth of a turn apart, the second and fourth with the factor 2 on the other
// coordinate, then the ring outside which the pattern is blank.
bool F29(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, 45);
  SETZ(0);
  for (int rep = 0; rep < 2; ++rep) {
    SET(T0, Abs(2 * X * Sin(X * 2 + Y / 2)) * Abs(Y * Sin(Y * 2 + X / 2)));
    SETZ(z + Div(Cos(X * Y + T0), 1 + X * Y + T0) + Div(Sin(X * Y + T0), 1.5 + X * Y + T0));
    ROTATE(0, 0, 72);
    // The 2 has moved from X to Y, but T0 is a product of magnitudes and comes out the same either
    // way.
    SET(T0, Abs(X * Sin(X * 2 + Y / 2)) * Abs(2 * Y * Sin(Y * 2 + X / 2)));
    SETZ(z + Div(Cos(X * Y + T0), 1 + X * Y + T0) + Div(Sin(X * Y + T0), 1.5 + X * Y + T0));
    ROTATE(0, 0, 72);
  }
  SET(T0, Abs(2 * X * Sin(X * 2 + Y / 2)) * Abs(Y * Sin(Y * 2 + X / 2)));
  SETZ(z + Div(Cos(X * Y + T0), 1 + X * Y + T0) + Div(Sin(X * Y + T0), 1.5 + X * Y + T0));
  // The five waves were taken at 45, 117, 189, 261 and 333 degrees. This makes 361, so the blank
  // region is tested one degree away from the unturned point.
  ROTATE(0, 0, 28);
  // What stays visible is an oval: along X it ends at 9.75, the root of 95, and along Y at about
  // 7.13, where 50.9 + 45 * 50.9 / 51.9 comes to 95.
  if (Gt(Sq(X) + Sq(Y) + Div(45 * Sq(Y), 1 + Sq(X) + Sq(Y)), 95)) SETZ(0);
  return true;
}

bool F30(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, 45);
  SETZ(0);
  // T1 is the same after a quarter turn, so the views at 45, 90, 135 and 180 degrees come in equal
  // pairs and z is about twice the sum of the first two.
  for (int rep = 0; rep < 4; ++rep) {
    SET(T1, Abs(X) * Abs(Y));
    SETZ(z + Sin(T1 + Sin(T1)));
    ROTATE(0, 0, 45);
  }
  return true;
}

bool F42(FormulaState& s, double& z) {
  VARS;
  SETZ(0);
  for (int rep = 0; rep < 6; ++rep) {
    SETZ(z + Sin(X + 3.5 * Sin(Y)) * Sin(Y + 3.5 * Sin(X)));
    ROTATE(0, 0, 30);
  }
  return true;
}

// T2 is deliberately left alone: every term adds sin(T2) with whatever the formula
// evaluated before this one left there, so the picture depends on its predecessor.
bool F43(FormulaState& s, double& z) {
  VARS;
  // Rotate leaves the point relative to its centre, so each later centre counts in the frame
  // already moved and turned. The point (300, 400) becomes (0, 0), and the turn about (500, 0)
  // then takes it to (-250, -433).
  ROTATE(300, 400, -45);
  SET(T1, Sin(X - Sin(Y)));
  SETZ(Sin(T1) + Sin(T2));
  ROTATE(500, 0, 60);
  for (int rep = 0; rep < 2; ++rep) {
    SET(T1, Sin(X - Sin(Y)));
    SETZ(z + (Sin(T1) + Sin(T2)));
    ROTATE(0, 500, 60);
  }
  return true;
}

bool F45(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, -45);
  SETZ(Cos(Sin(Sin(Sin(Cos(X) + Y) + X) + Y) + X));
  // Only the first cosine is made whole. The three added in the loop keep their fractions, so
  // moving this step into the loop would change the pattern.
  SETZ(Mod(z, 128));
  for (int rep = 0; rep < 3; ++rep) {
    ROTATE(0, 0, 45);
    SETZ(z + Cos(Sin(Sin(Sin(Cos(X) + Y) + X) + Y) + X));
  }
  return true;
}

// From the second term on only the second sine is made whole before it is added.
bool F47(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, 75);
  SETZ(Sin(X + Sin(Y + Sin(X + Y))) + Sin(Y + Sin(X + Sin(X + Y))));
  for (int rep = 0; rep < 2; ++rep) {
    SETZ(Mod(z, 16));
    ROTATE(0, 0, 60);
    SETZ(z + Sin(X + Sin(Y + Sin(X + Y))) + Mod(Sin(Y + Sin(X + Sin(X + Y))), 128));
  }
  SETZ(Mod(z, 16));
  return true;
}

// The fourth term comes after the last (Z mod 16), so the value need not be whole.
bool F49(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, 45);
  SETZ(0);
  for (int rep = 0; rep < 3; ++rep) {
    SETZ(z + Sin(X + Sin(Y)) * Sin(Y + Sin(X)));
    SETZ(Mod(z, 16));
    ROTATE(0, 0, 45);
  }
  SETZ(z + Sin(X + Sin(Y)) * Sin(Y + Sin(X)));
  return true;
}

bool F51(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, 60);
  SETZ(0);
  for (int rep = 0; rep < 3; ++rep) {
    // T2 is not written in this formula, so a value left there passes through to a later formula
    // 43.
    SET(T1, Sin(Y + Sin(X)) + Sin(X - Sin(Y)));
    SETZ(z + T1);
    ROTATE(0, 0, 60);
  }
  return true;
}

bool F52(FormulaState& s, double& z) {
  VARS;
  SETZ(0);
  for (int rep = 0; rep < 3; ++rep) {
    // 1 plus a sine or cosine is never below 0, which the power 2/3 needs. Each power lies between
    // 0 and 1.59, so T1 runs up to 3.17 and T2 stays within 1.59 of zero.
    SET(T1, Pow(1 + Sin(X), 2.0 / 3) + Pow(1 + Sin(2 * Y), 2.0 / 3));
    SET(T2, Pow(1 + Cos(2 * X), 2.0 / 3) - Pow(1 + Cos(Y), 2.0 / 3));
    SETZ(z + Sin(T1) + Sin(T2));
    SETZ(Mod(z, 128));
    ROTATE(0, 0, 60);
  }
  return true;
}

// T0 is the X that the rotation before each term left behind; both factors are equal.
bool F55(FormulaState& s, double& z) {
  VARS;
  ROTATE(350, 350, 90);
  SETZ(0);
  for (int rep = 0; rep < 3; ++rep) {
    // Y does not enter, so each term is a set of straight stripes across the turned X axis. Being
    // a square, it lies between 0 and 1, and z between 0 and 3.
    SETZ(z + Sin(Sq(Sin(T0)) + Sin(T0)) * Sin(Sq(Sin(T0)) + Sin(T0)));
    ROTATE(350, 350, 60);
  }
  return true;
}

bool F57(FormulaState& s, double& z) {
  VARS;
  SETZ(0);
  for (int rep = 0; rep < 4; ++rep) {
    SET(T1, 1 + Sin(X + Sin(Y)));
    SET(T2, 1 + Sin(Y + Sin(X)));
    SETZ(z + T1 + Sin(T2));
    ROTATE(0, 0, 45);
  }
  return true;
}

bool F58(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, -45);
  SET(T1, 1 + Sin(X + Sin(Y)));
  SET(T2, 1 + Sin(Y + Sin(X)));
  SETZ(Sin(Sq(Sin(T1)) + Sin(T1)) * Sin(Sq(Sin(T2)) + Sin(T2)));
  return true;
}

// The plane is turned once more after the last term, so the blank region is tested half
// a turn from where the first term was taken.
bool F59(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, -45);
  SETZ(Mod(Sin(Cos(X - Cos(Y + Sin(X)))), 16));
  SETZ(z + Mod(Sin(Cos(Y - Sin(X + Cos(Y)))), 16));
  for (int rep = 0; rep < 2; ++rep) {
    ROTATE(0, 0, -45);
    SETZ(z - Mod(Sin(Cos(Y - Sin(X + Cos(Y)))), 16));
  }
  // The turns now add up to -180 degrees. A half turn only changes the signs of X and Y, so the
  // squares below are those of the unturned point.
  ROTATE(0, 0, -45);
  if (Gt(Sq(X) + 2 * Sq(Y), 720)) SETZ(0);
  return true;
}

bool F60(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, -45);
  SETZ(0);
  SET(T1, Sin(X - Sin(X)));
  SET(T2, Sin(Y - Sin(Y)));
  SETZ(z + Sin(T1) * Sin(T2));
  ROTATE(0, 0, 45);
  SET(T1, Sin(X + Sin(X)));
  SET(T2, Sin(Y + Sin(Y)));
  SETZ(z + Sin(T1) * Sin(T2));
  if (Gt(Sq(X) + Sq(Y), 600)) SETZ(0);
  return true;
}

bool F61(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, -45);
  SET(T1, 1 + Cos(X + Sq(Sin(X))));
  SET(T2, 1 + Cos(Y + Sq(Sin(Y))));
  // T1 and T2 lie between 0 and 2, below PI, so neither sine is negative and z runs from 0 to 1.
  SETZ(Sin(T1) * Sin(T2));
  return true;
}

bool F62(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, -45);
  SET(T1, Sin(X + Sin(Y)));
  SET(T2, Sin(Y + Sin(X)));
  SETZ(Sin(Sq(T1) + Sin(T1)) * Sin(Sq(T2) + Sin(T2)));
  return true;
}

bool F63(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, -45);
  SETZ(Sq(Sin(X - Sin(Y) - Y)) + Sq(Cos(Y + Cos(X) + X)));
  return true;
}

bool F65(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, -75);
  SETZ(0);
  for (int rep = 0; rep < 7; ++rep) {
    SETZ(z + Cos(X + Sin(Y) + Y + Sin(X)));
    // The running sum is made whole after each term, while TESS0707 makes each term whole by
    // itself; the two orders can give different totals.
    SETZ(Mod(z, 128));
    ROTATE(0, 0, 51.43);
  }
  return true;
}

bool F66(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, -45);
  SETZ(Sin(X - Sin(Y) - Y) + Cos(Y + Cos(X) + X));
  // The terms fall at -45, -90, -45 and 0 degrees: this turn goes one step back and the loop then
  // turns forward, so the view at -45 counts twice.
  ROTATE(0, 0, -45);
  for (int rep = 0; rep < 3; ++rep) {
    SETZ(z + Sin(X - Sin(Y) - Y) + Cos(Y + Cos(X) + X));
    SETZ(Mod(z, 128));
    ROTATE(0, 0, 45);
  }
  return true;
}

bool F67(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, 45);
  SETZ(0);
  for (int rep = 0; rep < 2; ++rep) {
    SETZ(z + 2 * Sin(X - Sin(2 * Y) - Y) + Cos(Cos(2 * X) + X));
    // Turns of 60 and 45 alternate, which puts the four terms at 45, 105, 150 and 210 degrees, not
    // evenly round the circle.
    ROTATE(0, 0, 60);
    SETZ(z + 2 * Sin(X - Sin(2 * Y) - Y) + Cos(Cos(2 * X) + X));
    ROTATE(0, 0, 45);
  }
  return true;
}

bool F69(FormulaState& s, double& z) {
  VARS;
  SET(T1, Sin(X + Sin(3 * Y)) - Sin(Y + Sin(X)));
  SET(T2, Sin(Y + Sin(3 * X)) - Sin(X + Sin(Y)));
  SETZ(Mod(T1 + T2, 128));
  ROTATE(0, 0, 90);
  SET(T1, Sin(X + Sin(3 * Y)) - Sin(Y + Sin(X)));
  SET(T2, Sin(Y + Sin(3 * X)) - Sin(X + Sin(Y)));
  SETZ(z + (T1 + T2));
  return true;
}

bool F71(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, -45);
  SET(T1, Sin(2 * X + Sin(Y)) - Sin(Y + Sin(2 * X)));
  SET(T2, Sin(2 * Y + Sin(X)) - Sin(X + Sin(2 * Y)));
  SETZ(Mod(T1 + T2, 128));
  return true;
}

bool F74(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, -45);
  // T1 depends on Y alone and T2 on X alone, so z is one wave along each axis, added together. The
  // 1 keeps the base of the cube root at 0 or above.
  SET(T1, 1.5 * Y + Pow(1 + Sin(Y), 1.0 / 3));
  SET(T2, X + Pow(1 + Sin(1.5 * X), 1.0 / 3));
  SETZ(Sin(T1) + Sin(T2));
  return true;
}

bool F75(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, -45);
  SET(T1, 1.5 * X + (1.5 + Sin(Y)));
  SET(T2, X + (1.5 + Sin(1.5 * Y)));
  SETZ(Sin(T1) + Sin(T2));
  return true;
}

bool F76(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, -45);
  SET(T1, 1.5 * X + (1.5 + Sin(X)));
  SET(T2, Y + (1.5 + Sin(1.5 * Y)));
  SETZ(Sin(T1) + Sin(T2));
  return true;
}

bool F83(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, -45);
  SETZ(0);
  for (int rep = 0; rep < 3; ++rep) {
    SETZ(z + Sq(Sin(Y + Sin(X + Sin(Y + Sin(X))))));
    ROTATE(0, 0, 60);
  }
  return true;
}

bool F84(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, 90);
  SETZ(0);
  for (int rep = 0; rep < 3; ++rep) {
    SET(T1, 1.5 * X + (1.5 + Sin(Y)));
    SET(T2, X + (1.5 + Sin(1.5 * Y)));
    SETZ(z + Sin(Sq(Sin(T1)) + Sin(T1)) * Sin(Sq(Sin(T2)) + Sin(T2)));
    ROTATE(0, 0, 60);
  }
  return true;
}

bool F85(FormulaState& s, double& z) {
  VARS;
  SET(T1, Sin(X + Sq(Sin(Y)) + Sq(Y) + Sin(X)));
  SET(T2, Cos(Y + Sq(Sin(X)) + Sq(X) + Sin(Y)));
  SETZ(Sin(T1 + T2));
  return true;
}

bool F87(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, -45);
  SETZ(Sq(Sin(Y + Sin(X + Sin(Y)))));
  return true;
}

// The plane is moved by 10 along X and then sheared.
bool F88(FormulaState& s, double& z) {
  VARS;
  SET(X, X + 10);
  SET(T0, X + Y);
  // Reads X after the move by 10 but before T0 is copied into it, so it has to stay between those
  // steps. From (1, 2), X becomes 11, T0 13, Y 2 - 11 = -9, and last X 13.
  SET(Y, Y - X);
  SET(X, T0);
  SETZ(Mod(X + Sin(X + Sq(Y)) + (Y + Sin(Sq(X) + Y)), 16));
  return true;
}

bool F89(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, -45);
  SETZ(0);
  for (int rep = 0; rep < 5; ++rep) {
    // Each bracket stays within 2 of zero, so a term stays within 4 and five of them within 20, a
    // bound above the modulus 16. The terms add up here, while TESS0707 replaces z each time.
    SETZ(z + (Sin(X + Sin(Y)) + Cos(X)) * (Sin(Y + Sin(X)) + Cos(Y)));
    SETZ(Mod(z, 16));
    ROTATE(0, 0, 72);
  }
  return true;
}

bool F92(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, -45);
  SET(T1, Sin(Sin(2 * X) + 2 * Sin(Y)));
  SET(T2, Sin(Sin(2 * Y) + 2 * Sin(X)));
  SETZ(4 * Sin(Sin(T1) + Sin(T2)));
  return true;
}

bool F93(FormulaState& s, double& z) {
  VARS;
  SET(T1, Sin(Sin(2 * X) + 2 * Sin(Y)));
  SET(T2, Sin(Sin(2 * Y) + 2 * Sin(X)));
  // The 4 applies to Sin(T1) alone, unlike in formula 92, so z stays within 5 * Sin(1) = 4.21 of
  // zero.
  SETZ(4 * Sin(T1) + Sin(T2));
  return true;
}

bool F94(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, -45);
  SET(T1, Sin(Sin(2 * X) + 2 * Sin(Y)));
  SET(T2, Sin(Sin(2 * Y) + 2 * Sin(X)));
  SETZ(8 * Sin(T1 + T2));
  return true;
}

bool F95(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, -45);
  SET(T1, Sin(Sin(1.5 * X) + 2 * Sin(1.5 * Y)));
  SET(T2, Sin(Sin(1.2 * Y) + 2 * Sin(X)));
  SETZ(8 * Sin(Sin(T1) + Sin(T2)));
  return true;
}

bool F96(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, -45);
  SET(T1, Sin(Sq(X) + Y));
  SET(T2, Sin(Sq(Y) + X));
  SETZ(T1 * T2);
  return true;
}

// Five terms a fifth of a turn apart; the fourth is not made whole before the fifth is
// added, the sum of all five is.
bool F100(FormulaState& s, double& z) {
  VARS;
  ROTATE(0, 0, 62);
  SET(T1, Cos(X + Y));
  SET(T2, Cos(X + Y + Sq(Sin(X)) + Sq(Sin(Y))));
  SETZ(T1 + T2);
  for (int rep = 0; rep < 3; ++rep) {
    SETZ(Mod(z, 16));
    ROTATE(0, 0, 72);
    SET(T1, Cos(X + Y));
    SET(T2, Cos(X + Y + Sq(Sin(X)) + Sq(Sin(Y))));
    SETZ(z + (T1 + T2));
  }
  ROTATE(0, 0, 72);
  SET(T1, Cos(X + Y));
  SET(T2, Cos(X + Y + Sq(Sin(X)) + Sq(Sin(Y))));
  SETZ(z + (T1 + T2));
  SETZ(Mod(z, 16));
  return true;
}

}  // namespace tess::tess0705

namespace tess {

// The position is the formula number: PatternFunction::Z indexes the array with InxFn and calls
// the entry without a null test, so all 101 places must be filled and none may shift. With five to
// a row, number 43 is the fourth entry of the ninth row (8 * 5 + 3). To give this edition its own
// version of a shared formula, add a function above and change its one entry.
const FormulaLibrary kLibraryTess0705 = {
    "TESS0705",
    {
        &tess0707::F0,   &tess0707::F1,  &tess0705::F2,  &tess0707::F3,  &tess0707::F4,
        &tess0705::F5,   &tess0705::F6,  &tess0705::F7,  &tess0705::F8,  &tess0705::F9,
        &tess0707::F10,  &tess0707::F11, &tess0707::F12, &tess0705::F13, &tess0707::F14,
        &tess0705::F15,  &tess0705::F16, &tess0705::F17, &tess0707::F18, &tess0707::F19,
        &tess0705::F20,  &tess0705::F21, &tess0707::F22, &tess0705::F23, &tess0707::F24,
        &tess0705::F25,  &tess0705::F26, &tess0705::F27, &tess0705::F28, &tess0705::F29,
        &tess0705::F30,  &tess0707::F31, &tess0707::F32, &tess0707::F33, &tess0707::F34,
        &tess0707::F35,  &tess0707::F36, &tess0707::F37, &tess0707::F38, &tess0707::F39,
        &tess0707::F40,  &tess0707::F41, &tess0705::F42, &tess0705::F43, &tess0707::F44,
        &tess0705::F45,  &tess0707::F46, &tess0705::F47, &tess0707::F48, &tess0705::F49,
        &tess0707::F50,  &tess0705::F51, &tess0705::F52, &tess0707::F53, &tess0707::F54,
        &tess0705::F55,  &tess0707::F56, &tess0705::F57, &tess0705::F58, &tess0705::F59,
        &tess0705::F60,  &tess0705::F61, &tess0705::F62, &tess0705::F63, &tess0707::F64,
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
