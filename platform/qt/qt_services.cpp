#include "platform/qt/qt_services.h"

#include "platform/qt/screen_awake.h"
#include "platform/qt/show_window.h"
#include "platform/qt/variants_window.h"

#include <QApplication>
#include <QColorDialog>
#include <QImage>
#include <QPointer>
#include <QProgressDialog>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QTranslator>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "platform/qt/colourway_sheet.h"
#include "platform/qt/colourways_dialog.h"
#include "platform/qt/compose_dialog.h"
#include "platform/qt/picture_dialog.h"
#include "platform/qt/show_setup_dialog.h"
#include "platform/qt/print_files_dialog.h"
#include "platform/qt/qt_support.h"
#include "platform/qt/values_dialog.h"
#include "render/scheduler.h"

namespace tess::platform {

struct QtServices::Running {
  tess::Job job;
  // Set by the dialog's "Отмена" or the program's end. The job is always let run, so that
  // its end, which closes the dialog, is always told.
  std::atomic<bool> cancelled{false};
  std::atomic<double> progress{0};
  // A progress report waits in the event queue: the worker posts no other meanwhile.
  std::atomic<bool> reportPending{false};
};


namespace {

// How wide the text of a message box may be. Qt never makes the box itself wider than
// 1000 pixels (and than the screen less 480), or than the screen where that is at most
// 1024 pixels wide; a text held wider than what is left of that beside the icon is cut
// off at the box's edge. Within it a longer line is wrapped, and read whole.
int MessageTextRoom(const QMessageBox& box, const QLabel& label) {
  const QScreen* screen = box.screen();
  if (!screen) return QWIDGETSIZE_MAX;
  const int screenWidth = screen->availableGeometry().width();
  const int boxLimit = screenWidth <= 1024 ? screenWidth : std::min(screenWidth - 480, 1000);
  // What the box holds beside the text: its margins, the icon and the space between them.
  int beside = 0;
  if (const QLayout* layout = box.layout()) {
    const QMargins m = layout->contentsMargins();
    beside += m.left() + m.right();
  }
  if (const auto* icon = box.findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label"))) {
    if (icon != &label && !icon->pixmap().isNull()) beside += icon->sizeHint().width();
  }
  beside += box.style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, &box) + 24;
  return std::max(100, boxLimit - beside);
}

QMessageBox::StandardButton ToStandard(Answer a) {
  switch (a) {
    case Answer::Ok:
      return QMessageBox::Ok;
    case Answer::Yes:
      return QMessageBox::Yes;
    case Answer::No:
      return QMessageBox::No;
    case Answer::Cancel:
      return QMessageBox::Cancel;
  }
  return QMessageBox::NoButton;
}

}  // namespace

// Tells the painting when events are due. Reading a clock after every point would cost a
// fast formula a fifth of its time, and reading it after every so many points lets a slow
// formula keep a click waiting for that many points; so a thread of its own watches the
// clock instead, and the painting only looks at a flag. It sleeps while nobody paints:
// each pass through the events arms it for one millisecond.
class QtServices::Ticker {
 public:
  explicit Ticker(std::atomic<bool>& due) : due_(due), thread_([this] { Run(); }) {}
  ~Ticker() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  void Arm() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (armed_) return;
      armed_ = true;
    }
    wake_.notify_one();
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return armed_ || quit_; });
      if (quit_) return;
      if (wake_.wait_for(lock, std::chrono::milliseconds(1), [this] { return quit_; })) return;
      armed_ = false;
      due_.store(true, std::memory_order_relaxed);
    }
  }

  std::atomic<bool>& due_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool armed_ = false, quit_ = false;
  std::thread thread_;
};

QtServices::QtServices()
    : ticker_(std::make_unique<Ticker>(eventsDue_)), home_(std::make_unique<QObject>()) {
  ticker_->Arm();
  const QLocale russian(QLocale::Russian, QLocale::Russia);
  QLocale::setDefault(russian);
  if (!QCoreApplication::instance()) return;
  // qtbase holds every text of the widgets' dialogs; "qt" is the older catalogue that
  // includes it. Neither may be installed: Qt's dialogs are then English, and nothing
  // needs saying about it.
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  for (const char* catalogue : {"qtbase", "qt"}) {
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(russian, QString::fromLatin1(catalogue), QStringLiteral("_"), folder)) {
      QCoreApplication::installTranslator(translator.get());
      translator_ = std::move(translator);
      break;
    }
  }
}

