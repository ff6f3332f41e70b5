#include "UnitReportOpen.h"

#include <QAction>

#include "ReportDesigner.h"

namespace qm {

TFrmReportOpen::TFrmReportOpen(QWidget* parent) : TFrmReport(parent) {
  setObjectName(QStringLiteral("TFrmReportOpen"));
  ActCreateReport->setVisible(false);
  QRDesigner->SetReport(report::Report());
}

}  // namespace qm
