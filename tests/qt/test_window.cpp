// The window through its Qt widgets: what the program sets on its controls shows, and
// what the user does reaches the program exactly once.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <memory>
#include <vector>

#include "platform/controls.h"
#include "platform/qt/qt_support.h"
#include "platform/qt/qt_window.h"

namespace tess::platform {
namespace {

struct WindowTest : ::testing::Test {
  WindowTest() {
    Menu& menu = frame.AddMenu("mnuRej", "Режим");
    nonStop = &menu.Add(std::make_unique<MenuItem>("mnuRejNS", "Слайд & NonStop", "F5"));
    menu.Add(MenuItem::Separator("mnuRejSep"));
    menu.Add(std::make_unique<MenuItem>("mnuRejHlp", "Справка"));

    header = &frame.Add(std::make_unique<Panel>("PicHeader"));
    header->Move(150, 300, 6000, 1500);
    header->SetBorder(Border::Single);
    label = &header->Add(std::make_unique<Label>("LblFns"));
    label->Move(60, 45, 1500, 270);
    label->SetCaption("Узор");
    for (int i = 0; i < 2; ++i) {
      Toggle& t = header->Add(std::make_unique<Toggle>("GP3DFns" + std::to_string(i)));
      t.Move(600 + 480 * i, 600, 375, 375);
      t.pictureUp = "count-up:У-1";
      t.pictureDown = "count-down:У-1";
      group.Add(t);
      toggles.push_back(&t);
    }
    button = &header->Add(std::make_unique<Button>("Cmd3DFile"));
    button->Move(1600, 600, 375, 375);
    button->SetCaption("File");
    list = &header->Add(std::make_unique<List>("CboList", false));
    list->Move(2100, 600, 2000, 300);
    field = &header->Add(std::make_unique<List>("CboFunction", true));
    field->Move(2100, 1000, 2000, 315);
    for (const char* name : {"Ковёр", "Ромбы", "Волны", "Звёзды"}) {
      list->AddItem(name);
      field->AddItem(name);
    }
    picture = &frame.Add(std::make_unique<Picture>("PicSurf"));
    picture->Move(0, 1800, 3000, 1500);
    picture->SetBackground(RGB(0, 128, 0));
    picture->Clear();
    line = &picture->Add(std::make_unique<Line>("LineH"));
    line->SetForeground(RGB(0, 0, 255));
    line->SetEnds(0, 50 * 15, 3000, 50 * 15);

    window = std::make_unique<QtWindow>(frame);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }

