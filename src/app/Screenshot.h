#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace qm {

// "--screenshot FILE [--window NAME]" on the command line. NAME is the id of a registered
// window (its class name, as the frame's commands name it).
struct ScreenshotRequest {
  QString file;    // empty: no screenshot wanted
  QString window;  // a window to open and grab instead of the frame
};

// Takes the two options out of ARGS (so the rest passes on untouched).
ScreenshotRequest takeScreenshotRequest(QStringList& args);

// After start-up settles: grab what TARGET answers (a null answer: the modal dialog in front, else
// FRAME), save it and quit the application. A window that cannot be found or saved makes the
// application exit with status 1.
void scheduleScreenshot(const ScreenshotRequest& request, QWidget* frame, int delayMs = 800,
                        std::function<QWidget*()> target = {});

// True once the screenshot was written (the program then ends instead of going on).
bool screenshotTaken();
int screenshotStatus();

// Prints every message box to standard error with its default answer taken, and cancels other
// dialogs: a script taking screenshots sees the errors and never waits for an answer.
void answerDialogsUnattended();

}  // namespace qm
