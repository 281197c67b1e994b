// The plain controls themselves: a picture area's drawing at and beyond its edges, and
// the properties that tell the toolkit's view about a change.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "platform/controls.h"

namespace tess::platform {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr Colour kRed = RGB(255, 0, 0);

// A 20 x 10 pixel picture on black.
struct PictureTest : ::testing::Test {
  PictureTest() {
    picture.SetBackground(RGB(0, 0, 0));
    picture.Move(0, 0, 20 * 15, 10 * 15);
  }
  int Painted() const {
    int n = 0;
    for (uint32_t p : picture.pixels()) n += p != Picture::ToDisplay(RGB(0, 0, 0));
    return n;
  }
  Picture picture{"PicGraph"};
};

TEST_F(PictureTest, PointsNotANumberOrFarOutsideHaveNoPixel) {
  picture.SetPixel(0, 0, kRed);
  EXPECT_EQ(picture.ReadPixel(0, 0), kRed);
  EXPECT_EQ(picture.ReadPixel(19 * 15 + 14.9, 9 * 15 + 14.9), 0);
  for (const double far : {kNaN, kInf, -kInf, 1e300, -1e300, 3e9, -3e9, 20 * 15.0, -0.5}) {
    EXPECT_EQ(picture.ReadPixel(far, 0), -1) << far;
    EXPECT_EQ(picture.ReadPixel(0, far), -1) << far;
  }
}

TEST_F(PictureTest, LinesToPointsNotANumberOrInfinitelyFarDrawNothing) {
  for (const double bad : {kNaN, kInf, -kInf}) {
    picture.MoveTo(5 * 15, 5 * 15);
    picture.LineTo(bad, 5 * 15, kRed);
    picture.LineTo(5 * 15, bad, kRed);
    // From such a point, too.
    picture.LineTo(10 * 15, 5 * 15, kRed);
    EXPECT_EQ(Painted(), 0) << bad;
  }
}

TEST_F(PictureTest, LinesToFarPointsAreDrawnUpToTheEdge) {
  // Along row 5, from column 5 towards a point far to the right: columns 5 to 19, nothing
  // else, and without walking all the way there.
  picture.MoveTo(5 * 15, 5 * 15);
  picture.LineTo(1e12, 5 * 15, kRed);
  EXPECT_EQ(Painted(), 15);
  EXPECT_EQ(picture.ReadPixel(5 * 15, 5 * 15), kRed);
  EXPECT_EQ(picture.ReadPixel(19 * 15, 5 * 15), kRed);

  // From far above the left edge down to a point inside; the end point itself is left
  // out, as for every line.
  picture.Clear();
  picture.MoveTo(0, -1e15);
  picture.LineTo(0, 4 * 15, kRed);
  EXPECT_EQ(Painted(), 4);
  EXPECT_EQ(picture.ReadPixel(0, 0), kRed);
  EXPECT_EQ(picture.ReadPixel(0, 4 * 15), 0);

  // Entirely outside, however long.
  picture.Clear();
  picture.MoveTo(-1e15, -1e15);
  picture.LineTo(1e15, -1e14, kRed);
  EXPECT_EQ(Painted(), 0);

  // Across the picture from beyond the double's precision: at most roughly the diagonal,
  // and no conversion out of range on the way.
  picture.MoveTo(-1e300, -1e300);
  picture.LineTo(1e300, 1e300, kRed);
  EXPECT_LE(Painted(), 21);
}

TEST_F(PictureTest, ShrunkPictureRejectsPixelsOutsideItsNewSize) {
  picture.SetPixel(15 * 15, 8 * 15, kRed);
  picture.SetPixel(2 * 15, 2 * 15, kRed);
  picture.Move(0, 0, 10 * 15, 5 * 15);
  ASSERT_EQ(picture.pixelWidth(), 10);
  ASSERT_EQ(picture.pixelHeight(), 5);
  EXPECT_EQ(picture.pixels().size(), 50u);
  EXPECT_EQ(picture.ReadPixel(2 * 15, 2 * 15), kRed);  // what was inside stays

  picture.SetPixel(15 * 15, 2 * 15, kRed);
  picture.SetPixel(2 * 15, 8 * 15, kRed);
  picture.SetPixel(10 * 15, 4 * 15, kRed);
  EXPECT_EQ(Painted(), 1);
  EXPECT_EQ(picture.ReadPixel(15 * 15, 2 * 15), -1);
  picture.MoveTo(0, 4 * 15);
  picture.LineTo(30 * 15, 4 * 15, kRed);
  EXPECT_EQ(Painted(), 11);
  EXPECT_EQ(picture.pixels().size(), 50u);
}

// A column writer between two of its pixels: the picture shrinks past its column, then
// grows again with rows of another length.
TEST_F(PictureTest, AColumnWriterFollowsThePictureThroughChangesOfSize) {
  Picture::ColumnWriter column(picture, 3 * 15 + 7);
  column.Set(2 * 15, kRed);
  column.Set(-1, kRed);       // above the picture
  column.Set(10 * 15, kRed);  // below it
  EXPECT_EQ(Painted(), 1);
  EXPECT_EQ(picture.ReadPixel(3 * 15, 2 * 15), kRed);
  picture.Move(0, 0, 3 * 15, 10 * 15);
  column.Set(4 * 15, kRed);
  EXPECT_EQ(Painted(), 0);
  picture.Move(0, 0, 30 * 15, 12 * 15);
  column.Set(11 * 15 + 14, kRed);
  EXPECT_EQ(Painted(), 1);
  EXPECT_EQ(picture.ReadPixel(3 * 15, 11 * 15), kRed);
}

// The screen takes the changes while columns are being written, one sweep inside another:
// what the writers set afterwards is in the next changes taken.
TEST_F(PictureTest, ChangesTakenWhileColumnsAreWrittenLeaveThemMarked) {
  picture.TakeDirty();
  Picture::ColumnWriter outer(picture, 5 * 15);
  {
    Picture::ColumnWriter inner(picture, 12 * 15);
    for (int y = 0; y < 3; ++y) {
      inner.Set(y * 15, kRed);
      outer.Set(y * 15, kRed);
      const Picture::Dirty d = picture.TakeDirty();
      EXPECT_EQ(d.x1, 5) << y;
      EXPECT_EQ(d.x2, 12) << y;
    }
  }
  picture.TakeDirty();
  const Picture::Dirty d = picture.TakeDirty();
  EXPECT_EQ(d.x1, 5);
  EXPECT_EQ(d.x2, 5);
  picture.SetPixelAt(7, 1, kRed);  // other writers mark their own pixels
  EXPECT_EQ(picture.TakeDirty().x2, 7);
}

struct CountingView : ControlView {
  void Changed() override { ++changes; }
  int changes = 0;
};

// Each property notifies its view once when it changes and not when set to what it holds.
TEST(ControlPropertiesTest, ChangesAreToldToTheViewOnce) {
  Label label("LblZmax");
  Toggle toggle("GP3DFns(1)");
  Line line("LnProgress");
  FrameWindow frame("MDIForm1");
  Button button("Cmd3DSave");
  const struct {
    const char* property;
    Control* control;
    std::function<void()> set;
  } cases[] = {
      {"autoSize", &label, [&] { label.SetAutoSize(true); }},
      {"wordWrap", &label, [&] { label.SetWordWrap(true); }},
      {"pictureUp", &toggle, [&] { toggle.SetPictureUp("count-up:У-1"); }},
      {"pictureDown", &toggle, [&] { toggle.SetPictureDown("count-down:У-1"); }},
      {"penWidth", &line, [&] { line.SetPenWidth(5); }},
      {"clientWidth", &frame, [&] { frame.SetClientWidth(12000); }},
      {"clientHeight", &frame, [&] { frame.SetClientHeight(9000); }},
      {"accessibleName", &button, [&] { button.SetAccessibleName(" Записать изменений в БД "); }},
  };
  for (const auto& c : cases) {
    CountingView view;
    c.control->SetView(&view);
    c.set();
    c.set();
    EXPECT_EQ(view.changes, 1) << c.property;
    c.control->SetView(nullptr);
  }
  EXPECT_TRUE(label.autoSize());
  EXPECT_TRUE(label.wordWrap());
  EXPECT_EQ(toggle.pictureUp(), "count-up:У-1");
  EXPECT_EQ(toggle.pictureDown(), "count-down:У-1");
  EXPECT_EQ(line.penWidth(), 5);
  EXPECT_EQ(frame.clientWidth(), 12000);
  EXPECT_EQ(frame.clientHeight(), 9000);
  EXPECT_EQ(button.accessibleName(), " Записать изменений в БД ");
}

// A list keeps its entries in order, the same text as often as it comes, and a clearing
// starts it anew; the selection's text is the entry's.
TEST(ListTest, EntriesInOrderThroughRepeatsAndClearings) {
  List log("CboList", false);
  const std::vector<std::string> texts = {"Ab... Сирень", "Ковёр... Осень", "Ab... Сирень", ""};
  for (int round = 0; round < 3; ++round) {
    for (const std::string& t : texts) log.AddItem(t);
  }
  ASSERT_EQ(log.items().size(), 12u);
  for (size_t i = 0; i < log.items().size(); ++i) EXPECT_EQ(log.items()[i], texts[i % 4]) << i;
  EXPECT_EQ(log.items().back(), "");
  // A listing that logs every cell of a long slide show keeps each of its lines once.
  for (int k = 0; k < 100000; ++k) log.AddItem(texts[k % 4]);
  EXPECT_EQ(log.items().size(), 100012u);
  EXPECT_EQ(log.items().distinct(), 3u);
  ASSERT_TRUE(log.Select(5));
  EXPECT_EQ(log.text(), "Ковёр... Осень");
  const uint64_t clearings = log.clearings();
  log.Clear();
  EXPECT_TRUE(log.items().empty());
  EXPECT_EQ(log.clearings(), clearings + 1);
  EXPECT_FALSE(log.Select(0));
  log.AddItem("Ковёр... Осень");
  log.AddItem("Волны");
  ASSERT_EQ(log.items().size(), 2u);
  EXPECT_EQ(log.items()[0], "Ковёр... Осень");
  EXPECT_EQ(log.items()[1], "Волны");
}

}  // namespace
}  // namespace tess::platform
