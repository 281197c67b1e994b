// The dialog of "Файлы для печати…": centimetres at a resolution, knots for a loom's BMP, the
// yarn table refused while a yarn has no colour, the library matched, and the choice read
// back.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include "platform/qt/print_files_dialog.h"

namespace tess::platform {
namespace {

using qt::PrintFilesDialog;

// The starting state the tests share. Its size, folder and stem must already be acceptable, since
// the first test expects OK to be enabled before anything is touched.
PrintFilesRequest Request() {
  PrintFilesRequest r;
  r.title = "Файлы для печати";
  r.maxSide = 20000;
  // A limit apart from maxSide: a square of 20000 x 20000 is 400 000 000 points, more than the 268
  // 435 456 allowed here, though each side alone would pass.
  r.maxPoints = int64_t{1} << 28;
  r.initial.width = 640;
  r.initial.height = 480;
  r.initial.dpi = 150;
  r.initial.folder = "/tmp";
  r.initial.stem = "Узор";
  for (int s = 0; s < 16; ++s) {
    r.palette[s] = RGB(16 * s, 255 - 16 * s, 99);
    // Yarns are stored from 0, so each of the 16 colours starts with a yarn of its own.
    r.initial.yarns[s] = s;
  }
  return r;
}

TEST(PrintFilesDialog, CentimetresAtAResolutionAndKnotsForALoom) {
  PrintFilesDialog d(Request());
  EXPECT_EQ(d.Choice().width, 640);
  EXPECT_TRUE(d.okButton()->isEnabled()) << d.summary()->text().toStdString();
  d.units()->setCurrentIndex(1);  // the size stays, shown in centimetres
  EXPECT_NEAR(d.widthBox()->value(), 640 / 150.0 * 2.54, 0.01);
  d.widthBox()->setValue(32);
  d.heightBox()->setValue(32);
  PrintFilesChoice c = d.Choice();
  // 32 / 2.54 * 150 = 1889.76, rounded to 1890.
  EXPECT_EQ(c.width, 1890);  // 32 cm at 150 dpi
  EXPECT_EQ(c.height, 1890);

  // The unit is still centimetres, so the 32 x 32 cm must outlast the change of kind; only the
  // density that turns them into a count becomes knots.
  d.pictureBox()->setCurrentIndex(static_cast<int>(PrintFileKind::Bmp));
  d.knotsBox()->setValue(12.5);
  c = d.Choice();
  EXPECT_EQ(c.picture, PrintFileKind::Bmp);
  EXPECT_EQ(c.width, 400);  // 32 cm at 12.5 knots a centimetre
  EXPECT_DOUBLE_EQ(c.knotsPerCm, 12.5);
  EXPECT_EQ(d.units()->itemText(0).toStdString(), "узлы");
  EXPECT_TRUE(d.summary()->text().contains(QStringLiteral("400 × 400 узлов")))
      << d.summary()->text().toStdString();

  // Still in centimetres: at 12.5 knots each, maxSide is passed at 1600 cm. The box has to accept
  // more than that, as the refusal is looked for in OK.
  d.widthBox()->setValue(100000);  // too many knots
  EXPECT_FALSE(d.okButton()->isEnabled());
}

TEST(PrintFilesDialog, TheYarnTableNeedsEveryYarnAndTheLibraryIsMatched) {
  PrintFilesRequest r = Request();
  // Declared before the dialog, because the callback writes to it by reference.
  std::string asked;
  r.match = [&](const std::string& path) {
    asked = path;
    return std::string("Цвет 0 #000000 → «Уголь»");
  };
  PrintFilesDialog d(r);
  d.coloursBox()->setValue(3);
  d.byTableButton()->setChecked(true);
  // The yarn boxes end at the cap.
  for (int s = 0; s < 16; ++s) EXPECT_LE(d.yarnBox(s)->value(), 3);
  // Gives 1, 2, 1, 2 and so on, all within the cap, which leaves yarn 3 without a colour.
  for (int s = 0; s < 16; ++s) d.yarnBox(s)->setValue(s % 2 + 1);
  EXPECT_FALSE(d.okButton()->isEnabled());
  EXPECT_TRUE(d.summary()->text().contains(QStringLiteral("Пряже 3")));
  d.yarnBox(15)->setValue(3);
  EXPECT_TRUE(d.okButton()->isEnabled()) << d.summary()->text().toStdString();
  const PrintFilesChoice c = d.Choice();
  EXPECT_TRUE(c.byTable);
  // The boxes count yarns from 1 and the choice from 0: 3 in the box is 2 here, and box 1, set to
  // 1 % 2 + 1 = 2, is read back as 1.
  EXPECT_EQ(c.yarns[15], 2);
  EXPECT_EQ(c.yarns[1], 1);

  d.libraryEdit()->setText(QStringLiteral("/tmp/пряжа.csv"));
  d.matchButton()->click();
  EXPECT_EQ(asked, "/tmp/пряжа.csv");
  EXPECT_TRUE(d.matchText()->toPlainText().contains(QStringLiteral("Уголь")));
  EXPECT_EQ(d.Choice().library, "/tmp/пряжа.csv");

  d.pictureBox()->setCurrentIndex(static_cast<int>(PrintFileKind::None));
  EXPECT_FALSE(d.okButton()->isEnabled());  // nothing to write
  // Separations alone are enough to write, even with no picture.
  d.separationsBox()->setCurrentIndex(static_cast<int>(SeparationKind::Tiff));
  EXPECT_TRUE(d.okButton()->isEnabled());
  d.folderEdit()->clear();
  EXPECT_FALSE(d.okButton()->isEnabled());
}

TEST(PrintFilesDialog, ARepeatsKindIsChosenAndItsTileSaid) {
  PrintFilesRequest r = Request();
  std::vector<PrintFilesChoice> asked;
  r.repeatNote = [&](const PrintFilesChoice& c) {
    asked.push_back(c);
    return std::string("Раппорт «со сдвигом по вертикали на половину»: 1890 × 1890 точек");
  };
  PrintFilesDialog d(r);
  EXPECT_FALSE(d.Choice().tiled);
  // The dialog is never shown in this test, so isVisible() would be false whatever the note's
  // state; isVisibleTo tells whether it would appear along with the dialog.
  EXPECT_FALSE(d.repeatNote()->isVisibleTo(&d));
  d.units()->setCurrentIndex(1);
  d.widthBox()->setValue(32);
  d.heightBox()->setValue(32);
  // Entry 0 means no repeat, so each kind stands one place after its enum value.
  d.repeatBox()->setCurrentIndex(static_cast<int>(RepeatKind::HalfDrop) + 1);
  const PrintFilesChoice c = d.Choice();
  EXPECT_TRUE(c.tiled);
  EXPECT_EQ(c.repeat, RepeatKind::HalfDrop);
  // Asked once the size has stopped changing, with the tile asked for.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !asked.empty(); }, 2000));
  // Time for a surplus request to arrive; without it the count of one could pass too early.
  QTest::qWait(300);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].width, 1890);
  EXPECT_TRUE(d.repeatNote()->isVisibleTo(&d));
  EXPECT_TRUE(d.repeatNote()->text().contains(QStringLiteral("1890 × 1890")));
  // Every kind of the picture dialog, after "нет".
  EXPECT_EQ(d.repeatBox()->count(), static_cast<int>(RepeatKind::P6m) + 2);
  d.repeatBox()->setCurrentIndex(0);
  EXPECT_FALSE(d.Choice().tiled);
}

}  // namespace
}  // namespace tess::platform
