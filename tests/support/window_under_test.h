// The window as the tests drive it: the same window, with the tables, controls, stage and
// commands open, so that a test can set up a state, press what a user presses and look at
// every control and table directly.
#pragma once

#include "ui/main_window.h"

namespace tess::testing {

struct WindowUnderTest : MainWindow {
  using MainWindow::MainWindow;

  using MainWindow::c;
  using MainWindow::commands;
  using MainWindow::db;
  using MainWindow::InxLoading;
  using MainWindow::settingsFile;
  using MainWindow::stage;
  using MainWindow::StrVersionDate;
  using MainWindow::userFormulas;
};

}  // namespace tess::testing
