#include "StorageFixture.h"

#include "dbaccess/OracleDataSet.h"
#include "dbaccess/OracleQuery.h"

int* StorageTest::countStatements(QObject* window) {
  counters_.push_back(std::make_unique<int>(0));
  int* n = counters_.back().get();
  for (TOracleQuery* q : window->findChildren<TOracleQuery*>())
    QObject::connect(q, &TOracleQuery::BeforeQuery, q, [n] { ++*n; });
  for (TOracleDataSet* ds : window->findChildren<TOracleDataSet*>())
    QObject::connect(&ds->Query(), &TOracleQuery::BeforeQuery, ds, [n] { ++*n; });
  return n;
}
