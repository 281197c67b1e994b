// The database the soaks and the pacing run paint from: 101 patterns of the edition's
// formulas at one set of scales, in eight palettes of smooth ramps, pattern 1 current.
#pragma once

#include <cstdint>
#include <string>

#include "model/tables.h"

namespace tess::bench {

inline Database SoakDatabase() {
  Database db;
  db.patterns.InxFns = 100;
  for (int n = 0; n <= 100; ++n) {
    db.patterns.StrNameFn[n] = "Узор " + std::to_string(n);
    db.patterns.Spectr[n] = static_cast<int16_t>(n % 8);
    db.patterns.M[n] = 3;
    db.patterns.Mz[n] = 4;
    db.patterns.Up[n] = 2;
  }
  db.palettes.InxSpectrs = 7;
  for (int p = 0; p <= 7; ++p) {
    db.palettes.StrNameSps[p] = "Палитра " + std::to_string(p);
    for (int k = 0; k < 16; ++k) db.palettes.Pal[p][k] = RGB(16 * k, 30 * p, 255 - 16 * k);
  }
  db.settings.InxFn = 1;
  return db;
}

}  // namespace tess::bench
