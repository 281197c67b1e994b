// The services: message boxes answer as the old ones did, the colour chooser speaks the
// program's colour values, events are processed, and the program ends only once every
// handler has returned.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <thread>

#include "platform/qt/qt_services.h"
#include "platform/qt/qt_support.h"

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

// The same for a message box that opens over another dialog.
void WhenMessageBox(std::function<void(QMessageBox*)> act) {
  QTimer::singleShot(0, [act] {
    if (QTest::qWaitFor([] {
          return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr;
        })) {
      act(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
    }
  });
}

// The names a screen reader hears for the buttons among `a` and its children.
void ButtonNames(QAccessibleInterface* a, QStringList& names) {
  if (a->role() == QAccessible::PushButton) names << a->text(QAccessible::Name);
  for (int i = 0; i < a->childCount(); ++i) ButtonNames(a->child(i), names);
}

TEST(QtServicesTest, MessageBoxAnswers) {
  struct Case {
    Buttons buttons;
    Answer defaultButton;
    Qt::Key key;
    Answer expected;
    QStringList texts;
  };
  // The Latin "OK" is also what Qt's Russian translation says.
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
    QStringList texts, spoken;
    QString title, spokenTitle, spokenText;
    QMessageBox::Icon icon{};
    WhenModal([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      ASSERT_NE(box, nullptr);
      // The translation marks the access keys (Alt+Д); the words are what counts.
      for (QAbstractButton* b : box->buttons()) texts << b->text().remove('&');
      title = box->windowTitle();
      icon = box->icon();
      QAccessibleInterface* a = QAccessible::queryAccessibleInterface(box);
      spokenTitle = a->text(QAccessible::Name);
      spokenText = a->text(QAccessible::Value);
      ButtonNames(a, spoken);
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
    // A screen reader hears the title, the text and every button.
    EXPECT_EQ(spokenTitle, title);
    EXPECT_EQ(spokenText, QString("Первая строка\nВторая строка"));
    spoken.sort();
    EXPECT_EQ(spoken, expected);
  }
}

// A line longer than the box may be is wrapped inside it, not cut off at its edge: the
// advice at the end of a long message is read whole. (Its own test entry runs it on a
// screen 1600 pixels wide too, where Qt holds the box to 1000.)
TEST(QtServicesTest, MessageBoxTextStaysInsideTheBox) {
  QtServices services;
  QString words;
  for (int i = 0; i < 40; ++i) words += QString::fromUtf8("слово%1 ").arg(i);
  bool inside = false, whole = false;
  WhenModal([&](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(label, nullptr);
    inside = label->geometry().right() < box->width();
    whole = label->heightForWidth(label->width()) <= label->height();
    QTest::keyClick(box, Qt::Key_Return);
  });
  MessageBoxRequest request;
  request.text = "Изменения не записаны.\n" + words.toStdString() + "конец.";
  request.icon = Icon::Exclamation;
  services.MessageBox(request);
  EXPECT_TRUE(inside);
  EXPECT_TRUE(whole);
}

// Makes an empty file (and its folder) and gives its path.
QString Touch(const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  return path;
}

bool RussianQtInstalled() {
  return QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_ru.qm");
}

TEST(QtFileDialogTest, OpensInTheFolderAskedForWithTheGivenNameTitleAndFilter) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString root = QDir(dir.path()).absolutePath();
  const QString kept = Touch(root + "/узор.01");
  const QString other = Touch(root + "/данные/другой.02");
  QtServices services;
  FileDialogRequest request;
  request.initialFolder = root.toStdString();
  request.fileName = kept.toStdString();
  request.filter = "Файл данных (*.0*)|*.0*";
  request.title = "Открыть файл с расширением *.dir";

  WhenModal([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(dialog->windowTitle(), QString("Открыть файл с расширением *.dir"));
    EXPECT_EQ(dialog->nameFilters(), QStringList{"Файл данных (*.0*)"});
    EXPECT_EQ(dialog->directory().absolutePath(), root);
    EXPECT_EQ(dialog->selectedFiles(), QStringList{kept});
    // The user goes elsewhere and chooses a file there.
    dialog->setDirectory(root + "/данные");
    dialog->selectFile("другой.02");
    static_cast<QDialog*>(dialog)->accept();  // as the Open button does
  });
  FileDialogResult chosen = services.OpenFileDialog(request);
  EXPECT_FALSE(chosen.failed);
  EXPECT_EQ(chosen.fileName, root.toStdString() + "/данные/другой.02");  // UTF-8

  // The next dialog opens in the folder asked for again, with the name from elsewhere in
  // its field; a cancel is no error.
  request.fileName = chosen.fileName;
  WhenModal([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->directory().absolutePath(), root);
    EXPECT_EQ(dialog->selectedFiles(), QStringList{other});
    dialog->reject();
  });
  chosen = services.OpenFileDialog(request);
  EXPECT_FALSE(chosen.failed);
  EXPECT_TRUE(chosen.fileName.empty());
}