  QWidget* W(const Control& c) const { return window->WidgetOf(c); }
  QComboBox* Combo(const List& l) const { return static_cast<QComboBox*>(W(l)); }
  // The window as it stands on the screen, after the frames due by now were drawn.
  QImage Screen() const {
    return window->screen()
        ->grabWindow(window->winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  }
  QPoint OnScreen(const Control& c, QPoint local) const { return W(c)->mapTo(window.get(), local); }

  FrameWindow frame{"MDIForm1"};
  MenuItem* nonStop;
  Panel* header;
  Label* label;
  ToggleGroup group;
  std::vector<Toggle*> toggles;
  Button* button;
  List* list;
  List* field;
  Picture* picture;
  Line* line;
  std::unique_ptr<QtWindow> window;
};

TEST_F(WindowTest, ControlsStandWhereTheProgramPutsThemInPixels) {
  // Twips / 15, rounded; children of a bordered panel start inside its border.
  EXPECT_EQ(W(*header)->geometry(), QRect(10, 20, 400, 100));
  EXPECT_EQ(W(*label)->geometry(), QRect(1 + 4, 1 + 3, 100, 18));
  EXPECT_EQ(W(*picture)->geometry(), QRect(0, 120, 200, 100));

  label->Move(112, 22.4, 1507.6, 262);
  EXPECT_EQ(W(*label)->geometry(), QRect(1 + 7, 1 + 1, 101, 17));
  header->SetBorder(Border::None);
  EXPECT_EQ(W(*label)->geometry(), QRect(7, 1, 101, 17));

  label->autoSize = true;
  label->SetCaption("Узор с очень длинным названием");
  EXPECT_EQ(W(*label)->width(),
            W(*label)->fontMetrics().horizontalAdvance(QString::fromStdString(label->caption())));
}

TEST_F(WindowTest, VisibilityCaptionsAndRunTimeChildrenFollowTheProgram) {
  EXPECT_EQ(static_cast<QLabel*>(W(*label))->text(), QString("Узор"));
  label->SetCaption("Ромбы");
  EXPECT_EQ(static_cast<QLabel*>(W(*label))->text(), QString("Ромбы"));

  EXPECT_TRUE(W(*label)->isVisible());
  label->SetVisible(false);
  EXPECT_FALSE(W(*label)->isVisible());
  header->SetVisible(false);
  label->SetVisible(true);
  EXPECT_FALSE(W(*label)->isVisible());
  header->SetVisible(true);
  EXPECT_TRUE(W(*label)->isVisible());

  Label& added = header->Add(std::make_unique<Label>("LblSps"));
  added.Move(1500, 45, 750, 270);
  QPointer<QWidget> shown = W(added);
  ASSERT_TRUE(shown);
  EXPECT_TRUE(shown->isVisible());
  EXPECT_EQ(shown->geometry(), QRect(1 + 100, 1 + 3, 50, 18));
  header->Remove(added);
  EXPECT_FALSE(shown && shown->isVisible());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(shown);
}

TEST_F(WindowTest, ClientAreaIsReportedInTwipsOnEveryResize) {
  int resizes = 0;
  frame.onResize = [&] { ++resizes; };
  EXPECT_TRUE(window->isMaximized());
  QWidget* client = window->centralWidget();
  EXPECT_EQ(frame.clientWidth, client->width() * 15);
  EXPECT_EQ(frame.clientHeight, client->height() * 15);

  window->showNormal();
  window->resize(500, 400);
  QTest::qWait(0);
  EXPECT_GE(resizes, 1);
  EXPECT_EQ(frame.clientWidth, client->width() * 15);
  EXPECT_EQ(frame.clientHeight, client->height() * 15);
}

TEST_F(WindowTest, ListSelectionsReachTheProgramOnce) {
  std::vector<int> selected;
  list->onSelect = [&](int i) { selected.push_back(i); };

  // By the program: the handler runs once, from the core, and the widget only shows it.
  list->Select(2);
  EXPECT_EQ(selected, std::vector<int>{2});
  EXPECT_EQ(Combo(*list)->currentIndex(), 2);

  // By the user.
  QTest::keyClick(Combo(*list), Qt::Key_Down);
  EXPECT_EQ(selected, (std::vector<int>{2, 3}));
  EXPECT_EQ(list->selected(), 3);

  list->Clear();
  EXPECT_EQ(Combo(*list)->count(), 0);
  list->AddItem("Спирали");
  EXPECT_EQ(Combo(*list)->itemText(0), QString("Спирали"));
}

TEST_F(WindowTest, TextFieldKeepsTheProgramsTextAndHandsItTheKeys) {
  std::vector<int> keys, selected;
  field->onKeyDown = [&](int code) { keys.push_back(code); };
  field->onSelect = [&](int i) { selected.push_back(i); };
  field->Select(2);
  selected.clear();
  QComboBox* combo = Combo(*field);
  EXPECT_EQ(combo->lineEdit()->text(), QString("Волны"));

  // The user types the name of another entry and presses Enter: the program gets the
  // keys and the text, and the list does not jump to that entry by itself.
  QApplication::setActiveWindow(window.get());
  combo->setFocus();
  QWidget* typing = QApplication::focusWidget();
  ASSERT_TRUE(typing == combo || typing == combo->lineEdit());
  combo->lineEdit()->clear();
  field->SetText("");
  QTest::keyClicks(typing, "ab");
  EXPECT_EQ(field->text(), "ab");
  field->SetText("Ковёр");
  EXPECT_EQ(combo->lineEdit()->text(), QString("Ковёр"));
  QTest::keyClick(typing, Qt::Key_Return);
  EXPECT_EQ(keys, (std::vector<int>{65, 66, 13}));
  EXPECT_TRUE(selected.empty());
  EXPECT_EQ(field->selected(), 2);

  QTest::keyClicks(typing, "x");
  EXPECT_EQ(field->text(), "Ковёрx");
}

TEST_F(WindowTest, ToggleShowsTheStateTheProgramGivesIt) {
  std::vector<std::pair<int, bool>> changes;
  for (int i = 0; i < 2; ++i) {
    toggles[i]->onChange = [&changes, i](bool down) { changes.push_back({i, down}); };
  }
  QWidget* first = W(*toggles[0]);
  const QImage up = first->grab().toImage();

  QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_TRUE(toggles[0]->down());
  const QImage down = first->grab().toImage();
  EXPECT_NE(up, down);

  // The second button of the group goes down and the core releases the first.
  QTest::mouseClick(W(*toggles[1]), Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(changes, (std::vector<std::pair<int, bool>>{{0, true}, {0, false}, {1, true}}));
  EXPECT_EQ(first->grab().toImage(), up);

  // A program that keeps the button up wins over the click.
  toggles[0]->onChange = [&](bool d) {
    if (d) toggles[0]->SetDown(false);
  };
  QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_FALSE(toggles[0]->down());
  EXPECT_EQ(first->grab().toImage(), up);
  toggles[0]->onChange = nullptr;
  toggles[0]->SetDown(true);
  EXPECT_EQ(first->grab().toImage(), down);
}

TEST_F(WindowTest, MouseDownAndClickAreBothDelivered) {
  struct Press {
    MouseButton button;
    int modifiers;
    double x, y;
  };
  std::vector<Press> downs, moves;
  int clicks = 0;
  button->onMouseDown = [&](MouseButton b, int m, double x, double y) {
    downs.push_back({b, m, x, y});
  };
  button->onClick = [&] { ++clicks; };
  picture->onMouseMove = [&](MouseButton b, int m, double x, double y) {
    moves.push_back({b, m, x, y});
  };
  QWidget* b = W(*button);

  QTest::mouseClick(b, Qt::LeftButton, Qt::ShiftModifier, QPoint(5, 7));
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(downs[0].button, MouseButton::Left);
  EXPECT_EQ(downs[0].modifiers, kShift);
  EXPECT_EQ(downs[0].x, 75);
  EXPECT_EQ(downs[0].y, 105);
  EXPECT_EQ(clicks, 1);

  // Released off the button: no click. The right button never clicks.
  QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(40, 5));
  QTest::mouseClick(b, Qt::RightButton, Qt::ControlModifier | Qt::AltModifier, QPoint(5, 5));
  EXPECT_EQ(clicks, 1);
  ASSERT_EQ(downs.size(), 3u);
  EXPECT_EQ(downs[2].button, MouseButton::Right);
  EXPECT_EQ(downs[2].modifiers, kCtrl | kAlt);

  QTest::mouseMove(W(*picture), QPoint(30, 20));
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(moves.back().x, 450);
  EXPECT_EQ(moves.back().y, 300);
}

TEST_F(WindowTest, PaintedPixelsAndLinesReachTheScreen) {
  const QPoint red = OnScreen(*picture, QPoint(30, 20));
  const QPoint onLine = OnScreen(*picture, QPoint(100, 50));
  picture->SetPixel(30 * 15, 20 * 15, RGB(255, 0, 0));
  // No notification is sent for pixels: the display clock finds them.
  EXPECT_TRUE(QTest::qWaitFor([&] { return Screen().pixel(red) == qRgb(255, 0, 0); }));
  EXPECT_EQ(Screen().pixel(onLine), qRgb(0, 0, 255));
  EXPECT_EQ(Screen().pixel(OnScreen(*picture, QPoint(31, 20))), qRgb(0, 128, 0));

  line->SetVisible(false);
  EXPECT_TRUE(QTest::qWaitFor([&] { return Screen().pixel(onLine) == qRgb(0, 128, 0); }));

  // Lines made at run time are drawn too.
  Line& level = picture->Add(std::make_unique<Line>("LnLevel"));
  level.SetForeground(RGB(255, 255, 0));
  level.SetEnds(10 * 15, 80 * 15, 190 * 15, 80 * 15);
  const QPoint onLevel = OnScreen(*picture, QPoint(100, 80));
  EXPECT_TRUE(QTest::qWaitFor([&] { return Screen().pixel(onLevel) == qRgb(255, 255, 0); }));
  picture->Remove(level);
  EXPECT_TRUE(QTest::qWaitFor([&] { return Screen().pixel(onLevel) == qRgb(0, 128, 0); }));
}

TEST_F(WindowTest, MenuCheckMarksAndCaptionsFollowTheProgram) {
  QAction* action = window->ActionOf(*nonStop);
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->text(), QString("Слайд && NonStop"));
  EXPECT_EQ(action->shortcut(), QKeySequence(Qt::Key_F5));
  EXPECT_FALSE(action->isChecked());