QtServices::~QtServices() {
  // Work still running is told to stop and waited for: it must not outlive what it uses.
  tess::Scheduler& scheduler = tess::Scheduler::Shared();
  // Each is let start, so that its work sees the flag and ends as it would on "Отмена".
  for (const auto& run : running_) run->cancelled = true;
  for (const auto& run : running_) scheduler.Wait(run->job);
  for (const auto& job : paintings_) scheduler.Wait(job);
  variants_.reset();
  home_.reset();  // what the workers posted and was not handled yet goes with it
  if (translator_) QCoreApplication::removeTranslator(translator_.get());
}

Answer QtServices::MessageBox(const MessageBoxRequest& request) {
  // Inside another program's window nobody is there to answer: the text goes to the
  // error stream and the box takes its default answer.
  if (inside_) {
    std::fprintf(stderr, "%s\n", request.text.c_str());
    return request.defaultButton;
  }
  QMessageBox box(QApplication::activeWindow());
  // Some texts end their lines with CR LF; a line feed alone is a line break here.
  box.setText(qt::ToQString(request.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  box.setTextFormat(Qt::PlainText);
  box.setWindowTitle(request.title.empty() ? QGuiApplication::applicationDisplayName()
                                           : qt::ToQString(request.title));
  switch (request.icon) {
    case Icon::None:
      box.setIcon(QMessageBox::NoIcon);
      break;
    case Icon::Information:
      box.setIcon(QMessageBox::Information);
      break;
    case Icon::Question:
      box.setIcon(QMessageBox::Question);
      break;
    case Icon::Exclamation:
      box.setIcon(QMessageBox::Warning);
      break;
  }
  struct Choice {
    Answer answer;
    const char* english;  // Qt's own text, which its translation turns into Russian
    const char* russian;  // the words of the old boxes, where no translation is installed
  };
  std::vector<Choice> choices;
  switch (request.buttons) {
    case Buttons::Ok:
      choices = {{Answer::Ok, "OK", "OK"}};
      break;
    case Buttons::YesNo:
      choices = {{Answer::Yes, "&Yes", "Да"}, {Answer::No, "&No", "Нет"}};
      break;
    case Buttons::YesNoCancel:
      choices = {{Answer::Yes, "&Yes", "Да"},
                 {Answer::No, "&No", "Нет"},
                 {Answer::Cancel, "Cancel", "Отмена"}};
      break;
  }
  for (const Choice& c : choices) {
    QPushButton* b = box.addButton(ToStandard(c.answer));
    // From the translation itself, not from the desktop's theme, which may speak another
    // language than the program.
    const QString translated = QCoreApplication::translate("QPlatformTheme", c.english);
    b->setText(translated != QLatin1String(c.english) ? translated : QString::fromUtf8(c.russian));
    b->setIcon(QIcon());  // words only, as on the old boxes
    if (c.answer == request.defaultButton) box.setDefaultButton(b);
  }
  // Escape (and the close box) answer Cancel, or No where there is no Cancel.
  const Answer escape = request.buttons == Buttons::YesNoCancel ? Answer::Cancel
                        : request.buttons == Buttons::YesNo     ? Answer::No
                                                                : Answer::Ok;
  box.setEscapeButton(box.button(ToStandard(escape)));
  // The program's texts are laid out line by line (the help boxes indent and align their
  // lines with blanks), so every line stays whole: the text is given the width of its
  // longest line, within the screen. Qt's box would wrap anything wider than half a screen.
  if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
    int widest = 0;
    for (const QString& line : label->text().split(QLatin1Char('\n'))) {
      widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
    }
    label->setMinimumWidth(std::min(widest + 4, MessageTextRoom(box, *label)));
  }
  box.exec();
  QAbstractButton* clicked = box.clickedButton();
  for (const Choice& c : choices) {
    if (clicked == box.button(ToStandard(c.answer))) return c.answer;
  }
  return escape;
}

void QtServices::Beep() {
  QApplication::beep();
}

void QtServices::DoEvents() {
  if (!eventsDue_.load(std::memory_order_relaxed)) [[likely]]
    return;
  eventsDue_.store(false, std::memory_order_relaxed);
  // Armed before the events run: a painting started by one of them needs its own passes.
  ticker_->Arm();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

double QtServices::Random() {
  // The top 53 bits make a double in [0, 1) exactly.
  return static_cast<double>(random_() >> 11) * 0x1.0p-53;
}

void QtServices::Randomize() {
  const auto now = std::chrono::system_clock::now().time_since_epoch().count() ^
                   std::chrono::steady_clock::now().time_since_epoch().count();
  random_.seed(static_cast<uint64_t>(now));
}

DateTime QtServices::Today() {
  const QDateTime now = QDateTime::currentDateTime();
  return DateTime{now.date().year(), now.date().month(), now.date().day(), now.time().hour(),
                  now.time().minute()};
}

double QtServices::ScreenHeight() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? qt::ToTwips(screen->geometry().height()) : 0;
}

std::optional<Colour> QtServices::ChooseColour(Colour initial) {
  const QColor chosen = QColorDialog::getColor(qt::ToQColor(initial), QApplication::activeWindow(),
                                               QString::fromUtf8("Цвет"));
  if (!chosen.isValid()) return std::nullopt;
  return qt::FromQColor(chosen);
}

namespace {

// The file-name field shows the given name while the dialog lists `folder`. Qt's own way
// to preset a name with a folder of its own moves the dialog there, so a name from
// elsewhere goes into the field as it is.
void PresetFileName(QFileDialog& dialog, const QString& folder, const QString& name) {
  if (name.isEmpty()) return;
  const QFileInfo info(QDir(folder), name);
  if (info.absolutePath() == QDir(folder).absolutePath()) {
    dialog.selectFile(info.fileName());
    return;
  }
  if (auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
    field->setText(QDir::toNativeSeparators(info.absoluteFilePath()));
  } else {
    dialog.selectFile(info.absoluteFilePath());
  }
}

FileDialogResult RunFileDialog(const FileDialogRequest& request, QFileDialog::AcceptMode mode) {
  FileDialogResult result;
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    result.failed = true;
    result.errorText = "Окно выбора файла не может быть показано: программа работает без окон";
    return result;
  }
  if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
    result.failed = true;
    result.errorText = "Окно выбора файла может быть показано только из потока окна программы";
    return result;
  }
  QFileDialog dialog(QApplication::activeWindow(), qt::ToQString(request.title));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(mode);
  dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                     : QFileDialog::AnyFile);
  if (const QStringList filters = qt::ToNameFilters(request.filter); !filters.isEmpty()) {
    dialog.setNameFilters(filters);
  }
  // Always the folder asked for: Qt would otherwise return to where the last dialog was.
  const QString folder =
      request.initialFolder.empty() ? QDir::currentPath() : qt::ToQPath(request.initialFolder);
  dialog.setDirectory(folder);
  PresetFileName(dialog, folder, qt::ToQPath(request.fileName));
  if (dialog.exec() != QDialog::Accepted) return result;  // cancelled: no name, no error
  const QStringList chosen = dialog.selectedFiles();
  if (!chosen.isEmpty()) result.fileName = qt::FromQPath(chosen.front());
  const qsizetype filter = dialog.nameFilters().indexOf(dialog.selectedNameFilter());
  result.filterIndex = filter < 0 ? 0 : static_cast<int>(filter);
  return result;
}

}  // namespace

