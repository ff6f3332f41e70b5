// Shared by the tests that load the built liboraclesim.so: the library loaded once, a fresh
// database per test, and a query helper that fetches the way the program does.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "OciApi.h"
#include "SimDb.h"

namespace ocitest {

inline const Api& library() {
  static Api api = Api::load(qmtest::SimDb::clientLibrary());
  return api;
}

class ClientTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!qmtest::SimDb::available()) GTEST_SKIP() << "simulated client library not built";
    db = std::make_unique<qmtest::SimDb>();
  }
  void TearDown() override {
    if (qmtest::SimDb::available()) library().setFault("");
  }
  const Api& oci = library();
  std::unique_ptr<qmtest::SimDb> db;
};

using Rows = std::vector<std::vector<std::string>>;

// Runs a query, every column defined as a string, 25 rows a fetch; NULL reads as "<null>".
// On failure returns no rows and sets FAILED to the error code.
inline Rows query(Conn& c, const std::string& sql, int* failed = nullptr) {
  Rows rows;
  if (failed) *failed = 0;
  OCIStmt* st = c.prepare(sql);
  auto fail = [&] {
    int code = c.error().code;
    if (failed) *failed = code;
    else ADD_FAILURE() << sql << ": " << c.error().text;
    c.oci.OCIHandleFree(st, OCI_HTYPE_STMT);
    return Rows();
  };
  if (c.oci.OCIStmtExecute(c.svc, st, c.err, 0, 0, nullptr, nullptr, OCI_DEFAULT) != OCI_SUCCESS) return fail();
  ub4 ncols = c.attrUb4(st, OCI_ATTR_PARAM_COUNT);
  const int batch = 25, width = 512;
  std::vector<char> buf(static_cast<size_t>(ncols) * batch * width);
  std::vector<sb2> ind(static_cast<size_t>(ncols) * batch);
  for (ub4 i = 0; i < ncols; ++i)
    c.oci.OCIDefineByPos(st, nullptr, c.err, i + 1, &buf[static_cast<size_t>(i) * batch * width], width, SQLT_STR,
                         &ind[static_cast<size_t>(i) * batch], nullptr, nullptr, OCI_DEFAULT);
  for (;;) {
    sword rc = c.oci.OCIStmtFetch(st, c.err, batch, OCI_FETCH_NEXT, OCI_DEFAULT);
    if (rc != OCI_SUCCESS && rc != OCI_NO_DATA) return fail();
    ub4 n = c.attrUb4(st, OCI_ATTR_ROWS_FETCHED);
    for (ub4 r = 0; r < n; ++r) {
      std::vector<std::string> row;
      for (ub4 i = 0; i < ncols; ++i) {
        size_t k = static_cast<size_t>(i) * batch + r;
        row.push_back(ind[k] == -1 ? "<null>" : std::string(&buf[k * width]));
      }
      rows.push_back(row);
    }
    if (rc == OCI_NO_DATA || n < static_cast<ub4>(batch)) break;
  }
  c.oci.OCIHandleFree(st, OCI_HTYPE_STMT);
  return rows;
}

inline std::string scalar(Conn& c, const std::string& sql) {
  Rows r = query(c, sql);
  return r.empty() || r[0].empty() ? std::string("<none>") : r[0][0];
}

}  // namespace ocitest
