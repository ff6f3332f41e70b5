// The object browser's dictionary queries, on the main session. The texts as written are kept;
// every switch derives the working text from them, so a logon without the DBA views after one
// with them reads the ALL_ views again.
#pragma once

#include <QObject>
#include <QStringList>
#include <QVector>

class TOracleDataSet;
class TOracleSession;

namespace qm {

class TDmBrowser : public QObject {
  Q_OBJECT
public:
  explicit TDmBrowser(TOracleSession* session, QObject* parent = nullptr);
  ~TDmBrowser() override;

  TOracleDataSet* QryOwnerObject;
  TOracleDataSet* QryObject;
  TOracleDataSet* QryUser;
  TOracleDataSet* QryTablespace;
  TOracleDataSet* QryDataFile;
  TOracleDataSet* QryColumn;
  TOracleDataSet* QryIndex;
  TOracleDataSet* QryIndColumn;
  TOracleDataSet* QryTrigger;
  TOracleDataSet* QryConsType;
  TOracleDataSet* QryConstraint;
  TOracleDataSet* QryConsColumn;
  TOracleDataSet* QrySnapLog;

  // DBA_ texts (all capitals) when DBAVIEWS, else the texts as written.
  void SwitchToDbaViews(bool dbaViews);
  // The text a result set was written with.
  QStringList StoredText(const TOracleDataSet* ds) const;

private:
  struct Entry {
    TOracleDataSet* ds;
    QStringList stored;
    QString from, to;  // the DBA_ rewrite; empty when the text stays
  };
  TOracleDataSet* add(const char* name, const QString& text, const QStringList& variables,
                      const char* from = nullptr, const char* to = nullptr);
  TOracleSession* session_;
  QVector<Entry> entries_;
};

}  // namespace qm
