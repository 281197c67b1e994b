// The services: message boxes answer as the old ones did, the colour chooser speaks the
// program's colour values, events are processed, and the program ends only once every
// handler has returned.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "platform/qt/qt_services.h"

namespace tess::platform {
namespace {

// Runs `act` on the modal dialog as soon as it is open.
void WhenModal(std::function<void(QWidget*)> act) {
  QTimer::singleShot(0, [act] {
    if (QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; })) {
      act(QApplication::activeModalWidget());
    }
  });
}

TEST(QtServicesTest, MessageBoxAnswers) {
  struct Case {
    Buttons buttons;
    Answer defaultButton;
    Qt::Key key;
    Answer expected;
    QStringList texts;
  };
  const Case cases[] = {
      {Buttons::Ok, Answer::Ok, Qt::Key_Return, Answer::Ok, {"OK"}},
      {Buttons::Ok, Answer::Ok, Qt::Key_Escape, Answer::Ok, {"OK"}},
      {Buttons::YesNo, Answer::No, Qt::Key_Return, Answer::No, {"Да", "Нет"}},
      {Buttons::YesNo, Answer::Yes, Qt::Key_Escape, Answer::No, {"Да", "Нет"}},
      {Buttons::YesNoCancel, Answer::Yes, Qt::Key_Return, Answer::Yes, {"Да", "Нет", "Отмена"}},
      {Buttons::YesNoCancel, Answer::Yes, Qt::Key_Escape, Answer::Cancel, {"Да", "Нет", "Отмена"}},
  };
  QtServices services;
  for (const Case& c : cases) {
    QStringList texts;
    QString title;
    QMessageBox::Icon icon{};
    WhenModal([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      ASSERT_NE(box, nullptr);
      for (QAbstractButton* b : box->buttons()) texts << b->text();
      title = box->windowTitle();
      icon = box->icon();
      QTest::keyClick(box, c.key);
    });
    MessageBoxRequest request;
    request.text = "Первая строка\nВторая строка";
    request.icon = Icon::Exclamation;
    request.buttons = c.buttons;
    request.defaultButton = c.defaultButton;
    EXPECT_EQ(services.MessageBox(request), c.expected) << texts.join(",").toStdString();
    texts.sort();
    QStringList expected = c.texts;
    expected.sort();
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(title, QString("TESS0707"));
    EXPECT_EQ(icon, QMessageBox::Warning);
  }
}

TEST(QtServicesTest, ColourChooserSpeaksTheProgramsColourValues) {
  QtServices services;
  WhenModal([](QWidget* w) {
    auto* dialog = qobject_cast<QColorDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->currentColor(), QColor(10, 20, 30));
    dialog->setCurrentColor(QColor(200, 100, 50));
    dialog->accept();
  });
  EXPECT_EQ(services.ChooseColour(RGB(10, 20, 30)), RGB(200, 100, 50));

  WhenModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
  EXPECT_EQ(services.ChooseColour(RGB(10, 20, 30)), std::nullopt);
}

TEST(QtServicesTest, DoEventsProcessesPendingEventsButNotOnEveryCall) {
  QtServices services;
  bool delivered = false;
  QTimer::singleShot(0, [&] { delivered = true; });
  services.DoEvents();
  EXPECT_FALSE(delivered);
  QElapsedTimer waited;
  waited.start();
  while (!delivered && waited.elapsed() < 5000) services.DoEvents();
  EXPECT_TRUE(delivered);
}

// exec() with a way out should Quit never take effect.
int RunEventLoop() {
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
  guard.start(10000);
  return QApplication::exec();
}

TEST(QtServicesTest, QuitEndsTheEventLoopOnceTheHandlerHasReturned) {
  QtServices services;
  bool handlerReturned = false;
  QTimer::singleShot(0, [&] {
    services.Quit();
    // A painting that goes on after the request, processing events as it goes.
    QElapsedTimer painting;
    painting.start();
    while (painting.elapsed() < 50) services.DoEvents();
    handlerReturned = true;
  });
  EXPECT_EQ(RunEventLoop(), 0);
  EXPECT_TRUE(handlerReturned);

  // Asked before the event loop runs, as during start-up.
  services.Quit();
  QCoreApplication::processEvents();
  EXPECT_EQ(RunEventLoop(), 0);
}

TEST(QtServicesTest, RandomIsInTheUnitInterval) {
  QtServices services;
  services.Randomize();
  double low = 1, high = 0;
  for (int i = 0; i < 10000; ++i) {
    const double r = services.Random();
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
    low = std::min(low, r);
    high = std::max(high, r);
  }
  EXPECT_LT(low, 0.01);
  EXPECT_GT(high, 0.99);
}

}  // namespace
}  // namespace tess::platform
