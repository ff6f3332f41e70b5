// Text the monitors assemble, kept apart from the windows so it can be checked on its own.
#pragma once

#include <QString>
#include <QStringList>

namespace qm::monitor {

// The statement text from its V$SQLTEXT pieces, in the order given (PIECE order): pieces joined
// with nothing between them, every line feed and carriage return removed, letter case kept.
QString JoinSqlPieces(const QStringList& pieces);

}  // namespace qm::monitor
