#include "Screenshot.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdio>

#include "controls/Dialogs.h"

namespace qm {

namespace {
bool taken = false;
int status = 0;

void printMessage(const QString& title, const QString& text) {
  std::fprintf(stderr, "message: %s: %s\n", qPrintable(title), qPrintable(QString(text).replace('\n', ' ')));
}

// Nobody is there to answer while a screenshot is taken: boxes are printed and take their
// default answer, other dialogs are cancelled.
class UnattendedDialogs : public DialogHandler {
public:
  QMessageBox::StandardButton messageBox(QWidget*, QMessageBox::Icon, const QString& title,
                                         const QString& text, QMessageBox::StandardButtons buttons,
                                         QMessageBox::StandardButton defaultButton) override {
    printMessage(title, text);
    if (defaultButton != QMessageBox::NoButton) return defaultButton;
    return (buttons & QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::No;
  }
  QString fileName(QWidget*, bool, const QString&, const QString&, const QString&) override { return {}; }
  bool font(QWidget*, QFont&) override { return false; }
  bool text(QWidget*, const QString&, const QString&, QString&, bool) override { return false; }
};
}  // namespace

bool screenshotTaken() { return taken; }
int screenshotStatus() { return status; }

void answerDialogsUnattended() {
  static UnattendedDialogs handler;
  Dialogs::setHandler(&handler);
}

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

void scheduleScreenshot(const ScreenshotRequest& request, QWidget* frame, int delayMs,
                        std::function<QWidget*()> target) {
  if (request.file.isEmpty()) return;
  QPointer<QWidget> guard(frame);
  QTimer::singleShot(delayMs, qApp, [request, guard, target]() {
    // The modal dialog in front (the logon dialog, a modal window), else what was asked for.
    QWidget* w = QApplication::activeModalWidget();
    if (!w && target) w = target();
    if (!w && request.window.isEmpty()) w = guard.data();
    bool ok = false;
    if (!w) std::fprintf(stderr, "screenshot: window %s did not open\n", qPrintable(request.window));
    else if (!(ok = w->grab().save(request.file)))
      std::fprintf(stderr, "screenshot: cannot write %s\n", qPrintable(request.file));
    taken = true;
    status = ok ? 0 : 1;
    // exit() of a nested modal loop only leaves that loop: quit every level.
    QApplication::exit(status);
    QTimer::singleShot(0, qApp, [] { QApplication::exit(status); });
    // Dialogs close (ending their loops); the frame is left alone, its close would ask first.
    while (QWidget* modal = QApplication::activeModalWidget()) {
      modal->close();
      if (QApplication::activeModalWidget() == modal) break;
    }
  });
}

}  // namespace qm