FileDialogResult QtServices::OpenFileDialog(const FileDialogRequest& request) {
  return RunFileDialog(request, QFileDialog::AcceptOpen);
}

FileDialogResult QtServices::SaveFileDialog(const FileDialogRequest& request) {
  return RunFileDialog(request, QFileDialog::AcceptSave);
}

void QtServices::RunInBackground(BackgroundTask task) {
  auto run = std::make_shared<Running>();
  running_.push_back(run);
  QPointer<QProgressDialog> dialog =
      new QProgressDialog(qt::ToQString(task.text), QString::fromUtf8("Отмена"), 0, 1000,
                          QApplication::activeWindow());
  dialog->setWindowTitle(qt::ToQString(task.title));
  dialog->setWindowModality(Qt::WindowModal);
  dialog->setAutoClose(false);
  dialog->setAutoReset(false);
  dialog->setMinimumDuration(300);  // quick work shows no dialog at all
  dialog->setValue(0);
  tess::Scheduler& scheduler = tess::Scheduler::Shared();
  QObject::connect(dialog, &QProgressDialog::canceled, dialog, [run] { run->cancelled = true; });
  // The worker reports through the event queue: its progress, at most one report waiting
  // at a time, and its end, on which the dialog goes before `done` runs. The dialog is
  // destroyed there and then, so that nothing of it (its timer that shows it once the
  // minimum duration has passed) can come back over a message that `done` shows.
  QObject* home = home_.get();
  auto finish = [this, run, dialog, done = std::move(task.done)] {
    running_.erase(std::remove(running_.begin(), running_.end(), run), running_.end());
    const bool cancelled = run->cancelled || (dialog && dialog->wasCanceled());
    delete dialog.data();
    if (done) done(cancelled);
  };
  auto showProgress = [run, dialog] {
    run->reportPending = false;
    if (!dialog) return;
    dialog->setValue(static_cast<int>(std::clamp(run->progress.load(), 0.0, 1.0) * 1000));
  };
  run->job = scheduler.Submit(
      tess::Priority::Export,
      [run, home, work = std::move(task.work), finish = std::move(finish),
       showProgress](const std::atomic<bool>&) {
        work(run->cancelled, [run, home, &showProgress](double share) {
          run->progress = share;
          if (!run->reportPending.exchange(true)) {
            QMetaObject::invokeMethod(home, showProgress, Qt::QueuedConnection);
          }
        });
        QMetaObject::invokeMethod(home, std::move(finish), Qt::QueuedConnection);
      });
}

