// What several storage windows share.
#pragma once

#include <QStringList>

class QWidget;

namespace qm::storage {

// Runs LINES on the shared statement object after asking with the statement and " Confirm!"
// (Yes/No). On No the statement object is left empty and nothing runs. An Oracle error is shown
// in a plain message box with its text alone; other errors propagate. True when it ran.
bool RunConfirmed(QWidget* parent, const QStringList& lines);

}  // namespace qm::storage
