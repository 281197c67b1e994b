// A window on a small database, started through the scripted services.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "store/ini.h"
#include "tests/support/fake_services.h"
#include "tests/support/window_under_test.h"

namespace tess {

// A database of four patterns and three palettes; pattern 0 is a constant 3 (formula 0
// with Mz = 0 and Up = 3), the others are ordinary formulas.
inline Database SmallDatabase(int patterns = 4) {
  Database db;
  db.patterns.InxFns = static_cast<int16_t>(patterns - 1);
  for (int n = 0; n < patterns; ++n) {
    db.patterns.StrNameFn[n] = "Узор номер " + std::to_string(n);
    db.patterns.Spectr[n] = static_cast<int16_t>(n % 3);
    db.patterns.M[n] = 3;
    db.patterns.Mz[n] = 4;
    db.patterns.Up[n] = 2;
  }
  db.patterns.Mz[0] = 0;
  db.patterns.Up[0] = 3;
  db.palettes.InxSpectrs = 2;
  for (int p = 0; p < 3; ++p) {
    db.palettes.StrNameSps[p] = "Палитра " + std::to_string(p);
    for (int k = 0; k < 16; ++k) db.palettes.Pal[p][k] = RGB(10 * k, 50 * p, 7);
  }
  db.settings.InxFn = 1;
  db.settings.InxSpectr = 1;
  db.settings.InxNonStop = kFalse;
  return db;
}

struct Window {
  testing::FakeServices sys;
  std::string path;
  std::unique_ptr<testing::WindowUnderTest> w;

  explicit Window(const Database& db = SmallDatabase(), const Edition& e = kEditionTess0707) {
    static int counter = 0;
    path = (std::filesystem::temp_directory_path() /
            ("tess-window-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".ini"))
               .string();
    EXPECT_FALSE(WriteINIFile(path, db, {2026, 12, 21, 0, 0}));
    // A small screen keeps the picture at 120 x 40 pixels in demo viewing.
    sys.screenHeight = 1740 + 600;
    w = std::make_unique<testing::WindowUnderTest>(e, sys, path);
    EXPECT_TRUE(w->Start());
    w->frame().SetClientWidth(1800);
    w->frame().SetClientHeight(5000);
    w->SetPanels();
  }
  ~Window() { std::remove(path.c_str()); }
  testing::WindowUnderTest& operator*() { return *w; }
  testing::WindowUnderTest* operator->() { return w.get(); }
  Stage& s() { return w->stage; }
  WindowControls& c() { return w->c; }
  // The points of one full frame of the picture.
  long Points() { return static_cast<long>(SweepCount(s().g.XmaxS)) * SweepCount(s().g.YmaxS); }
};

}  // namespace tess
