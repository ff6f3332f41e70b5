// The user module, made at start-up: the connected user's tables, the users and the table
// grants of the current user. No window opens these sets; whoever opens QryUser gets
// QryDireitos following its current row.
#pragma once

#include <QObject>
#include <QStringList>

class TOracleDataSet;
class TOracleQuery;
class TOracleSession;

class TDmUser : public QObject {
  Q_OBJECT
public:
  static const QStringList SqlTables;
  static const QStringList SqlUser;
  static const QStringList SqlDireitos;

  explicit TDmUser(TOracleSession* session, QObject* parent = nullptr);
  ~TDmUser() override;

  TOracleDataSet* QryTables;
  TOracleDataSet* QryUser;
  TOracleDataSet* QryDireitos;
  TOracleQuery* QryGera;

  void QryUserAfterScroll();
};
