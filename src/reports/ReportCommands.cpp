// The reports library's commands: grid printing for every list window, the query report
// window and the saved-report window.
#include "UnitRepGrid.h"
#include "shell/CommandRegistry.h"

void qmRegisterCommands_reports(qm::CommandRegistry& registry) {
  registry.printGrid = [](QTableView* grid, const QString& title) { qm::TFrmRepGrid::PrintGrid(grid, title); };
}
