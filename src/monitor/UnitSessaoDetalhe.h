// "Session Details": one session's V$SESSION row, the statement it runs, and from there its
// statistics, the objects it uses, SQL trace and kill. A modal dialog, freed when closed.
#pragma once

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QToolButton;
class TOracleDataSet;
class TOracleQuery;

namespace qm {
class SqlEditor;
}

class TFrmSessaoDetalhe : public QDialog {
  Q_OBJECT
public:
  static const QStringList SqlDetailSession;
  static const QStringList SqlSql;
  static const QStringList SqlTrace;

  explicit TFrmSessaoDetalhe(QWidget* parent = nullptr);
  ~TFrmSessaoDetalhe() override;

  TOracleDataSet* QryDetailSession;  // :SID, :SERIAL (strings)
  TOracleDataSet* QrySql;            // :ADDRESS, :HASH_VALUE (strings)
  TOracleQuery* QryTrace;            // :SID, :SERIAL# (integers)

  QToolButton* BtnRefresh;
  QToolButton* BtnClose;
  QToolButton* BtnDisconect;
  QToolButton* BtnStatistics;
  QToolButton* BtnTrace;
  QToolButton* BtnObj;
  QLineEdit* EdSid;
  QLineEdit* EdSerial;
  QLineEdit* EdUser;
  QLineEdit* EdOsUser;
  QLineEdit* EdProgram;
  QLineEdit* EdMachine;
  QLineEdit* EdStatusLock;
  QLineEdit* EdStatus;
  QLineEdit* EdAudSid;
  qm::SqlEditor* MemoSql;

  // What a caller supplies before showing the dialog.
  void OpenSession(const QString& sid, const QString& serial);
  void OpenStatement(const QString& address, const QString& hashValue);
  // The statement text from QrySql's rows into MemoSql (empty when QrySql is closed).
  void AssembleText();

  void BtnRefreshClick();
  void BtnCloseClick();
  void BtnDisconectClick();
  void BtnStatisticsClick();
  void BtnTraceClick();
  void BtnObjClick();

protected:
  void closeEvent(QCloseEvent* event) override;
  void done(int result) override;

private:
  void showRow();
  QString sessionText(const QString& field) const;
};
