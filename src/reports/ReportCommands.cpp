// The reports library's commands: grid printing for every list window, the query report
// window of the SQL window's "Print Result" and the saved-report window of "Open Report".
#include <memory>

#include "UnitRepGrid.h"
#include "UnitReport.h"
#include "UnitReportOpen.h"
#include "shell/CommandRegistry.h"

void qmRegisterCommands_reports(qm::CommandRegistry& registry) {
  registry.printGrid = [](QTableView* grid, const QString& title) { qm::TFrmRepGrid::PrintGrid(grid, title); };
  registry.printQuery = [](QWidget* parent, const QString& statement) {
    auto w = std::make_unique<qm::TFrmReport>(parent);
    w->OpenStatement(statement);
    w->exec();
  };
  registry.addWindow<qm::TFrmReport>(QStringLiteral("TFrmReport"));
  registry.addWindow<qm::TFrmReportOpen>(QStringLiteral("TFrmReportOpen"));
}