TEST(QtFileDialogTest, SaveDialogAsksBeforeReplacingAFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString root = QDir(dir.path()).absolutePath();
  Touch(root + "/узор.png");
  QtServices services;
  FileDialogRequest request;
  request.initialFolder = root.toStdString();
  request.filter = "Рисунок PNG|*.png";
  request.title = "Сохранить узор";

  // A new name is taken without a question.
  WhenModal([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->nameFilters(), QStringList{"Рисунок PNG (*.png)"});
    dialog->selectFile("новый.png");
    static_cast<QDialog*>(dialog)->accept();  // as the Open button does
  });
  EXPECT_EQ(services.SaveFileDialog(request).fileName, root.toStdString() + "/новый.png");

  // An existing one only after the user agreed to replace it.
  QString question;
  WhenModal([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    WhenMessageBox([&](QMessageBox* box) {
      question = box->text();
      box->button(QMessageBox::Yes)->click();
    });
    dialog->selectFile("узор.png");
    static_cast<QDialog*>(dialog)->accept();  // as the Open button does
  });
  const FileDialogResult chosen = services.SaveFileDialog(request);
  EXPECT_FALSE(chosen.failed);
  EXPECT_EQ(chosen.fileName, root.toStdString() + "/узор.png");
  EXPECT_TRUE(question.contains("узор.png")) << question.toStdString();
  if (RussianQtInstalled()) {
    EXPECT_TRUE(question.contains("уже существует")) << question.toStdString();
  }
}

TEST(QtFileDialogTest, QtsOwnTextsAreRussian) {
  if (!RussianQtInstalled()) GTEST_SKIP() << "Qt's Russian translation is not installed";
  QtServices services;
  EXPECT_EQ(QLocale().language(), QLocale::Russian);
  QString open, cancel, name;
  WhenModal([&](QWidget* w) {
    auto* buttons = w->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    open = buttons->button(QDialogButtonBox::Open)->text();
    cancel = buttons->button(QDialogButtonBox::Cancel)->text();
    if (auto* label = w->findChild<QLabel*>("fileNameLabel")) name = label->text().remove('&');
    static_cast<QDialog*>(w)->reject();
  });
  services.OpenFileDialog({});
  EXPECT_EQ(open.remove('&'), QString("Открыть"));
  EXPECT_EQ(cancel.remove('&'), QString("Отмена"));
  EXPECT_EQ(name, QString("Имя файла:"));
}

TEST(QtFileDialogTest, FailsOutsideTheWindowsThread) {
  QtServices services;
  FileDialogResult opened, saved;
  std::thread([&] {
    opened = services.OpenFileDialog({});
    saved = services.SaveFileDialog({});
  }).join();
  for (const FileDialogResult& r : {opened, saved}) {
    EXPECT_TRUE(r.failed);
    EXPECT_FALSE(r.errorText.empty());
    EXPECT_TRUE(r.fileName.empty());
  }
}

