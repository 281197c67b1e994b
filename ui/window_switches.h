// Where the editions' windows behave differently.
#pragma once

namespace tess {

struct WindowSwitches {
  bool clearBeeps = true;           // "Очистка экрана" beeps after clearing
  bool clearResetsProgress = true;  // the clear command shortens the progress line
  bool visorKeepsFlag = true;       // the visor command keeps a flag and a check mark
  bool orderCommandsShow = true;    // the order commands show the new name and graph
  double mainAreaFraction = 0;      // main area as a share of the screen height; 0: the rest
  bool renaming = false;            // Enter in a list's text field renames its entry
  bool keyCodeBox = false;          // every key in the pattern list's field shows its code first
};

}  // namespace tess
