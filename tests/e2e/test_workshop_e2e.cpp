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
#include <filesystem>

#include "image/recipe.h"
#include "tests/e2e/program.h"
#include "tests/image/decoded_png.h"
#include "tests/support/problem_text.h"
#include "ui/main_window.h"

namespace tess {
namespace {

namespace fs = std::filesystem;
using e2e::WhenDialogOpens;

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
  e2e::Program p("tess-e2e-workshop", true, QSize(1000, 700));
  ASSERT_TRUE(p.started);
  auto& w = *p.logic;
  platform::QtWindow& window = *p.window;
  const std::string picture = (p.dir / "как на экране.png").string();

  // One Stop-Card frame, painted inside the click.
  window.ActionOf(*w.c.mnuRejSC)->trigger();
  QTest::mouseClick(window.WidgetOf(*w.c.GP3DFns[1]), Qt::LeftButton);
  const platform::Picture& surf = *w.c.PicSurf;
  ASSERT_GT(surf.pixelWidth(), 100);

  QAction* save = WorkshopAction(window, QString::fromUtf8("Сохранить картинку"));
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(save->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
  bool pictureDialog = false, saveDialog = false;
  WhenDialogOpens(
      [&](QWidget* d) {
        pictureDialog = true;
        auto* asShown = d->findChild<QRadioButton*>(QStringLiteral("asShown"));
        ASSERT_NE(asShown, nullptr);
        asShown->setChecked(true);
        // The save dialog comes next.
        WhenDialogOpens(
            [&](QWidget* f) {
              saveDialog = true;
              auto* files = qobject_cast<QFileDialog*>(f);
              auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
              ASSERT_NE(name, nullptr);
              name->setText(QString::fromStdString(picture));
              static_cast<QDialog*>(files)->accept();  // as the Save button
            },
            [](QWidget* f) { return qobject_cast<QFileDialog*>(f) != nullptr; });
        static_cast<QDialog*>(d)->accept();
      },
      [](QWidget* d) { return d->objectName() == QStringLiteral("PictureDialog"); });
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
  EXPECT_EQ(e2e::PixelsUnlikeThePictureArea(png.rgb, png.width, png.height, surf), 0)
      << "of " << png.width << " x " << png.height;
  // A whole one-cell frame of the current pattern: the file carries its recipe.
  const RecipeResult recipe = ReadRecipeFromPng(picture);
  ASSERT_TRUE(recipe.ok()) << testing::TextOf(recipe.problem);
  EXPECT_EQ(recipe.recipe.formula, w.db.settings.InxFn);
}

}  // namespace
}  // namespace tess
