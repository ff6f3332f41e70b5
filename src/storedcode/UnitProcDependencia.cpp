#include "UnitProcDependencia.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <map>

#include "controls/DataGrid.h"
#include "dbaccess/OracleDataSet.h"
#include "shell/ListKit.h"

using namespace qm::kit;

const QStringList TFrmProcDependencia::SqlDependencia = {
    "select A.* from ALL_DEPENDENCIES A WHERE A.OWNER = :OWNER AND A.NAME = :NAME "
    "ORDER BY A.REFERENCED_OWNER, A.REFERENCED_TYPE"};

namespace {

// The four referenced-object columns under their short titles; the others stay hidden.
const std::map<QString, QString>& titles() {
  static const std::map<QString, QString> t = {{"REFERENCED_OWNER", "R_OWNER"},
                                               {"REFERENCED_NAME", "R_NAME"},
                                               {"REFERENCED_TYPE", "R_TYPE"},
                                               {"REFERENCED_LINK_NAME", "LINK"}};
  return t;
}

class DependencyModel : public TOracleDataModel {
public:
  using TOracleDataModel::TOracleDataModel;
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    QVariant v = TOracleDataModel::headerData(section, o, role);
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return v;
    auto it = titles().find(v.toString());
    return it == titles().end() ? v : QVariant(it->second);
  }
};

}  // namespace

TFrmProcDependencia::TFrmProcDependencia(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmProcDependencia"));
  setWindowTitle(QStringLiteral("Dependences"));
  setModal(true);
  resize(620, 360);

  QryDependencia = makeDataSet(this, "QryDependencia", SqlDependencia, true);
  QryDependencia->DeclareVariable(QStringLiteral("OWNER"), otString);
  QryDependencia->DeclareVariable(QStringLiteral("NAME"), otString);
  DsDependencia = new DependencyModel(QryDependencia, this);
  DsDependencia->setObjectName(QStringLiteral("DsDependencia"));
  GridDependencia = makeGrid(this, "GridDependencia", DsDependencia, QryDependencia);
  connect(QryDependencia, &TOracleDataSet::AfterOpen, GridDependencia, [this] {
    for (int c = 0; c < QryDependencia->FieldCount(); ++c)
      GridDependencia->setColumnHidden(c, !titles().count(QryDependencia->Fields(c).FieldName()));
    fitColumns(GridDependencia);
  });

  LblDependencia = new QLabel(this);
  LblDependencia->setObjectName(QStringLiteral("LblDependencia"));
  QFont bold = LblDependencia->font();
  bold.setBold(true);
  LblDependencia->setFont(bold);
  BtnClose = new QToolButton(this);
  BtnClose->setObjectName(QStringLiteral("BtnClose"));
  BtnClose->setText(QStringLiteral("Close"));
  connect(BtnClose, &QToolButton::clicked, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addWidget(LblDependencia);
  layout->addWidget(GridDependencia, 1);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(BtnClose);
  layout->addLayout(row);
}

TFrmProcDependencia::~TFrmProcDependencia() { QryDependencia->disconnect(this); }

void TFrmProcDependencia::OpenDependencies(const QString& owner, const QString& name) {
  QryDependencia->Close();
  QryDependencia->ClearVariables();
  QryDependencia->SetVariable(QStringLiteral("OWNER"), owner);
  QryDependencia->SetVariable(QStringLiteral("NAME"), name);
  QryDependencia->Open();
  LblDependencia->setText(owner + QLatin1Char('.') + name);
}

void TFrmProcDependencia::done(int result) {
  QryDependencia->Close();
  QDialog::done(result);
}
