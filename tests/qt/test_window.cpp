// The window through its Qt widgets: what the program sets on its controls shows, and
// what the user does reaches the program exactly once.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <memory>
#include <tuple>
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
    // A key a text field claims for itself, bound to a menu item.
    copy = &menu.Add(std::make_unique<MenuItem>("mnuWorkCopy", "Копировать", "Ctrl+C"));

    header = &frame.Add(std::make_unique<Panel>("PicHeader"));
    header->Move(150, 300, 6000, 1500);
    header->SetBorder(Border::Single);
    label = &header->Add(std::make_unique<Label>("LblFns"));
    label->Move(60, 45, 1500, 270);
    label->SetCaption("Узор");
    for (int i = 0; i < 2; ++i) {
      Toggle& t = header->Add(std::make_unique<Toggle>("GP3DFns" + std::to_string(i)));
      t.Move(600 + 480 * i, 600, 375, 375);
      t.SetPictureUp("count-up:У-1");
      t.SetPictureDown("count-down:У-1");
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
  MenuItem* copy;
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
}

// One past the rightmost column of `image` that holds any ink.
int InkRight(const QImage& image, QRgb background) {
  for (int x = image.width() - 1; x >= 0; --x) {
    for (int y = 0; y < image.height(); ++y) {
      if (image.pixel(x, y) != background) return x + 1;
    }
  }
  return 0;
}

// The label shows every column of its text that the same text has when drawn with room
// to spare, and is not much wider than that.
void ExpectShowsItsWholeText(QWidget* w, int inset) {
  const auto* shown = static_cast<QLabel*>(w);
  const QString text = shown->text();
  QImage free(w->width() + 200, w->height(), QImage::Format_RGB32);
  free.fill(Qt::white);
  {
    QPainter p(&free);
    p.setFont(shown->font());
    p.setPen(Qt::black);
    p.drawText(QRect(0, 0, free.width(), free.height()), Qt::AlignLeft | Qt::AlignTop, text);
  }
  QImage inside = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // Inside the border, which is drawn in the text's colour.
  inside = inside.copy(inset, inset, inside.width() - 2 * inset, inside.height() - 2 * inset);
  const int ink = InkRight(free, qRgb(255, 255, 255));
  EXPECT_EQ(InkRight(inside, qRgb(255, 255, 255)), ink) << text.toStdString();
  EXPECT_LE(w->width(), ink + 2 * inset + 3) << text.toStdString();
}

