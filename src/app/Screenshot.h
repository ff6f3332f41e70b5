#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace qm {

// "--screenshot FILE [--window NAME]" on the command line.
struct ScreenshotRequest {
  QString file;    // empty: no screenshot wanted
  QString window;  // object name of a child window to grab instead of the frame
};

// Takes the two options out of ARGS (so the rest passes on untouched).
ScreenshotRequest takeScreenshotRequest(QStringList& args);

// After start-up settles: grab the named window (or FRAME), save it and quit the application.
// A window that cannot be found or saved makes the application exit with status 1.
void scheduleScreenshot(const ScreenshotRequest& request, QWidget* frame, int delayMs = 800);

// True once the screenshot was written (the program then ends instead of going on).
bool screenshotTaken();

}  // namespace qm
