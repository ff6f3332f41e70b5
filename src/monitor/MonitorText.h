// Text the monitors assemble, kept apart from the windows so it can be checked on its own.
#pragma once

#include <QString>
#include <QStringList>

namespace qm::monitor {

// ALTER SYSTEM KILL SESSION 'sid,serial#' (the values pasted as they are: they come from the
// server's own numeric columns; a quote in them is doubled all the same).
QString KillStatement(const QString& sid, const QString& serial);

// The statement text from its V$SQLTEXT pieces, in the order given (PIECE order): pieces joined
// with nothing between them, every line feed and carriage return removed, letter case kept.
QString JoinSqlPieces(const QStringList& pieces);

}  // namespace qm::monitor
