#pragma once

#include <QString>

class QWidget;

namespace qmtest {

// Saves a picture of the widget under <build>/screenshots/NAME.png for a person to look at;
// never compare pixels of it in a test. Returns the file written (empty on failure).
QString saveShot(QWidget* widget, const QString& name);
// The same with the program's other visible windows over it where they stand (a list or menu
// that pops up is a window of its own), without showing or activating anything.
QString saveShotWithPopups(QWidget* widget, const QString& name);

}  // namespace qmtest
