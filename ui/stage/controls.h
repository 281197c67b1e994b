// Every control of the main window, under its own name. Arrays keep the window's own
// numbering: index 0 is unused where the controls are numbered from 1. The window builds
// them and fills in the record; the painting stage reads the same record.
#pragma once

#include <array>

#include "platform/controls.h"

namespace tess {

struct WindowControls {
  using P = platform::Panel;
  using L = platform::Label;
  using B = platform::Button;
  using T = platform::Toggle;
  using Li = platform::List;
  using Ln = platform::Line;
  using Pic = platform::Picture;
  using Mi = platform::MenuItem;

  platform::FrameWindow* MDIForm1 = nullptr;

  // Docked panels.
  P* PicTop = nullptr;
  P* PicHeader = nullptr;
  P* PicMain = nullptr;
  P* PicBottom = nullptr;

  // Toolbar.
  B* Cmd3DFile = nullptr;
  T* GP3DNonStop = nullptr;
  std::array<T*, 5> GP3DFns{};  // 1 to 4
  T* GP3DFnsRnd = nullptr;
  std::array<T*, 5> GP3DSps{};  // 1 to 4
  T* GP3DSpsRnd = nullptr;
  B* Cmd3DClear = nullptr;
  T* GP3DAnalys = nullptr;
  B* Cmd3DVizir = nullptr;
  B* Cmd3DSave = nullptr;
  B* Cmd3DFull = nullptr;
  platform::ToggleGroup countGroup;  // the eight count buttons
  platform::ToggleGroup nonStopGroup, fnsRndGroup, spsRndGroup, analysGroup;

  // Header strip.
  Ln* LnProgress = nullptr;
  std::array<L*, 10> LblFns{};  // 1 to 9
  L* LblMsg = nullptr;
  L* LblMsg1 = nullptr;

  // Picture area and its lines.
  Pic* PicSurf = nullptr;
  Ln* LineH = nullptr;
  Ln* LineV = nullptr;
  Ln* LnVizirH = nullptr;
  Ln* LnVizirV = nullptr;

  // Right-hand panel.
  P* PicFunct = nullptr;
  L* LblFnLst = nullptr;
  Li* CboFunction = nullptr;
  P* PicMMS = nullptr;
  P* PicM = nullptr;
  L* LabelM = nullptr;
  B* CmdMMin = nullptr;
  L* LblM = nullptr;
  B* CmdMMax = nullptr;
  P* PicMz = nullptr;
  L* LabelMz = nullptr;
  B* CmdMzMin = nullptr;
  L* LblMz = nullptr;
  B* CmdMzMax = nullptr;
  P* PicUpDn = nullptr;
  B* CmdUp = nullptr;
  L* LabelSdvig = nullptr;
  B* CmdDn = nullptr;
  L* LblUp = nullptr;
  L* LblZmax = nullptr;
  L* LblZmin = nullptr;
  std::array<B*, 3> CmdRange{};
  L* LblSpectr = nullptr;
  Li* CboSpectr = nullptr;
  Pic* PicGraph = nullptr;
  L* LblFnGraph = nullptr;
  // 0 is the hidden template; the level lines 1 to 16 are made anew by SetRange.
  std::array<Ln*, 17> LnHorizonal{};
  Ln* LnVert = nullptr;
  P* Pic0F = nullptr;
  std::array<Pic*, 16> PicSpectr{};
  std::array<B*, 16> CmdSpectr{};

  // Listing panel.
  P* PicColor = nullptr;
  Li* CboList = nullptr;

  // Bottom strip.
  std::array<L*, 10> LblSps{};  // 1 to 9
  L* LblMsg2 = nullptr;
  L* LblYY = nullptr;  // TESS0705 only

  // Menus.
  Mi* mnuFileINI = nullptr;
  Mi* mnuSaveINI = nullptr;
  Mi* mnuFileHlp = nullptr;
  Mi* mnuFileExit = nullptr;
  Mi* mnuRejNS = nullptr;
  Mi* mnuRejSC = nullptr;
  Mi* mnuRejHlp = nullptr;
  std::array<Mi*, 10> mnuSlideFns{};  // 1 to 9 (3 and 8 are separators)
  std::array<Mi*, 10> mnuSlideSps{};
  std::array<Mi*, 7> mnuOption{};  // 1 to 6
  std::array<Mi*, 6> mnuService{};  // 1 to 5
  std::array<Mi*, 5> mnuHelp{};     // 1 to 4
  // The workshop menu.
  Mi* mnuWorkPicture = nullptr;
  Mi* mnuWorkRecipe = nullptr;
  Mi* mnuWorkCopy = nullptr;
  Mi* mnuWorkPaletteExport = nullptr;
  Mi* mnuWorkPaletteImport = nullptr;
  Mi* mnuWorkPaletteFromPicture = nullptr;
  Mi* mnuWorkPrintFiles = nullptr;
  Mi* mnuWorkColourways = nullptr;
  Mi* mnuWorkCompose = nullptr;
  Mi* mnuWorkValues = nullptr;
  Mi* mnuWorkShow = nullptr;
  Mi* mnuWorkShowSetup = nullptr;
  Mi* mnuWorkVariants = nullptr;
  Mi* mnuWorkDevicePixels = nullptr;
  Mi* mnuWorkHlp = nullptr;
};

}  // namespace tess