TEST(QtServicesTest, ColourChooserSpeaksTheProgramsColourValues) {
  QtServices services;
  WhenModal([](QWidget* w) {
    auto* dialog = qobject_cast<QColorDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->currentColor(), QColor(10, 20, 30));
    dialog->setCurrentColor(QColor(200, 100, 50));
    static_cast<QDialog*>(dialog)->accept();  // as the Open button does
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

// Background work runs beside the event loop, reports its end there, and stops when the
// progress dialog's Cancel is pressed.
TEST(QtServicesTest, BackgroundWorkEndsOnTheWindowsThreadAndCancels) {
  QtServices services;
  const std::thread::id ui = std::this_thread::get_id();
  std::atomic<bool> workedElsewhere{false};
  bool done = false, wasCancelled = true;
  BackgroundTask quick;
  quick.title = "Картинка";
  quick.work = [&](const std::atomic<bool>&, const std::function<void(double)>& progress) {
    workedElsewhere = std::this_thread::get_id() != ui;
    progress(1);
  };
  quick.done = [&](bool cancelled) {
    EXPECT_EQ(std::this_thread::get_id(), ui);
    done = true;
    wasCancelled = cancelled;
  };
  services.RunInBackground(quick);
  EXPECT_FALSE(done);  // returns at once
  EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
  EXPECT_TRUE(workedElsewhere);
  EXPECT_FALSE(wasCancelled);

  done = false;
  BackgroundTask endless;
  endless.work = [](const std::atomic<bool>& cancelled, const std::function<void(double)>&) {
    while (!cancelled) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  endless.done = [&](bool cancelled) {
    done = true;
    wasCancelled = cancelled;
  };
  services.RunInBackground(endless);
  QProgressDialog* dialog = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* d = qobject_cast<QProgressDialog*>(w)) dialog = d;
  }
  ASSERT_NE(dialog, nullptr);
  QPushButton* cancel = dialog->findChild<QPushButton*>();
  ASSERT_NE(cancel, nullptr);
  EXPECT_EQ(cancel->text(), QString::fromUtf8("Отмена"));
  cancel->click();
  EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
  EXPECT_TRUE(wasCancelled);
}

// A task that fails tells it in `done`: by then its progress dialog is gone, so that it
// can no longer come back over the message (its own timer would show it once its minimum
// time has passed), whether it had shown itself yet or not.
TEST(QtServicesTest, TheProgressDialogIsGoneBeforeTheTaskTellsItsEnd) {
  QtServices services;
  const auto progressDialogs = [] {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
      n += qobject_cast<QProgressDialog*>(w) != nullptr;
    return n;
  };
  for (const bool shownFirst : {false, true}) {
    SCOPED_TRACE(shownFirst);
    std::atomic<bool> release{!shownFirst};
    bool done = false;
    int dialogsAtDone = -1;
    bool boxOnTop = false;
    BackgroundTask failing;
    failing.title = "Сохранить картинку";
    failing.work = [&](const std::atomic<bool>& cancelled, const std::function<void(double)>&) {
      while (!release && !cancelled) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    failing.done = [&](bool) {
      dialogsAtDone = progressDialogs();
      WhenMessageBox([&](QMessageBox* box) {
        boxOnTop = QApplication::activeModalWidget() == box;
        box->button(QMessageBox::Ok)->click();
      });
      MessageBoxRequest error;
      error.text = "Не удалось записать картинку /папка/p.png: доступ запрещён.";
      error.icon = Icon::Exclamation;
      services.MessageBox(error);
      done = true;
    };
    services.RunInBackground(failing);
    if (shownFirst) {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* d = qobject_cast<QProgressDialog*>(w)) d->show();
      }
      release = true;
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
    EXPECT_EQ(dialogsAtDone, 0);
    EXPECT_TRUE(boxOnTop);
    EXPECT_EQ(progressDialogs(), 0);
  }
}

// Work still running when the services go is stopped and waited for.
TEST(QtServicesTest, BackgroundWorkStopsWhenTheProgramEnds) {
  std::atomic<bool> stopped{false};
  {
    QtServices services;
    BackgroundTask endless;
    endless.work = [&](const std::atomic<bool>& cancelled, const std::function<void(double)>&) {
      while (!cancelled) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      stopped = true;
    };
    services.RunInBackground(endless);
  }
  EXPECT_TRUE(stopped);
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
