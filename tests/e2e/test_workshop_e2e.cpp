// The workshop menu in the real program on Qt's offscreen platform: a frame painted with a
// click on У-1, then "Сохранить картинку…" from the menu "Мастерская", the picture dialog
// and the save dialog answered as a user would, and the file's pixels compared with the
// picture area's.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>

#include "image/recipe.h"
#include "platform/qt/qt_services.h"
#include "platform/qt/qt_window.h"
#include "tests/image/decoded_png.h"
#include "ui/main_window.h"

namespace tess {
namespace {

namespace fs = std::filesystem;

// Does `act` to the next modal dialog for which `ready` holds, once it is up.
void WhenModal(std::function<bool(QWidget*)> ready, std::function<void(QWidget*)> act) {
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [ready, act, poll] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal->isVisible() && ready(modal)) {
      act(modal);
      return;
    }
    QTimer::singleShot(10, *poll);
  };
  QTimer::singleShot(10, *poll);
}

QAction* WorkshopAction(QMainWindow& window, const QString& text) {
  for (QAction* top : window.menuBar()->actions()) {
    if (!top->menu() || top->text().remove(QLatin1Char('&')) != QString::fromUtf8("Мастерская")) {
      continue;
    }
    for (QAction* a : top->menu()->actions()) {
      if (a->text().remove(QLatin1Char('&')).startsWith(text)) return a;
    }
  }
  return nullptr;
}

TEST(WorkshopEndToEnd, APictureSavedAsShownHasThePictureAreasPixels) {
  const fs::path dir =
      fs::temp_directory_path() / ("tess-e2e-workshop-" + std::to_string(getpid()));
  fs::create_directories(dir);
  fs::copy_file(fs::path(TESS_DEFAULT_DATA) / "TESS0707.ini", dir / "TESS0707.ini",
                fs::copy_options::overwrite_existing);
  const std::string picture = (dir / "как на экране.png").string();
  {
    platform::QtServices services;
    MainWindow w(kEditionTess0707, services, (dir / "TESS0707.ini").string());
    ASSERT_TRUE(w.Start());
    platform::QtWindow window(w.frame());
    window.resize(1000, 700);
    window.show();
    for (int k = 0; k < 20; ++k) QApplication::processEvents();

    // One Stop-Card frame, painted inside the click.
    window.ActionOf(*w.c.mnuRejSC)->trigger();
    QTest::mouseClick(window.WidgetOf(*w.c.GP3DFns[1]), Qt::LeftButton);
    const platform::Picture& surf = *w.c.PicSurf;
    ASSERT_GT(surf.pixelWidth(), 100);

    QAction* save = WorkshopAction(window, QString::fromUtf8("Сохранить картинку"));
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    bool pictureDialog = false, saveDialog = false;
    WhenModal([](QWidget* d) { return d->objectName() == QStringLiteral("PictureDialog"); },
              [&](QWidget* d) {
                pictureDialog = true;
                auto* asShown = d->findChild<QRadioButton*>(QStringLiteral("asShown"));
                ASSERT_NE(asShown, nullptr);
                asShown->setChecked(true);
                // The save dialog comes next.
                WhenModal([](QWidget* f) { return qobject_cast<QFileDialog*>(f) != nullptr; },
                          [&](QWidget* f) {
                            saveDialog = true;
                            auto* files = qobject_cast<QFileDialog*>(f);
                            auto* name =
                                files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                            ASSERT_NE(name, nullptr);
                            name->setText(QString::fromStdString(picture));
                            static_cast<QDialog*>(files)->accept();  // as the Save button
                          });
                static_cast<QDialog*>(d)->accept();
              });
    save->trigger();
    EXPECT_TRUE(pictureDialog);
    EXPECT_TRUE(saveDialog);
    // Written in the background; the window goes on meanwhile.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(picture); }, 20000));
    QTest::qWait(100);

    const testing::DecodedPng png = testing::DecodePng(picture);
    ASSERT_TRUE(png.ok);
    ASSERT_EQ(png.width, surf.pixelWidth());
    ASSERT_EQ(png.height, surf.pixelHeight());
    long differing = 0;
    for (int y = 0; y < png.height; ++y) {
      for (int x = 0; x < png.width; ++x) {
        const uint8_t* px = &png.rgb[(static_cast<size_t>(y) * png.width + x) * 3];
        differing += platform::Picture::ToDisplay(RGB(px[0], px[1], px[2])) != surf.PixelAt(x, y);
      }
    }
    EXPECT_EQ(differing, 0) << "of " << png.width << " x " << png.height;
    // A whole one-cell frame of the current pattern: the file carries its recipe.
    const RecipeResult recipe = ReadRecipeFromPng(picture);
    ASSERT_TRUE(recipe.ok) << recipe.error;
    EXPECT_EQ(recipe.recipe.formula, w.db.settings.InxFn);
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tess
