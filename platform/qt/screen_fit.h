// Dialogs that fit the screen they open on: on a small or strongly scaled screen their
// content scrolls and their buttons stay in sight.
#pragma once

class QDialog;
class QLayout;
class QWidget;

namespace tess::platform::qt {

// Whether a modal dialog can be shown now: there is a window system (a QApplication) and
// this is the windows' thread. Every dialog of the program asks this first.
bool DialogsCanShow();

// Lays out `content` over `buttons` in `dialog`: the content in a scroll area that asks for
// all the room the content wants, and scrolls only where the screen has less.
void LayOutFitting(QDialog& dialog, QLayout* content, QWidget* buttons);

// Makes `dialog` no larger than the free area of the screen it is on, and moves it into
// that area. Called when it is about to be shown.
void FitToScreen(QDialog& dialog);

}  // namespace tess::platform::qt