TEST_F(WindowTest, SelfSizingLabelTakesTheWidthOfItsText) {
  // Made the way the graph's value labels are: the width is never set by the program.
  Label& value = header->Add(std::make_unique<Label>("LblZmax"));
  value.SetBackground(RGB(255, 255, 255));
  value.Move(660, 0, 0, 195);
  value.SetAutoSize(true);
  for (const char* text : {"10.0", "0.0", "1234567.9", "Узор с очень длинным названием"}) {
    value.SetCaption(text);
    ExpectShowsItsWholeText(W(value), 0);
  }

  // Switched on after the text was set, with a border, and in another font.
  label->SetBackground(RGB(255, 255, 255));
  label->SetBorder(Border::Single);
  label->SetCaption("100.0");
  label->SetAutoSize(true);
  ExpectShowsItsWholeText(W(*label), 1);
  label->SetFont(Font{"Arial", 12, true});
  ExpectShowsItsWholeText(W(*label), 1);

  label->SetAutoSize(false);
  EXPECT_EQ(W(*label)->width(), 100);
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
  EXPECT_EQ(frame.clientWidth(), client->width() * 15);
  EXPECT_EQ(frame.clientHeight(), client->height() * 15);

  window->showNormal();
  window->resize(500, 400);
  QTest::qWait(0);
  EXPECT_GE(resizes, 1);
  EXPECT_EQ(frame.clientWidth(), client->width() * 15);
  EXPECT_EQ(frame.clientHeight(), client->height() * 15);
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

// Types `text` into `w` key by key, each as the keyboard reports it: the key of the
// capital letter, and the letter itself as text.
void Type(QWidget* w, const QString& text) {
  for (const QChar ch : text) {
    QTest::sendKeyEvent(QTest::Click, w, static_cast<Qt::Key>(ch.toUpper().unicode()), QString(ch),
                        ch.isUpper() ? Qt::ShiftModifier : Qt::NoModifier);
  }
}

TEST_F(WindowTest, EveryKeyInTheFieldReachesTheProgramBeforeItEditsTheField) {
  std::vector<int> keys;
  std::vector<std::string> textAtKey;
  int selections = 0;
  field->onKeyDown = [&](int code) {
    // Shift and Ctrl on their own are reported too, as the keyboard sends them.
    if (code == 16 || code == 17) return;
    keys.push_back(code);
    textAtKey.push_back(field->text());
  };
  field->onSelect = [&](int) { ++selections; };
  field->Select(2);
  selections = 0;
  QApplication::setActiveWindow(window.get());
  Combo(*field)->setFocus();
  QWidget* typing = QApplication::focusWidget();
  ASSERT_NE(typing, nullptr);

  Type(typing, "Аб");
  QTest::keyClick(typing, Qt::Key_Return);
  EXPECT_EQ(keys, (std::vector<int>{70, 188, 13}));  // А and б lie on the keys of F and ","
  EXPECT_EQ(textAtKey, (std::vector<std::string>{"Волны", "ВолныА", "ВолныАб"}));
  EXPECT_EQ(field->text(), "ВолныАб");
  EXPECT_EQ(Combo(*field)->count(), 4);  // Enter adds no entry
  EXPECT_EQ(Combo(*field)->lineEdit()->text(), QString("ВолныАб"));

  // A name typed in full selects nothing, neither by Enter nor when the field is left.
  keys.clear();
  QTest::keyClick(typing, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(typing, Qt::Key_Delete);
  Type(typing, "Ромбы");
  QTest::keyClick(typing, Qt::Key_Return);
  Combo(*list)->setFocus();
  EXPECT_EQ(field->text(), "Ромбы");
  EXPECT_EQ(field->selected(), 2);
  EXPECT_EQ(Combo(*field)->currentIndex(), 2);
  EXPECT_EQ(selections, 0);
  EXPECT_EQ(keys, (std::vector<int>{65, 46, 72, 74, 86, 188, 83, 13}));
}

TEST_F(WindowTest, ListsDropDownAsWideAsTheirLongestLine) {
  QComboBox* combo = Combo(*list);
  combo->showPopup();
  QWidget* popup = combo->view()->window();
  ASSERT_TRUE(popup->isVisible());
  EXPECT_GE(popup->width(), combo->width());
  combo->hidePopup();

  list->AddItem("  12  Ковёр с очень длинным названием узора      Весенняя палитра");
  combo->showPopup();
  const QModelIndex longest = combo->model()->index(combo->count() - 1, 0);
  EXPECT_GE(combo->view()->viewport()->width(), combo->view()->sizeHintForIndex(longest).width());
  EXPECT_GT(popup->width(), combo->width());
  combo->hidePopup();

  // Wider than the screen: as wide as the screen, and on it.
  list->AddItem(std::string(400, 'W'));
  combo->showPopup();
  const QRect room = combo->screen()->availableGeometry();
  EXPECT_EQ(popup->width(), room.width());
  EXPECT_TRUE(room.contains(popup->geometry()));
  combo->hidePopup();
}

// The listing of painted cells never loses a line: the list shows every entry from the
// list itself, through a clearing and after many thousands of lines.
TEST_F(WindowTest, AListShowsEveryEntryAndStartsAnewAfterAClearing) {
  QComboBox* combo = Combo(*list);
  ASSERT_EQ(combo->count(), 4);
  EXPECT_EQ(combo->itemText(1), QString::fromUtf8("Ромбы"));
  list->Clear();
  EXPECT_EQ(combo->count(), 0);
  for (int k = 0; k < 50000; ++k) {
    list->AddItem("Uzor = Узор " + std::to_string(k % 7) + "...   Pal = Палитра " +
                  std::to_string(k % 3));
  }
  list->Select(49999);
  ASSERT_EQ(combo->count(), 50000);
  EXPECT_EQ(combo->currentIndex(), 49999);
  EXPECT_EQ(combo->itemText(49999), QString::fromUtf8("Uzor = Узор 5...   Pal = Палитра 1"));
  EXPECT_EQ(combo->currentText(), combo->itemText(49999));
  EXPECT_EQ(combo->itemText(10), QString::fromUtf8("Uzor = Узор 3...   Pal = Палитра 1"));
  combo->showPopup();
  EXPECT_TRUE(combo->view()->window()->isVisible());
  combo->hidePopup();
  // Filled anew with other lines, it shows those.
  list->Clear();
  list->AddItem("Ковёр");
  ASSERT_EQ(combo->count(), 1);
  EXPECT_EQ(combo->itemText(0), QString::fromUtf8("Ковёр"));
}

TEST_F(WindowTest, ScreenReadersLearnWhatEachControlIs) {
  toggles[0]->SetAccessibleName(" Один Узор на экран ");
  const struct {
    const Control* control;
    QAccessible::Role role;
    QString name;
  } cases[] = {
      {button, QAccessible::PushButton, "File"},
      {toggles[0], QAccessible::PushButton, " Один Узор на экран "},
      {label, QAccessible::StaticText, "Узор"},
      {list, QAccessible::ComboBox, {}},
      {field, QAccessible::ComboBox, {}},
      {picture, QAccessible::Graphic, {}},
      {header, QAccessible::Pane, {}},
      {&frame, QAccessible::Client, {}},
  };
  for (const auto& c : cases) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(W(*c.control));
    ASSERT_NE(a, nullptr) << c.control->name();
    EXPECT_EQ(a->role(), c.role) << c.control->name();
    EXPECT_EQ(a->text(QAccessible::Description), QString::fromStdString(c.control->name()));
    // A list is named after what it shows (on this desktop, by its value).
    if (!c.name.isEmpty()) {
      EXPECT_EQ(a->text(QAccessible::Name), c.name) << c.control->name();
    }
  }

  // The name follows the caption, and the toggle's state follows the program.
  QAccessibleInterface* file = QAccessible::queryAccessibleInterface(W(*button));
  button->SetCaption("Файл");
  EXPECT_EQ(file->text(QAccessible::Name), QString("Файл"));
  QAccessibleInterface* first = QAccessible::queryAccessibleInterface(W(*toggles[0]));
  EXPECT_TRUE(first->state().checkable);
  EXPECT_FALSE(first->state().checked);
  toggles[0]->SetDown(true);
  EXPECT_TRUE(first->state().checked);

  // Pressing through the screen reader is a click: the group's rules hold.
  QAccessibleInterface* second = QAccessible::queryAccessibleInterface(W(*toggles[1]));
  ASSERT_NE(second->actionInterface(), nullptr);
  second->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  EXPECT_TRUE(toggles[1]->down());
  EXPECT_FALSE(first->state().checked);
  int clicks = 0;
  button->onClick = [&] { ++clicks; };
  file->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(clicks, 1);
}

TEST_F(WindowTest, PropertiesChangedLaterReachTheScreen) {
  const QRect shown(OnScreen(*toggles[0], QPoint(0, 0)), W(*toggles[0])->size());
  const QImage face = Screen().copy(shown);
  toggles[0]->SetPictureUp("die");
  EXPECT_TRUE(QTest::qWaitFor([&] { return Screen().copy(shown) != face; }));

  label->SetWordWrap(true);
  EXPECT_TRUE(static_cast<QLabel*>(W(*label))->wordWrap());

  // A thicker line, also by a single pixel, is drawn anew: two pixels thick it covers the
  // row above its own, three thick the row below as well.
  const QPoint above = OnScreen(*picture, QPoint(100, 49));
  const QPoint below = OnScreen(*picture, QPoint(100, 51));
  line->SetPenWidth(2);
  EXPECT_TRUE(QTest::qWaitFor([&] { return Screen().pixel(above) == qRgb(0, 0, 255); }));
  EXPECT_EQ(Screen().pixel(below), qRgb(0, 128, 0));
  line->SetPenWidth(3);
  EXPECT_TRUE(QTest::qWaitFor([&] { return Screen().pixel(below) == qRgb(0, 0, 255); }));
}

TEST_F(WindowTest, ToggleShowsTheStateTheProgramGivesIt) {
  std::vector<std::pair<int, bool>> changes;
  for (int i = 0; i < 2; ++i) {
    toggles[i]->onChange = [&changes, i](bool down) { changes.push_back({i, down}); };
  }
  QWidget* first = W(*toggles[0]);
  // The faces, without the focus frame a click leaves on the button.
  const auto face = [&] {
    W(*list)->setFocus();
    return first->grab().toImage();
  };
  const QImage up = face();

  QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_TRUE(toggles[0]->down());
  const QImage down = face();
  EXPECT_NE(up, down);

  // The second button of the group goes down and the core releases the first.
  QTest::mouseClick(W(*toggles[1]), Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(changes, (std::vector<std::pair<int, bool>>{{0, true}, {0, false}, {1, true}}));
  EXPECT_EQ(face(), up);

  // A program that keeps the button up wins over the click.
  toggles[0]->onChange = [&](bool d) {
    if (d) toggles[0]->SetDown(false);
  };
  QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_FALSE(toggles[0]->down());
  EXPECT_EQ(face(), up);
  toggles[0]->onChange = nullptr;
  toggles[0]->SetDown(true);
  EXPECT_EQ(face(), down);
}

// Tab from the focus widget; the widget that has the focus then.
QWidget* Tab(bool back = false) {
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
  return QApplication::focusWidget();
}

TEST_F(WindowTest, TabReachesEveryControlInSightAndSpaceOrEnterPressesIt) {
  picture->SetTabStop(true);
  Button& hidden = header->Add(std::make_unique<Button>("CmdHidden"));
  hidden.Move(4200, 600, 375, 375);
  hidden.SetVisible(false);
  // Beyond its panel's right edge, as the panels of database work are in demo viewing.
  Button& away = header->Add(std::make_unique<Button>("CmdAway"));
  away.Move(7000, 600, 375, 375);
  QApplication::setActiveWindow(window.get());
  W(*toggles[0])->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), W(*toggles[0]));

  const std::vector<QWidget*> order = {W(*toggles[1]), W(*button), W(*list), W(*field),
                                       W(*picture),    W(*toggles[0])};
  for (QWidget* expected : order) EXPECT_EQ(Tab(), expected) << expected->objectName().toStdString();
  EXPECT_EQ(Tab(true), W(*picture));
  EXPECT_EQ(Tab(), W(*toggles[0]));

  // Space and Enter press each kind as a plain left click does: a toggle changes, a button
  // gets its mouse-down (in its middle, no keys held) and its click, a picture its
  // mouse-down at the keyboard's point, which the arrow keys move.
  QTest::keyClick(W(*toggles[0]), Qt::Key_Space);
  EXPECT_TRUE(toggles[0]->down());
  QTest::keyClick(W(*toggles[0]), Qt::Key_Return);
  EXPECT_FALSE(toggles[0]->down());
  std::vector<std::tuple<MouseButton, int, double, double>> downs;
  int clicks = 0;
  button->onMouseDown = [&](MouseButton b, int m, double x, double y) { downs.push_back({b, m, x, y}); };
  button->onClick = [&] { ++clicks; };
  QTest::keyClick(W(*button), Qt::Key_Space);
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(downs[0], std::make_tuple(MouseButton::Left, 0, 187.5, 187.5));
  EXPECT_EQ(clicks, 1);
  // A key held down is one press.
  QTest::keyPress(W(*button), Qt::Key_Space);
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", true);
  QApplication::sendEvent(W(*button), &repeat);
  QTest::keyRelease(W(*button), Qt::Key_Space);
  EXPECT_EQ(clicks, 2);

  std::vector<std::pair<double, double>> points;
  picture->onMouseDown = [&](MouseButton b, int m, double x, double y) {
    EXPECT_EQ(b, MouseButton::Left);
    EXPECT_EQ(m, 0);
    points.push_back({x, y});
  };
  QTest::keyClick(W(*picture), Qt::Key_Space);
  QTest::keyClick(W(*picture), Qt::Key_Left);
  QTest::keyClick(W(*picture), Qt::Key_Down, Qt::ShiftModifier);
  QTest::keyClick(W(*picture), Qt::Key_Enter);
  // The picture is 200 x 100 pixels; its middle is pixel (100, 50).
  EXPECT_EQ(points, (std::vector<std::pair<double, double>>{{1500, 750}, {1485, 900}}));
}

