#include <QApplication>

#include "Screenshot.h"
#include "dbaccess/OciLibrary.h"
#include "shell/CommandRegistry.h"
#include "shell/OracleUnit.h"

// Generated: calls the registration function of every window library linked in.
void qmRegisterAllCommands(qm::CommandRegistry& registry);

int main(int argc, char** argv) {
  QApplication app(argc, argv);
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
