// Pasting names and values into generated statements.
#pragma once

#include <QString>

namespace qm {
// A plain identifier (upper-case letter first, then A-Z 0-9 _ $ #, not a reserved word) stays
// as it is; anything else is written in double quotes (inner double quotes doubled).
QString QuoteName(const QString& name);
bool IsPlainIdentifier(const QString& name);
bool IsReservedWord(const QString& upperWord);
// The value as a string literal: single quotes around it, inner quotes doubled.
QString QuoteLiteral(const QString& value);
}  // namespace qm