void QtServices::CopyImageToClipboard(const Image& image) {
  if (image.width <= 0 || image.height <= 0) return;
  QGuiApplication::clipboard()->setImage(qt::ToQImage(image));
}

std::optional<ComposeResult> QtServices::ComposeDialog(const ComposeRequest& request) {
  return qt::RunComposeDialog(request);
}

std::optional<PictureChoice> QtServices::PictureDialog(const PictureDialogRequest& request) {
  return qt::RunPictureDialog(request);
}

std::optional<ShowSetupValues> QtServices::ShowSetupDialog(const ShowSetupRequest& request) {
  return qt::RunShowSetupDialog(request);
}

std::optional<PatternValuesTexts> QtServices::PatternValuesDialog(
    const PatternValuesRequest& request) {
  return qt::RunValuesDialog(request);
}

std::optional<PrintFilesChoice> QtServices::PrintFilesDialog(const PrintFilesRequest& request) {
  return qt::RunPrintFilesDialog(request);
}

std::optional<ColourwaysChoice> QtServices::ColourwaysDialog(const ColourwaysRequest& request) {
  return qt::RunColourwaysDialog(request);
}

std::string QtServices::WriteColourwaySheet(const std::string& path, const ColourwaySheet& sheet) {
  // On a thread of its own that ends with the sheet: the fonts Qt takes up to draw its text
  // are kept for the thread that drew, and would stay with a worker of the pool until the
  // program ends.
  std::string why;
  std::thread([&] { why = qt::WriteColourwaySheetPdf(path, sheet); }).join();
  return why;
}

namespace {
void ExitWhenRunning() {
  // Before the event loop runs (events processed during start-up) an exit would be
  // forgotten when the loop starts: ask again on the next round.
  if (QThread::currentThread()->loopLevel() == 0) {
    QTimer::singleShot(0, qApp, ExitWhenRunning);
    return;
  }
  QCoreApplication::exit(0);
}
}  // namespace

void QtServices::Quit() {
  // Telling the event loop to end returns at once; the loop itself ends only after the
  // handler that asked has returned and every painting below it has unwound. exit() and
  // not quit(): quit() would first ask the window to close, which asks the program again.
  QTimer::singleShot(0, qApp, ExitWhenRunning);
}

}  // namespace tess::platform

namespace tess::platform {

ShowSurfaces* QtServices::showSurfaces() {
  if (!showSurfaces_) showSurfaces_ = std::make_unique<qt::QtShowSurfaces>();
  return showSurfaces_.get();
}

AwakeKeeper* QtServices::awakeKeeper() {
  if (inside_) return nullptr;
  if (!awake_) awake_ = std::make_unique<ScreenAwake>();
  return awake_.get();
}

VariantsView* QtServices::variantsView() {
  if (!variants_) variants_ = std::make_unique<qt::VariantsWindow>();
  return variants_.get();
}

std::string QtServices::PicturesFolder() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  if (folder.isEmpty() || !QDir().mkpath(folder)) return {};
  return folder.toStdString();
}

void QtServices::ShowInside(std::unique_ptr<ShowSurfaces> surfaces) {
  showSurfaces_ = std::move(surfaces);
  inside_ = true;
}

void QtServices::PaintInBackground(std::function<void()> work, std::function<void()> done) {
  QObject* home = home_.get();
  std::erase_if(paintings_, [](const tess::Job& j) { return j->finished(); });
  paintings_.push_back(tess::Scheduler::Shared().Submit(
      tess::Priority::Background,
      [home, work = std::move(work), done = std::move(done)](const std::atomic<bool>&) {
        work();
        // The home goes with the services; a report posted to it after that is dropped.
        if (done) QMetaObject::invokeMethod(home, done, Qt::QueuedConnection);
      }));
}

}  // namespace tess::platform
