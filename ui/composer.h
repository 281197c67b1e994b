// Composing patterns: the user writes a formula in the notation of the formula tables and
// keeps it as a pattern of the table, numbers 101 to 150. This side builds the editor's
// request from the window's state, paints its previews and puts its answer into the
// tables, the user formulas and the pattern list; the platform shows the editor.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "notation/program.h"
#include "platform/services.h"

namespace tess {

class MainWindow;

class Composer {
 public:
  Composer(MainWindow& window, platform::Services& services);

  // Start-up, after the settings file: reads the formulas file beside it, says what could
  // not be taken, gives the patterns their formulas and has the saves write them.
  void LoadFormulas();

  // "Сочинить узор…": opens the current pattern when it is a composed one (101 and beyond),
  // and a new pattern otherwise; OK keeps the result and selects it.
  void Run();

  // The editor's request for the pattern `edited`, or for a new pattern with -1.
  platform::ComposeRequest Request(int16_t edited);
  // Puts the editor's answer into the tables: into the pattern `edited` (-1: a new one).
  // False, with a message and nothing changed, when it cannot be taken.
  bool Apply(const platform::ComposeResult& result, int16_t edited);

  // The number a new pattern takes: the one after the last pattern, and 101 at the least,
  // since only those run a formula of their own; -1 when the table is full.
  int16_t NextSlot() const;
  // Before a first composed pattern where the table ends below 100: the numbers up to 100
  // will be taken by the program's own patterns; true when the user goes on.
  bool AskToFillTheTable(const std::string& title);


 private:
  const std::vector<std::pair<int, std::string>>& Templates();
  std::string TemplateText(int number);
  void Tell(const std::string& text);
  // Gives the slots from the end of the table up to 100 the program's own patterns, so that
  // a new pattern can take 101.
  void FillUpTo100();

  MainWindow& w_;
  platform::Services& sys_;
  std::vector<std::pair<int, std::string>> templates_;
};

}  // namespace tess
