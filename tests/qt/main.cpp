// The widgets need an application object for the whole run; without a display they are
// drawn off the screen.
#include <gtest/gtest.h>

#include <QApplication>

namespace {
QtMessageHandler defaultHandler = nullptr;

// The offscreen platform reports every window that it cannot tell a window manager
// about; that says nothing about the program.
void Filter(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.contains("propagateSizeHints")) return;
  defaultHandler(type, context, message);
}
}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  defaultHandler = qInstallMessageHandler(Filter);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationName("TESS0707");
  return RUN_ALL_TESTS();
}