TEST_F(WindowTest, TheFocusLeavesAControlThatGoesOutOfSight) {
  frame.focusHome = picture;
  QApplication::setActiveWindow(window.get());
  W(*field)->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), W(*field));
  // Moved beyond its panel's edge: the focus goes where it rests.
  field->SetLeft(9000);
  QApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), W(*picture));
  // Where that cannot be seen either, to the window.
  W(*button)->setFocus();
  header->SetVisible(false);
  picture->SetVisible(false);
  QApplication::processEvents();
  QWidget* f = QApplication::focusWidget();
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->isVisible());
  EXPECT_FALSE(f == W(*button) || f == W(*picture));
}

TEST_F(WindowTest, MenuKeysWorkFromATextFieldAndTheirModifierIsNoKeyOfIt) {
  int copies = 0;
  copy->onClick = [&] { ++copies; };
  std::vector<int> keys;
  field->onKeyDown = [&](int code) { keys.push_back(code); };
  QApplication::setActiveWindow(window.get());
  W(*field)->setFocus();
  QWidget* typing = QApplication::focusWidget();
  ASSERT_NE(typing, nullptr);

  QTest::keyClick(typing, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(copies, 1);
  EXPECT_TRUE(keys.empty());
  // Ctrl with a key of no menu, and Ctrl alone, are the field's keys, in the order pressed.
  QTest::keyClick(typing, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(typing, Qt::Key_Control);
  EXPECT_EQ(keys, (std::vector<int>{17, 65, 17}));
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
  // Also while the caret stands in a list's text field, which does not hear the key.
  int keys = 0;
  field->onKeyDown = [&](int) { ++keys; };
  QLineEdit* edit = Combo(*field)->lineEdit();
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_F5);
  EXPECT_EQ(clicks, 4);
  EXPECT_EQ(keys, 0);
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

TEST_F(WindowTest, TheEndOfTheSessionAsksTheProgramToo) {
  for (const bool agree : {false, true}) {
    int asked = 0;
    frame.onCloseRequest = [&] {
      ++asked;
      // The session manager asks again while the program's question is open: refused,
      // and the open question stays the only one.
      EXPECT_FALSE(window->SessionEnding());
      return agree;
    };
    EXPECT_EQ(window->SessionEnding(), agree);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(window->isVisible());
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

namespace tess::platform {
namespace {

// Run on a screen scaled twice (QT_SCALE_FACTOR=2); skipped on any other.
TEST(ScaledScreen, APictureOfDevicePixelsShowsEachOfThemAndOneOfLayoutPixelsSharpSquares) {
  FrameWindow frame{"MDIForm1"};
  Picture& picture = frame.Add(std::make_unique<Picture>("PicSurf"));
  picture.Move(0, 0, 300, 150);  // 20 x 10 pixels of the layout
  picture.SetBackground(RGB(0, 128, 0));
  QtWindow window(frame);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QWidget* w = window.WidgetOf(picture);
  if (w->devicePixelRatioF() != 2) GTEST_SKIP() << "not a screen scaled twice";
  QApplication::processEvents();
  EXPECT_EQ(picture.screenRatio(), 2);  // the picture learnt it

  // One point to a pixel of the layout: a point is a sharp 2 x 2 square, no smoothing.
  const auto checker = [&] {
    for (int y = 0; y < picture.pixelHeight(); ++y) {
      for (int x = 0; x < picture.pixelWidth(); ++x) {
        picture.SetPixelAt(x, y, (x + y) % 2 ? RGB(255, 255, 255) : RGB(0, 0, 0));
      }
    }
    w->repaint();
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
  };
  QImage shown = checker();
  ASSERT_EQ(shown.width(), 40);
  for (const QPoint at : {QPoint(0, 0), QPoint(1, 1), QPoint(2, 0), QPoint(3, 1), QPoint(13, 6)}) {
    const bool white = ((at.x() / 2) + (at.y() / 2)) % 2 != 0;
    EXPECT_EQ(shown.pixel(at), white ? 0xFFFFFFFFu : 0xFF000000u) << at.x() << "," << at.y();
  }
  // Device pixels: the image has the screen's pixels and shows each as it is.
  picture.SetDevicePixels(true);
  EXPECT_EQ(picture.pixelWidth(), 40);
  EXPECT_EQ(picture.pixelHeight(), 20);
  shown = checker();
  for (const QPoint at : {QPoint(0, 0), QPoint(1, 0), QPoint(1, 1), QPoint(2, 1), QPoint(13, 6)}) {
    const bool white = (at.x() + at.y()) % 2 != 0;
    EXPECT_EQ(shown.pixel(at), white ? 0xFFFFFFFFu : 0xFF000000u) << at.x() << "," << at.y();
  }
}

}  // namespace
}  // namespace tess::platform

namespace tess::platform {
namespace {

// A window laid out as the program's is: four panels docked top to bottom across the
// client area, the main area's height the rest of the screen, and in it the picture and,
// in database work, the right-hand panel and the listing panel at fixed sizes.
struct DockedWindow {
  explicit DockedWindow(QSize size) {
    top = &Docked("PicTop", 390);
    for (int k = 0; k < 4; ++k) {
      Button& b = top->Add(std::make_unique<Button>("Cmd3D" + std::to_string(k)));
      b.Move(120 + 3000 * k, 0, 375, 375);  // the last one at 9120, as the program's F9
      b.SetCaption(std::to_string(k));
      b.SetTabStop(true);
      tools.push_back(&b);
    }
    header = &Docked("PicHeader", 375);
    main = &Docked("PicMain", 0);
    bottom = &Docked("PicBottom", 375);
    surf = &main->Add(std::make_unique<Picture>("PicSurf"));
    surf->SetBackground(RGB(0, 128, 0));
    funct = &main->Add(std::make_unique<Panel>("PicFunct"));
    funct->SetBorder(Border::Single);
    patterns = &funct->Add(std::make_unique<List>("CboFunction", true));
    patterns->Move(60, 240, 4155, 315);
    colour = &main->Add(std::make_unique<Panel>("PicColor"));
    colour->SetBorder(Border::Single);
    listing = &colour->Add(std::make_unique<List>("CboList", false));
    listing->Move(60, 60, 4155, 300);
    frame.onResize = [this] { Layout(); };
    window = std::make_unique<QtWindow>(frame);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->showNormal();
    window->resize(size);
    Settle();
  }
  Panel& Docked(const char* name, double height) {
    Panel& p = frame.Add(std::make_unique<Panel>(name));
    p.Move(0, 0, 0, height);
    p.SetBackground(RGB(192, 192, 192));
    return p;
  }
  // The layout pass: everything but the main area's height and the picture's width is
  // fixed, whatever the size of the window.
  void Layout() {
    const double width = frame.clientWidth();
    const double screen = window ? window->screen()->geometry().height() * 15.0 : 9000;
    const double room = std::min(screen - 600, frame.clientHeight());
    top->Move(0, 0, width, 390);
    header->Move(0, 390, width, 375);
    main->Move(0, 765, width, std::max(0.0, room - 1140));
    bottom->Move(0, 765 + main->height(), width, 375);
    surf->Move(0, 0, database ? width - 4470 : width, main->height());
    funct->Move(surf->width() + 90, 45, 4290, 5520);
    colour->Move(funct->left(), 5580, 4290, 1800);
  }
  void Settle() {
    for (int k = 0; k < 5; ++k) QApplication::processEvents();
  }
  QScrollArea* Area() const { return static_cast<QScrollArea*>(window->centralWidget()); }
  QWidget* W(const Control& c) const { return window->WidgetOf(c); }
  // Every pixel of the control is on the screen: nothing cuts it off.
  bool Whole(const Control& c) const { return Whole(W(c)); }
  static bool Whole(const QWidget* w) {
    return w->isVisible() && w->visibleRegion() == QRegion(w->rect());
  }

  FrameWindow frame{"MDIForm1"};
  bool database = true;
  Panel *top, *header, *main, *bottom, *funct, *colour;
  std::vector<Button*> tools;
  Picture* surf;
  List *patterns, *listing;
  std::unique_ptr<QtWindow> window;
};

TEST(ScaledScreen, ASmallWindowScrollsToEveryControlAndShowsItWhole) {
  // 512 x 384 pixels of the layout: a screen of 1024 x 768 scaled twice.
  DockedWindow d(QSize(512, 384));
  if (d.window->devicePixelRatioF() != 2) GTEST_SKIP() << "not a screen scaled twice";
  QScrollArea* area = d.Area();
  ASSERT_TRUE(area->horizontalScrollBar()->isVisible());
  ASSERT_TRUE(area->verticalScrollBar()->isVisible());
  // The program lays out for what the window shows of the client area; the picture keeps
  // the size it was given.
  EXPECT_EQ(d.frame.clientWidth(), area->viewport()->width() * 15);
  EXPECT_EQ(d.frame.clientHeight(), area->viewport()->height() * 15);
  EXPECT_EQ(d.W(*d.surf)->size(),
            QSize(qt::ToPixels(d.surf->width()), qt::ToPixels(d.surf->height())));
  // The bottom strip follows the listing down, so that it covers none of it.
  QWidget* list = d.W(*d.listing);
  EXPECT_GE(d.W(*d.bottom)->geometry().top(),
            list->mapTo(area->widget(), QPoint(0, list->height())).y());
  EXPECT_FALSE(d.Whole(*d.tools.back()));
  EXPECT_FALSE(d.Whole(*d.listing));

  // With the scroll bars, as a mouse would.
  area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
  d.Settle();
  EXPECT_TRUE(d.Whole(*d.tools.back()));
  area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
  d.Settle();
  EXPECT_TRUE(d.Whole(*d.listing));

  // With Tab: the focus brings each control into view.
  area->horizontalScrollBar()->setValue(0);
  area->verticalScrollBar()->setValue(0);
  QApplication::setActiveWindow(d.window.get());
  d.W(*d.tools.front())->setFocus();
  std::vector<QWidget*> reached;
  for (int k = 0; k < 8 && reached.size() < 2; ++k) {
    QWidget* f = Tab();
    if (f == d.W(*d.tools.back()) || f == d.W(*d.listing)) {
      d.Settle();
      EXPECT_TRUE(DockedWindow::Whole(f)) << k;
      reached.push_back(f);
    }
  }
  EXPECT_EQ(reached, (std::vector<QWidget*>{d.W(*d.tools.back()), d.W(*d.listing)}));

  // In demo viewing the panels beyond the right edge stay out of reach and make no room.
  d.database = false;
  d.Layout();
  d.Settle();
  EXPECT_FALSE(area->verticalScrollBar()->isVisible());
  EXPECT_TRUE(area->horizontalScrollBar()->isVisible());
  for (int k = 0; k < 8; ++k) EXPECT_NE(Tab(), d.W(*d.listing));
}

TEST(DockedWindow, AWindowLargeEnoughHasNoScrollBarsAndEverythingWherePut) {
  DockedWindow d(QSize(800, 600));
  QScrollArea* area = d.Area();
  EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
  EXPECT_FALSE(area->verticalScrollBar()->isVisible());
  EXPECT_EQ(area->widget()->size(), area->size());
  EXPECT_EQ(d.frame.clientWidth(), area->width() * 15);
  // Every panel and control stands where the layout put it, in pixels.
  for (const Control* c : std::initializer_list<const Control*>{
           d.top, d.header, d.main, d.bottom, d.surf, d.funct, d.colour}) {
    EXPECT_EQ(d.W(*c)->geometry(), QRect(qt::ToPixels(c->left()), qt::ToPixels(c->top()),
                                         qt::ToPixels(c->width()), qt::ToPixels(c->height())))
        << c->name();
  }
  EXPECT_TRUE(d.Whole(*d.tools.back()));
  EXPECT_TRUE(d.Whole(*d.listing));
}

}  // namespace
}  // namespace tess::platform
