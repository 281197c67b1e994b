// What screen readers learn about the controls whose widgets Qt knows only as plain
// widgets: buttons and toggles, picture areas and panels. Labels and lists are Qt's own
// label and combo box and speak for themselves.
#pragma once

namespace tess::platform::qt {

// Makes the accessibility layer ask us about those widgets; once is enough, more does no
// harm. Must run before any of them is first asked about.
void InstallAccessibleControls();

}  // namespace tess::platform::qt
