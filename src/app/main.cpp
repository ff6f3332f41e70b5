#include <QApplication>

#include "Screenshot.h"
#include "controls/ErrorHandler.h"
#include "dbaccess/OciLibrary.h"
#include "shell/CommandRegistry.h"
#include "shell/OracleUnit.h"

namespace {

// Every handler runs its body inside qm::guard; should one forget, the error still reaches
// the same handler instead of unwinding through the event loop.
class Application : public QApplication {
public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (...) {
      qm::handleException(nullptr, std::current_exception());
      return false;
    }
  }
};

}  // namespace

// Generated: calls the registration function of every window library linked in.
void qmRegisterAllCommands(qm::CommandRegistry& registry);

int main(int argc, char** argv) {
  Application app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quillmark"));
  QStringList args = QApplication::arguments();
  const qm::ScreenshotRequest shot = qm::takeScreenshotRequest(args);
  OciLibrary::setCommandLine(args);
  qmRegisterAllCommands(qm::CommandRegistry::instance());

  qm::TOracleForm frame;
  // The logon dialog comes up before the frame: the screenshot may catch either.
  qm::scheduleScreenshot(shot, &frame);
  frame.Start();
  if (frame.Terminated()) return 1;
  if (qm::screenshotTaken()) return 0;
  frame.showMaximized();
  return app.exec();
}
