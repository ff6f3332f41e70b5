// Picture formats for numbers shown in grids: "#" an optional digit, "0" a required digit, "."
// the decimal point, "," thousands grouping, anything else (or text in quotes) printed as it
// stands, so "%" does not scale the value. "#0" gives 13 for 12.7, "##0.## %" gives "45.68 %"
// for 45.678 and "100 %" for 100; "#" gives nothing for 0.
#pragma once

#include <QString>

namespace qm {
QString FormatFloat(const QString& picture, double value);
}  // namespace qm