  nonStop->SetChecked(true);
  EXPECT_TRUE(action->isChecked());
  nonStop->SetCaption("Слайд");
  EXPECT_EQ(action->text(), QString("Слайд"));

  // Choosing the item leaves the mark as the program sets it.
  int clicks = 0;
  nonStop->onClick = [&] { ++clicks; };
  action->trigger();
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(action->isChecked());
  nonStop->SetChecked(false);
  action->trigger();
  EXPECT_FALSE(action->isChecked());

  // Its key works from anywhere in the window.
  QApplication::setActiveWindow(window.get());
  QTest::keyClick(window.get(), Qt::Key_F5);
  EXPECT_EQ(clicks, 3);
}

TEST_F(WindowTest, ClosingOnlyAsksTheProgram) {
  for (const bool agree : {false, true}) {
    int asked = 0;
    frame.onCloseRequest = [&] {
      ++asked;
      return agree;
    };
    window->close();
    EXPECT_EQ(asked, 1);
    // Agreeing ends the program through the services, not by closing the window here.
    EXPECT_TRUE(window->isVisible()) << agree;
  }
}

TEST(QtFontsTest, OldWindowsFontsHaveInstalledStandInsWithCyrillic) {
  const struct {
    const char* family;
    const char* standIn;
  } cases[] = {{"MS Sans Serif", "Liberation Sans"},
               {"Arial", "Liberation Sans"},
               {"Arial Cyr", "Liberation Sans"},
               {"Courier New Cyr", "Liberation Mono"}};
  for (const auto& c : cases) {
    const QFont font = qt::ToQFont(Font{c.family, 7.5, false});
    EXPECT_EQ(QFontInfo(font).family(), QString(c.standIn)) << c.family;
    EXPECT_EQ(font.pointSizeF(), 7.5);
    EXPECT_TRUE(QFontMetrics(font).inFont(QChar(0x0416))) << c.family;  // Ж
  }
}

}  // namespace
}  // namespace tess::platform
