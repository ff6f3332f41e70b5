// The OCI entry points as a table of function pointers, filled either from a dlopen()ed
// library (as the program loads it) or from the functions linked into the test, plus a small
// connection helper that the tests share.
#pragma once

#include <dlfcn.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "oci/oci.h"

namespace ocitest {

struct Api {
#define QM_API_MEMBER(name, params) name##_fn name = nullptr;
  QM_OCI_FUNCTIONS(QM_API_MEMBER)
  QM_OCI_SERVED_FUNCTIONS(QM_API_MEMBER)
#undef QM_API_MEMBER
  void (*setFault)(const char*) = nullptr;
  void* lib = nullptr;

  // Resolves every entry point from the library at PATH; throws with dlerror() otherwise.
  static Api load(const std::string& path) {
    Api a;
    a.lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!a.lib) throw std::runtime_error(dlerror());
#define QM_API_RESOLVE(name, params)                                            \
  a.name = reinterpret_cast<name##_fn>(dlsym(a.lib, #name));                    \
  if (!a.name) throw std::runtime_error(std::string("missing symbol ") + #name);
    QM_OCI_FUNCTIONS(QM_API_RESOLVE)
    QM_OCI_SERVED_FUNCTIONS(QM_API_RESOLVE)
#undef QM_API_RESOLVE
    a.setFault = reinterpret_cast<void (*)(const char*)>(dlsym(a.lib, "oraclesim_set_fault"));
    if (!a.setFault) throw std::runtime_error("missing symbol oraclesim_set_fault");
    return a;
  }
};

// The last error of ERR as (code, text without the trailing line break).
struct Err {
  int code = 0;
  std::string text;
};

inline Err lastError(const Api& oci, OCIError* err) {
  Err e;
  sb4 code = 0;
  OraText buf[OCI_ERROR_MAXMSG_SIZE2];
  buf[0] = 0;
  if (oci.OCIErrorGet(err, 1, nullptr, &code, buf, sizeof buf, OCI_HTYPE_ERROR) == OCI_NO_DATA) return e;
  e.code = code;
  e.text = reinterpret_cast<char*>(buf);
  while (!e.text.empty() && (e.text.back() == '\n' || e.text.back() == '\r')) e.text.pop_back();
  return e;
}

// One connection made the way the program makes it: environment, handles, attach, session.
struct Conn {
  const Api& oci;
  OCIEnv* env = nullptr;
  OCIError* err = nullptr;
  OCIServer* srv = nullptr;
  OCISvcCtx* svc = nullptr;
  OCISession* ses = nullptr;
  sword status = OCI_SUCCESS;  // of the last logon step

  explicit Conn(const Api& api, ub4 mode = OCI_THREADED) : oci(api) {
    oci.OCIEnvCreate(&env, mode, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    oci.OCIHandleAlloc(env, reinterpret_cast<void**>(&err), OCI_HTYPE_ERROR, 0, nullptr);
    oci.OCIHandleAlloc(env, reinterpret_cast<void**>(&srv), OCI_HTYPE_SERVER, 0, nullptr);
    oci.OCIHandleAlloc(env, reinterpret_cast<void**>(&svc), OCI_HTYPE_SVCCTX, 0, nullptr);
    oci.OCIHandleAlloc(env, reinterpret_cast<void**>(&ses), OCI_HTYPE_SESSION, 0, nullptr);
  }
  ~Conn() {
    if (env) oci.OCIHandleFree(env, OCI_HTYPE_ENV);
  }
  Conn(const Conn&) = delete;
  Conn& operator=(const Conn&) = delete;

  sword attach(const std::string& alias = std::string()) {
    status = oci.OCIServerAttach(srv, err, reinterpret_cast<const OraText*>(alias.c_str()),
                                 static_cast<sb4>(alias.size()), OCI_DEFAULT);
    if (status == OCI_SUCCESS) oci.OCIAttrSet(svc, OCI_HTYPE_SVCCTX, srv, 0, OCI_ATTR_SERVER, err);
    return status;
  }

  // Attach (unless attached) and begin a session; returns the OCISessionBegin status.
  sword logon(const std::string& user, const std::string& password, const std::string& alias = std::string(),
              ub4 mode = OCI_DEFAULT) {
    if (attach(alias) != OCI_SUCCESS) return status;
    oci.OCIAttrSet(ses, OCI_HTYPE_SESSION, const_cast<char*>(user.c_str()), static_cast<ub4>(user.size()),
                   OCI_ATTR_USERNAME, err);
    oci.OCIAttrSet(ses, OCI_HTYPE_SESSION, const_cast<char*>(password.c_str()),
                   static_cast<ub4>(password.size()), OCI_ATTR_PASSWORD, err);
    oci.OCIAttrSet(svc, OCI_HTYPE_SVCCTX, ses, 0, OCI_ATTR_SESSION, err);
    status = oci.OCISessionBegin(svc, err, ses, user.empty() && password.empty() ? OCI_CRED_EXT : OCI_CRED_RDBMS,
                                 mode);
    return status;
  }

  Err error() const { return lastError(oci, err); }

  OCIStmt* prepare(const std::string& sql) {
    OCIStmt* st = nullptr;
    oci.OCIHandleAlloc(env, reinterpret_cast<void**>(&st), OCI_HTYPE_STMT, 0, nullptr);
    oci.OCIStmtPrepare(st, err, reinterpret_cast<const OraText*>(sql.c_str()), static_cast<ub4>(sql.size()),
                       OCI_NTV_SYNTAX, OCI_DEFAULT);
    return st;
  }

  // Prepares and runs a statement that is not a query; returns the execute status.
  sword run(const std::string& sql) {
    OCIStmt* st = prepare(sql);
    sword rc = oci.OCIStmtExecute(svc, st, err, 1, 0, nullptr, nullptr, OCI_DEFAULT);
    oci.OCIHandleFree(st, OCI_HTYPE_STMT);
    return rc;
  }

  ub2 attrUb2(OCIStmt* st, ub4 attr) {
    ub2 v = 0;
    oci.OCIAttrGet(st, OCI_HTYPE_STMT, &v, nullptr, attr, err);
    return v;
  }
  ub4 attrUb4(OCIStmt* st, ub4 attr) {
    ub4 v = 0;
    oci.OCIAttrGet(st, OCI_HTYPE_STMT, &v, nullptr, attr, err);
    return v;
  }
};

}  // namespace ocitest
