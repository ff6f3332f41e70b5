#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QStatusBar>

#include "Screenshot.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quillmark"));
  QStringList args = QApplication::arguments();
  const qm::ScreenshotRequest shot = qm::takeScreenshotRequest(args);

  // Until the data-access layer is complete: an empty MDI frame.
  QMainWindow frame;
  frame.setObjectName(QStringLiteral("OracleForm"));
  frame.setWindowTitle(QStringLiteral("Quillmark"));
  frame.setCentralWidget(new QMdiArea(&frame));
  frame.statusBar();
  frame.resize(1024, 700);
  frame.show();

  qm::scheduleScreenshot(shot, &frame);
  return app.exec();
}
