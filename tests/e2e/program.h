// What the end-to-end tests share: the real program started on Qt's offscreen platform, the
// answering of its modal dialogs as a user would, and the comparison of a picture with the
// picture area's pixels.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSize>
#include <QString>
#include <QTest>
#include <QTimer>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/qt_services.h"
#include "platform/qt/qt_window.h"
#include "tests/support/window_under_test.h"

namespace tess::e2e {

namespace fs = std::filesystem;

// TESS0707 started on the database in a folder of its own, by default on a fresh copy of
// its default database; the folder goes with the program unless `keep` is set, so that a
// test can start the program again on what the first run saved.
struct Program {
  fs::path dir;
  platform::QtServices services;
  std::unique_ptr<testing::WindowUnderTest> logic;
  std::unique_ptr<platform::QtWindow> window;

  bool keep = false;  // the folder outlives this run of the program

  explicit Program(const std::string& folderName = "tess-e2e", bool fresh = true,
                   QSize size = QSize(1280, 900)) {
    dir = fs::temp_directory_path() / (folderName + "-" + std::to_string(getpid()));
    fs::create_directories(dir);
    if (fresh) {
      fs::copy_file(fs::path(TESS_DEFAULT_DATA) / "TESS0707.ini", ini(),
                    fs::copy_options::overwrite_existing);
    }
    logic = std::make_unique<testing::WindowUnderTest>(kEditionTess0707, services, ini().string());
    started = logic->Start();
    EXPECT_TRUE(started);
    window = std::make_unique<platform::QtWindow>(logic->frame());
    window->resize(size);
    window->show();
    for (int k = 0; k < 20; ++k) QApplication::processEvents();
  }
  ~Program() {
    window.reset();
    logic.reset();
    if (!keep) fs::remove_all(dir);
  }
  fs::path ini() const { return dir / "TESS0707.ini"; }
  void Click(const platform::Control& c) {
    QWidget* w = window->WidgetOf(c);
    ASSERT_NE(w, nullptr) << c.name();
    QTest::mouseClick(w, Qt::LeftButton);
  }

  bool started = false;
};

// Answers the next modal dialog for which `ready` holds, as a user would, once it is up.
// The polling timer belongs to the application, so that one still waiting when the program
// ends goes with it, and it lets go of `act` and `ready` as soon as it has answered.
inline void WhenDialogOpens(
    std::function<void(QWidget*)> act,
    std::function<bool(QWidget*)> ready = [](QWidget*) { return true; }) {
  auto* poll = new QTimer(QApplication::instance());
  poll->setInterval(10);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, act, ready] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || !ready(modal)) return;
    // Stopped before answering: the answer may open a dialog of its own and wait in it. It
    // runs from its own copy, which does not depend on when the timer is deleted.
    poll->stop();
    poll->deleteLater();
    const auto answer = act;
    answer(modal);
  });
  poll->start();
}

// Presses the `answer` button of the next message box that has one; keeps its text.
inline void AnswerBox(QMessageBox::StandardButton answer, QString* text = nullptr,
                      QString* title = nullptr, std::function<void()> then = {}) {
  WhenDialogOpens(
      [=](QWidget* w) {
        auto* box = static_cast<QMessageBox*>(w);
        if (text) *text = box->text();
        if (title) *title = box->windowTitle();
        box->button(answer)->click();
        if (then) then();
      },
      [=](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        return box && box->button(answer);
      });
}

// The points of an RGB picture, three bytes a point, row after row, that the picture area
// shows in another colour.
inline long PixelsUnlikeThePictureArea(const std::vector<uint8_t>& rgb, int width, int height,
                                       const platform::Picture& surf) {
  long differing = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint8_t* px = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      differing += platform::Picture::ToDisplay(RGB(px[0], px[1], px[2])) != surf.PixelAt(x, y);
    }
  }
  return differing;
}

}  // namespace tess::e2e
