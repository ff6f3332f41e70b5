// The saved-report window: the query report window without the list-report generator, opened
// with an empty statement and an empty report, for loading a report file.
#pragma once

#include "UnitReport.h"

namespace qm {

class TFrmReportOpen : public TFrmReport {
  Q_OBJECT
public:
  explicit TFrmReportOpen(QWidget* parent = nullptr);
};

}  // namespace qm
