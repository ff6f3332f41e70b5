#include "Screenshot.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace qm {

namespace {
bool taken = false;
}

bool screenshotTaken() { return taken; }

ScreenshotRequest takeScreenshotRequest(QStringList& args) {
  ScreenshotRequest r;
  for (int i = 0; i < args.size();) {
    if ((args[i] == QLatin1String("--screenshot") || args[i] == QLatin1String("--window")) &&
        i + 1 < args.size()) {
      (args[i] == QLatin1String("--screenshot") ? r.file : r.window) = args[i + 1];
      args.remove(i, 2);
    } else {
      ++i;
    }
  }
  return r;
}

void scheduleScreenshot(const ScreenshotRequest& request, QWidget* frame, int delayMs) {
  if (request.file.isEmpty()) return;
  QPointer<QWidget> guard(frame);
  QTimer::singleShot(delayMs, qApp, [request, guard]() {
    QWidget* target = nullptr;
    if (request.window.isEmpty()) {
      // The frame, or whatever modal dialog is up in front of it (the logon dialog).
      target = QApplication::activeModalWidget();
      if (!target) target = guard.data();
    } else {
      for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == request.window && w->isVisible()) { target = w; break; }
    }
    if (!target) {
      std::fprintf(stderr, "screenshot: no window %s\n", qPrintable(request.window));
      QApplication::exit(1);
      return;
    }
    const bool ok = target->grab().save(request.file);
    taken = true;
    if (!ok) std::fprintf(stderr, "screenshot: cannot write %s\n", qPrintable(request.file));
    // exit() of a nested modal loop only leaves that loop: quit every level.
    QApplication::exit(ok ? 0 : 1);
    QTimer::singleShot(0, qApp, [ok]() { QApplication::exit(ok ? 0 : 1); });
    // Dialogs close (ending their loops); the frame is left alone, its close would ask first.
    while (QWidget* modal = QApplication::activeModalWidget()) {
      modal->close();
      if (QApplication::activeModalWidget() == modal) break;
    }
  });
}

}  // namespace qm
