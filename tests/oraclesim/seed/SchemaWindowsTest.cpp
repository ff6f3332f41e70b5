// Every statement the schema tools send (object picker, stored-code, trigger and view editors,
// browser, structure, constraints, indexes, table modification and editing, finder, object and
// constraint monitors, users, sequences, links, snapshots, object and trigger status), run
// through the client library on a fresh demo database, in the order the table below gives.
// A statement the server cannot run yet is an expected gap: the test fails when a gap closes
// without the table being updated, or when a new failure appears.
#include "OciLibrary.h"
#include "OracleError.h"
#include "OracleLogon.h"
#include "OracleQuery.h"
#include "OracleSession.h"
#include "SettingsStore.h"

#include <SimDb.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

struct WindowStatement {
  std::string key;  // the owner text, with "#n" when several statements share it
  QString sql;
  bool tmpl = false;
  QStringList binds;
};

std::vector<WindowStatement> loadStatements() {
  QFile f(OSIM_STATEMENTS);
  if (!f.open(QIODevice::ReadOnly)) return {};
  std::vector<WindowStatement> all;
  std::map<std::string, int> seen;
  for (const QByteArray& line : f.readAll().split('\n')) {
    if (line.trimmed().isEmpty()) continue;
    const QJsonObject o = QJsonDocument::fromJson(line).object();
    WindowStatement s;
    s.key = o.value("owner").toString().toStdString();
    s.sql = o.value("sql").toString();
    s.tmpl = o.value("template").toBool();
    for (const auto& b : o.value("binds").toArray()) s.binds << b.toString();
    ++seen[s.key];
    all.push_back(s);
  }
  std::map<std::string, int> n;
  for (auto& s : all)
    if (seen[s.key] > 1) s.key += "#" + std::to_string(++n[s.key]);
  return all;
}

// The windows this test answers for, by the start of their statements' owner text.
const char* const kWindows[] = {
    "TFrmSqlDb.CbUsuario", "TDmMain.QrySnapShot (object list", "TDmMain.QryObjeto (object list",
    "TFrmSqlDb object picker", "TFrmSqlDb.QryResult borrowed", "TFrmSqlDb Generate Select",
    "TFrmProcedure", "TFrmFunction", "TFrmPackage", "table picker", "TFrmTrigger,", "TFrmTriggerTable",
    "trigger editor", "TFrmView", "TFrmErroProc", "TFrmProcDependencia", "view editor", "TreeObject",
    "TDmBrowser", "Build", "ConstraintColumns", "ConstraintTable", "TFrmEstrutura", "TFrmTableDepen",
    "TFrmConstraint.", "TFrmConstraintCreateFK", "TFrmExportConstraint", "TFrmIndice",
    "TFrmIndexCreate", "TFrmTableModify", "TFrmTableEdit", "TFrmObjectFind", "TFrmObjectMonitor",
    "TFrmConstraintMonitor", "TFrmUser.", "TDmUser", "TFrmSequence", "TFrmLink", "TFrmDbLinkCreate",
    "TFrmSnap", "TFrmStatusObjeto", "TFrmObjInvalido", "TFrmTriggerDisable"};

bool ownedHere(const std::string& key) {
  for (const char* w : kWindows)
    if (key.rfind(w, 0) == 0) return true;
  return false;
}

enum class Expect {
  Rows,      // a query that returns at least one row on the demo database
  Runs,      // succeeds (DDL, DCL, a block; a query whose rows the demo may not have)
  Rejected,  // the server must refuse it; WHY starts with the error's code
  Gap,       // the server cannot run it yet; WHY: "ORA-nnnnn: what is missing" or "no rows: why"
  NotRun,    // text the window builds but never sends
};

struct Case {
  std::string key;
  Expect expect;
  std::string user;
  std::vector<std::pair<std::string, std::string>> fill;  // template placeholder -> demo text
  std::vector<std::pair<std::string, const char*>> binds; // bind -> value (nullptr: null)
  std::string why;
  // Column values of the first row, where the window relies on what the server stores.
  std::vector<std::pair<std::string, std::string>> first = {};
};

// Bind values most windows get: the demo's SCOTT schema.
const std::map<std::string, const char*> kDefaultBinds = {
    {"STRUSUARIO", "SCOTT"}, {"OWNER", "SCOTT"}, {"STRUSER", "SCOTT"}, {"TABLE_NAME", "EMP"},
    {"STRTABLE", "EMP"}};

const std::map<std::string, std::string> kPasswords = {
    {"SYSTEM", "MANAGER"}, {"SCOTT", "TIGER"}, {"OMS", "OMS"}};

// In the order they run: later statements build on what earlier ones created, as the windows
// do (a trigger is created, then disabled, enabled and dropped; a snapshot log comes before
// the snapshot that refreshes fast from it).
const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
    {"TFrmSqlDb.CbUsuario user list (main window's Query), session with DBA privilege", Expect::Rows, "SYSTEM", {{"TYPED_PREFIX", "S"}}, {}, ""},
    {"TFrmSqlDb.CbUsuario user list (main window's Query), session without DBA privilege", Expect::Rows, "SCOTT", {{"TYPED_PREFIX", "S"}}, {}, ""},
    {"TDmMain.QrySnapShot (object list for type SNAPSHOT; DBA_SNAPSHOTS after the DBA switch)", Expect::Rows, "SYSTEM", {}, {}, ""},
    {"TDmMain.QryObjeto (object list for every other type; one-line text as quoted for the SQL window's object picker; the shared module stores it as ten lines with other blanks; DBA_OBJECTS after the DBA switch)", Expect::Rows, "SYSTEM", {}, {{"STROBJETO", "EMP%"}, {"STRTIPO", "TABLE"}, {"STRUSUARIO", "SCOTT"}}, ""},
    {"TFrmSqlDb object picker, TABLE > Count (written to the editor and run)", Expect::Rows, "SYSTEM", {{"OWNER", "SCOTT"}, {"TABLE", "EMP"}}, {}, ""},
    {"TFrmSqlDb object picker, TABLE > Edit Table (written to the editor and run; grid editable)", Expect::Rows, "SYSTEM", {{"OWNER", "SCOTT"}, {"TABLE", "EMP"}}, {}, ""},
    {"TFrmSqlDb object picker, VIEW > Select (written to the editor and run)", Expect::Rows, "SYSTEM", {{"OWNER", "OMS"}, {"VIEW", "ORDER_TOTALS_V"}}, {}, ""},
    {"TFrmSqlDb.QryResult borrowed by Generate Select (five lines)", Expect::Rows, "SCOTT", {}, {{"OWNER", "SCOTT"}, {"TABLE_NAME", "EMP"}}, ""},
    {"TFrmSqlDb Generate Select output (one line per column, last comma removed; written to the editor, not run)", Expect::Rows, "SCOTT", {{"COLUMN_1", "EMPNO"}, {"COLUMN_N", "ENAME"}, {"OWNER", "SCOTT"}, {"TABLE", "EMP"}}, {}, ""},
    {"TFrmProcedure, TFrmProcedureMdi: QryProcedure (header row)", Expect::Rows, "SCOTT", {}, {{"STRPROC", "RAISE_SALARY"}}, "", {{"STATUS", "VALID"}}},
    {"TFrmFunction, TFrmFunctionMdi: QryProcedure (header row)", Expect::Rows, "SCOTT", {}, {{"STRPROC", "DEPT_TOTAL"}}, ""},
    {"TFrmPackage, TFrmPackageMdi: QryProcedure (header row)", Expect::Rows, "SCOTT", {}, {{"STRPROC", "PKG"}}, ""},
    {"TFrmPackageBody, TFrmPackageBodyMdi: QryProcedure (header row)", Expect::Rows, "SCOTT", {}, {{"STRPROC", "PKG"}}, ""},
    {"TFrmProcedure, TFrmProcedureMdi: QryProcBody (source lines; worker thread; no ORDER BY)", Expect::Rows, "SCOTT", {}, {{"STRPROC", "RAISE_SALARY"}}, "", {{"TEXT", "  (EMP_ID NUMBER) IS"}}},
    {"TFrmFunction, TFrmFunctionMdi: QryProcBody (source lines; worker thread; no ORDER BY)", Expect::Rows, "SCOTT", {}, {{"STRPROC", "DEPT_TOTAL"}}, ""},
    {"TFrmPackage, TFrmPackageMdi: QryProcBody (source lines; worker thread; no ORDER BY)", Expect::Rows, "SCOTT", {}, {{"STRPROC", "PKG"}}, ""},
    {"TFrmPackageBody, TFrmPackageBodyMdi: QryProcBody (source lines; worker thread; no ORDER BY)", Expect::Rows, "SCOTT", {}, {{"STRPROC", "PKG"}}, ""},
    {"TFrmProcedure and all kinds but TFrmProcedureMdi: QryTable (table picker drop-down; variable set to typed text + '%')", Expect::Rows, "SCOTT", {}, {{"TABLE_NAME", "EMP"}}, ""},
    {"TFrmProcedure and all kinds but TFrmProcedureMdi: QryColumn (table picker Generate Select / Generate Update)", Expect::Rows, "SCOTT", {}, {{"OWNER", "SCOTT"}, {"TABLE_NAME", "EMP"}}, ""},
    {"table picker Generate Select output (copied to the clipboard; lines separated by CR alone)", Expect::NotRun, "SCOTT", {}, {}, "clipboard text"},
    {"table picker Generate Update: primary-key constraint look-up (editor's own QryExec, ten lines)", Expect::Rows, "SCOTT", {{"OWNER", "SCOTT"}, {"TABLE", "EMP"}}, {}, ""},
    {"table picker Generate Update: primary-key column look-up (editor's own QryExec, ten lines; no ORDER BY POSITION)", Expect::Rows, "SCOTT", {{"OWNER", "SCOTT"}, {"TABLE", "EMP"}, {"CONSTRAINT_NAME", "PK_EMP"}}, {}, ""},
    {"table picker Generate Update output (copied to the clipboard, not run; lines separated by CR alone; a skeleton without commas)", Expect::NotRun, "SCOTT", {}, {}, "clipboard text"},
    {"TFrmProcedure, TFrmProcedureMdi: Compile (editor's own QryExec runs the whole editor text; first line built from ALL_SOURCE line 1)", Expect::Runs, "SCOTT", {{"OWNER", "SCOTT"}, {"NAME", "RAISE_SALARY"}, {"LINE_1_TEXT_TRIMMED", "(emp_id number) is"}, {"LINE_2_TEXT", "begin\n  update emp set sal = sal * 1.1 where empno = emp_id;"}, {"LINE_N_TEXT", "end;"}}, {}, ""},
    {"TFrmFunction, TFrmFunctionMdi: Compile (editor's own QryExec runs the whole editor text; first line built from ALL_SOURCE line 1)", Expect::Runs, "SCOTT", {{"OWNER", "SCOTT"}, {"NAME", "DEPT_TOTAL"}, {"LINE_1_TEXT_TRIMMED", "(p_deptno number) return number is"}, {"LINE_2_TEXT", "  v_total number;\nbegin\n  select sum(sal) into v_total from emp where deptno = p_deptno;\n  return nvl(v_total, 0);"}, {"LINE_N_TEXT", "end;"}}, {}, ""},
    {"TFrmPackage, TFrmPackageMdi: Compile (editor's own QryExec runs the whole editor text; first line built from ALL_SOURCE line 1)", Expect::Runs, "SCOTT", {{"OWNER", "SCOTT"}, {"NAME", "PKG"}, {"LINE_1_TEXT_TRIMMED", "is"}, {"LINE_2_TEXT", "  function annual_salary (p_empno number) return number;\n  procedure give_bonus (p_empno number, p_amount number);"}, {"LINE_N_TEXT", "end pkg;"}}, {}, ""},
    {"TFrmPackageBody, TFrmPackageBodyMdi: Compile (editor's own QryExec runs the whole editor text; first line built from ALL_SOURCE line 1)", Expect::Runs, "SCOTT", {{"OWNER", "SCOTT"}, {"NAME", "PKG"}, {"LINE_1_TEXT_TRIMMED", "is"}, {"LINE_2_TEXT", "  function annual_salary (p_empno number) return number is\n    v_sal number;\n  begin\n    select sal * 12 + nvl(comm, 0) into v_sal from emp where empno = p_empno;\n    return v_sal;\n  end;\n  procedure give_bonus (p_empno number, p_amount number) is\n  begin\n    insert into bonus (ename, job, sal, comm)\n      select ename, job, sal, p_amount from emp where empno = p_empno;\n  end;"}, {"LINE_N_TEXT", "end pkg;"}}, {}, ""},
    {"TFrmProcedure (edge case: first editor line loaded for SCOTT.RAISE_SALARY; a fragment)", Expect::NotRun, "SCOTT", {}, {}, "a fragment of the first editor line"},
    {"TFrmTrigger, TFrmTriggerMdi: QryTrigger", Expect::Rows, "SCOTT", {}, {{"STRUSUARIO", "SCOTT"}, {"STRTRIGGER", "EMP_SAL_CHECK"}}, "", {{"TRIGGER_TYPE", "BEFORE EACH ROW"}, {"TRIGGERING_EVENT", "INSERT OR UPDATE"}, {"TABLE_OWNER", "SCOTT"}, {"STATUS", "ENABLED"}}},
    {"TFrmTriggerTable: QryTrigger (all triggers of one table)", Expect::Rows, "SCOTT", {}, {{"STRUSUARIO", "SCOTT"}, {"STRTABLE", "EMP"}}, ""},
    {"TFrmTrigger, TFrmTriggerMdi, TFrmTriggerTable: QryStatus", Expect::Rows, "SCOTT", {}, {{"OWNER", "SCOTT"}, {"OBJECT_NAME", "EMP_SAL_CHECK"}}, ""},
    {"trigger editor Compile / Show Sql: assembled text (lines separated by CR alone; <TIMING> is BEFORE or AFTER; <EVENTS> e.g. '  INSERT  OR UPDATE  OR DELETE '; body lines CR LF; run on TDmMain.QryExec after confirmation)", Expect::Runs, "SCOTT", {{"TABLE_OWNER", "SCOTT"}, {"TRIGGER_NAME", "DEPT_CHANGES"}, {"TIMING", "BEFORE"}, {"EVENTS", "  INSERT  OR UPDATE "}, {"TABLE_NAME", "DEPT"}, {"TRIGGER_BODY", "begin\r\n  :new.loc := upper(:new.loc);\r\nend;"}}, {}, ""},
    {"trigger editor Disable Trigger (TDmMain.QryExec; errors ignored)", Expect::Runs, "SCOTT", {{"TABLE_OWNER", "SCOTT"}, {"TRIGGER_NAME", "DEPT_CHANGES"}}, {}, ""},
    {"trigger editor EnableTrigger (TDmMain.QryExec; errors ignored)", Expect::Runs, "SCOTT", {{"TABLE_OWNER", "SCOTT"}, {"TRIGGER_NAME", "DEPT_CHANGES"}}, {}, ""},
    {"trigger editor DropTrigger (TDmMain.QryExec; errors ignored)", Expect::Runs, "SCOTT", {{"TABLE_OWNER", "SCOTT"}, {"TRIGGER_NAME", "DEPT_CHANGES"}}, {}, ""},
    {"TFrmView, TFrmViewMdi: QryView (session without DBA privilege)", Expect::Rows, "SCOTT", {}, {{"OWNER", "SCOTT"}, {"VIEW_NAME", "EMP_DEPT_V"}}, ""},
    {"TFrmView, TFrmViewMdi: QryView with DBA privilege (DBA_VIEWS in place of ALL_VIEWS; exact letter case of the switched text not given)", Expect::Rows, "SYSTEM", {}, {{"OWNER", "SCOTT"}, {"VIEW_NAME", "EMP_DEPT_V"}}, ""},
    {"TFrmView, TFrmViewMdi: status via the main window's Query (five lines), DBA privilege", Expect::Rows, "SYSTEM", {}, {{"OWNER", "SCOTT"}, {"OBJECT_NAME", "EMP_DEPT_V"}}, ""},
    {"TFrmView, TFrmViewMdi: status via the main window's Query (five lines), no DBA privilege", Expect::Rows, "SCOTT", {}, {{"OWNER", "SCOTT"}, {"OBJECT_NAME", "EMP_DEPT_V"}}, ""},
    {"TFrmView, TFrmViewMdi: Compile View via the main window's Query (three lines)", Expect::Runs, "SCOTT", {{"OWNER", "SCOTT"}, {"VIEW", "EMP_DEPT_V"}}, {}, ""},
    {"TFrmErroProc.QryErroProc (Show Errors; no ORDER BY, no TYPE condition)", Expect::Rows, "SCOTT", {}, {{"STRUSUARIO", "SCOTT"}, {"STRPROC", "FIRE_CLERK"}}, "", {{"LINE", "4"}, {"TYPE", "PROCEDURE"}}},
    {"TFrmProcDependencia.QryDependencia (Dependences)", Expect::Rows, "SCOTT", {}, {{"OWNER", "SCOTT"}, {"NAME", "RAISE_SALARY"}}, ""},
    {"view editor Compile View, restated in the table of how each editor compiles (three lines)", Expect::Runs, "SCOTT", {{"OWNER", "SCOTT"}, {"VIEW", "CLERKS_V"}}, {}, ""},
    {"TreeObject popup \"Table Edit\" (MenuTableEdit1) -> TFrmTableEdit.QryTable", Expect::Rows, "SCOTT", {{"OWNER_LOWER", "scott"}, {"TABLE_LOWER", "emp"}}, {}, ""},
    {"TDmBrowser.QryOwnerObject", Expect::Rows, "SCOTT", {}, {{"OBJECT_TYPE", "TABLE"}}, ""},
    {"TDmBrowser.QryObject", Expect::Rows, "SCOTT", {}, {{"OBJECT_TYPE", "PROCEDURE"}, {"OWNER", "SCOTT"}}, ""},
    {"TDmBrowser.QryUser", Expect::Rows, "SCOTT", {}, {}, ""},
    {"TDmBrowser.QryTablespace", Expect::Rows, "SYSTEM", {}, {}, ""},
    {"TDmBrowser.QryDataFile", Expect::Rows, "SYSTEM", {}, {{"TABLESPACE_NAME", "USERS"}}, ""},
    {"TDmBrowser.QryColumn", Expect::Rows, "SCOTT", {}, {{"OWNER", "SCOTT"}, {"TABLE_NAME", "EMP"}}, ""},
    {"TDmBrowser.QryIndex", Expect::Rows, "SCOTT", {}, {{"OWNER", "SCOTT"}, {"TABLE_NAME", "EMP"}}, ""},
    {"TDmBrowser.QryIndColumn", Expect::Rows, "SCOTT", {}, {{"OWNER", "SCOTT"}, {"INDEX_NAME", "EMP_DEPT_JOB_IX"}}, ""},
    {"TDmBrowser.QryTrigger", Expect::Rows, "SCOTT", {}, {{"OWNER", "SCOTT"}, {"TABLE_NAME", "EMP"}}, ""},
    {"TDmBrowser.QryConsType", Expect::Rows, "SCOTT", {}, {{"TABLE_NAME", "EMPLOYEES"}, {"OWNER", "SCOTT"}}, ""},
    {"TDmBrowser.QryConstraint", Expect::Rows, "SCOTT", {}, {{"TABLE_NAME", "EMPLOYEES"}, {"OWNER", "SCOTT"}, {"CONSTRAINT_TYPE", "R"}}, ""},
    {"TDmBrowser.QryConsColumn", Expect::Rows, "SCOTT", {}, {{"OWNER", "SCOTT"}, {"TABLE_NAME", "EMP"}, {"CONSTRAINT_NAME", "PK_EMP"}}, "", {{"COLUMN_NAME", "EMPNO"}, {"POSITION", "1"}}},
    {"TDmBrowser.QrySnapLog", Expect::Rows, "SYSTEM", {}, {{"TABLE_NAME", "PRICE_HISTORY"}, {"OWNER", "OMS"}}, ""},
    {"BuildCreateTableScript (column read, run on the SQL window's QryResult)", Expect::Rows, "SCOTT", {}, {{"OWNER", "SCOTT"}, {"TABLE_NAME", "EMP"}}, "", {{"COLUMN_NAME", "EMPNO"}, {"DATA_TYPE", "NUMBER"}, {"DATA_PRECISION", "4"}, {"DATA_SCALE", "0"}}},
    {"BuildCreateTableScript (generated text, not run)", Expect::NotRun, "SYSTEM", {}, {}, "generated text"},
    {"ConstraintColumns (UnitObjStr)", Expect::Rows, "SYSTEM", {}, {{"OWNER", "SCOTT"}, {"TABLE_NAME", nullptr}, {"CONSTRAINT_NAME", "FK_EMPLOYEES_DEPT"}}, ""},
    {"ConstraintTable (UnitObjStr)", Expect::Rows, "SYSTEM", {}, {{"OWNER", "SCOTT"}, {"CONSTRAINT_NAME", "FK_EMPLOYEES_DEPT"}}, ""},
    {"BuildForeignKeyScript (UnitObjStr)", Expect::Rows, "SYSTEM", {}, {{"OWNER", "SCOTT"}, {"TABLE_NAME", nullptr}, {"CONSTRAINT_NAME", nullptr}, {"CONSTRAINT_TYPE", "R"}}, ""},
    {"BuildForeignKeyScript (generated script text, not run)", Expect::NotRun, "SYSTEM", {}, {}, "generated text"},
    {"BuildReferencingKeyScript (primary-key name)", Expect::Rows, "SYSTEM", {}, {{"OWNER", "SCOTT"}, {"TABLE_NAME", "DEPT"}}, ""},
    {"BuildReferencingKeyScript (referencing keys)", Expect::Rows, "SYSTEM", {}, {{"R_OWNER", "SCOTT"}, {"R_CONSTRAINT_NAME", "PK_DEPT"}}, ""},
    {"BuildCreateIndexCommand (clipboard text of the index list, not run)", Expect::NotRun, "SYSTEM", {}, {}, "clipboard text"},
    {"BuildAddPrimaryKey (run by TFrmConstraintPK OK through its QryExec)", Expect::Runs, "SCOTT", {{"TABLE_OWNER", "SCOTT"}, {"TABLE", "BONUS"}, {"CONSTRAINT_NAME", "PK_BONUS"}, {"COLUMN_1", "ENAME"}, {"COLUMN_N", "JOB"}}, {}, ""},
    {"BuildAddForeignKey, on-delete-cascade ticked (run by TFrmConstraintCreateFK Ok through its QryExec)", Expect::Runs, "SCOTT", {{"OWNER", "SCOTT"}, {"TABLE", "PROJECT_HOURS"}, {"CONSTRAINT_NAME", "FK_PROJECT_HOURS_PROJECTS"}, {"COLUMN_1", "EMPNO"}, {"COLUMN_N", "PROJECT_NO"}, {"R_OWNER", "SCOTT"}, {"R_TABLE", "EMP_PROJECTS"}, {"R_COLUMN_1", "EMPNO"}, {"R_COLUMN_N", "PROJECT_NO"}}, {}, ""},
    {"BuildAddForeignKey, on-delete-cascade not ticked (run by TFrmConstraintCreateFK Ok through its QryExec)", Expect::Runs, "SCOTT", {{"OWNER", "SCOTT"}, {"TABLE", "PROJECT_EXPENSES"}, {"CONSTRAINT_NAME", "FK_PROJECT_EXPENSES_PROJECTS"}, {"COLUMN_1", "EMPNO"}, {"COLUMN_N", "PROJECT_NO"}, {"R_OWNER", "SCOTT"}, {"R_TABLE", "EMP_PROJECTS"}, {"R_COLUMN_1", "EMPNO"}, {"R_COLUMN_N", "PROJECT_NO"}}, {}, ""},
    {"BuildCreateIndex, unique ticked, tablespace given, default storage (run by TFrmIndexCreate OK through its QryExec)", Expect::Runs, "SCOTT", {{"INDEX_OWNER_TRIMMED", "SCOTT"}, {"INDEX_NAME", "DEPT_NAME_LOC_UX"}, {"TABLE_OWNER_TRIMMED", "SCOTT"}, {"TABLE_TRIMMED", "DEPT"}, {"COLUMN_1", "DNAME"}, {"COLUMN_N", "LOC"}, {"TABLESPACE", "USERS"}}, {}, ""},
    {"BuildCreateIndex, unique not ticked, tablespace blank, default storage (run by TFrmIndexCreate OK through its QryExec)", Expect::Runs, "SYSTEM", {{"INDEX_OWNER_TRIMMED", "OMS"}, {"INDEX_NAME", "PAYMENTS_INVOICE_IX"}, {"TABLE_OWNER_TRIMMED", "OMS"}, {"TABLE_TRIMMED", "PAYMENTS"}, {"COLUMN_1", "INVOICE_ID"}, {"COLUMN_N", "PAID"}}, {}, ""},
    {"BuildConstraintStateChange, action disable (run by TFrmConstraint popup through its QryExec)", Expect::Runs, "SCOTT", {{"OWNER", "SCOTT"}, {"TABLE", "EMP"}, {"CONSTRAINT_NAME", "CK_EMP_SAL"}}, {}, ""},
    {"BuildConstraintStateChange, action enable (run by TFrmConstraint popup through its QryExec)", Expect::Runs, "SCOTT", {{"OWNER", "SCOTT"}, {"TABLE", "EMP"}, {"CONSTRAINT_NAME", "CK_EMP_SAL"}}, {}, ""},
    {"BuildConstraintStateChange, action drop (run by TFrmConstraint popup through its QryExec)", Expect::Runs, "SYSTEM", {{"OWNER", "OMS"}, {"TABLE", "WAREHOUSES"}, {"CONSTRAINT_NAME", "UQ_WAREHOUSES_NAME"}}, {}, ""},
    {"BuildConstraintStateChange, action drop with cascade (run by TFrmConstraint popup through its QryExec)", Expect::Runs, "SCOTT", {{"OWNER", "SCOTT"}, {"TABLE", "BONUS"}, {"CONSTRAINT_NAME", "PK_BONUS"}}, {}, ""},
    {"BuildModifyColumn, VARCHAR2 or CHAR, nullability unchanged (run by TFrmTableModify Apply Changes)", Expect::Runs, "SCOTT", {{"OWNER", "SCOTT"}, {"TABLE", "EMPLOYEES"}, {"COLUMN", "FIRST_NAME"}, {"VARCHAR2_OR_CHAR", "VARCHAR2"}, {"DATA_LENGTH", "30"}}, {}, ""},
    {"BuildModifyColumn, NUMBER with precision and scale, nullability changed (run by TFrmTableModify Apply Changes)", Expect::Runs, "SCOTT", {{"OWNER", "SCOTT"}, {"TABLE", "EMPLOYEES"}, {"COLUMN", "SALARY"}, {"DATA_PRECISION", "9"}, {"DATA_SCALE", "2"}, {"NULL_OR_NOT_NULL", "NOT NULL"}}, {}, ""},
    {"BuildModifyColumn, NUMBER with precision and null scale, nullability unchanged (run by TFrmTableModify Apply Changes)", Expect::Runs, "SCOTT", {{"OWNER", "SCOTT"}, {"TABLE", "EMPLOYEES"}, {"COLUMN", "MANAGER_ID"}, {"DATA_PRECISION", "8"}}, {}, ""},
    {"BuildModifyColumn, type without type part (DATE, LONG, RAW, LONG RAW, NUMBER without precision), nullability changed (run by TFrmTableModify Apply Changes)", Expect::Runs, "SCOTT", {{"OWNER", "SCOTT"}, {"TABLE", "EMPLOYEES"}, {"COLUMN", "HIRE_DATE"}, {"NULL_OR_NOT_NULL", "NOT NULL"}}, {}, ""},
    {"BuildModifyColumn, type without type part and nullability unchanged (server rejects it; run by TFrmTableModify Apply Changes)", Expect::Rejected, "SCOTT", {{"OWNER", "SCOTT"}, {"TABLE", "EMPLOYEES"}, {"COLUMN", "HIRE_DATE"}}, {}, "ORA-"},
    {"BuildColumnComment (run by TFrmTableModify Apply Changes)", Expect::Runs, "SCOTT", {{"OWNER", "SCOTT"}, {"TABLE", "EMPLOYEES"}, {"COLUMN", "LAST_NAME"}, {"COMMENT_TRIMMED_QUOTES_NOT_DOUBLED", "Family name"}}, {}, ""},
    {"BuildCreateSnapshotLog (run by TFrmEstrutura \"Create SnapLog\" through its QryExec)", Expect::Runs, "SYSTEM", {{"OWNER", "OMS"}, {"TABLE", "PRODUCTS"}}, {}, ""},
    {"TFrmEstrutura.QryColumn", Expect::Rows, "SYSTEM", {}, {{"STRTABLE", "EMP"}, {"STRUSER", "SCOTT"}}, ""},
    {"TFrmEstrutura.QryTable", Expect::Rows, "SYSTEM", {}, {{"OWNER", "SCOTT"}, {"TABLE_NAME", "EMP"}}, ""},
    {"TFrmEstrutura.QryTableBand", Expect::Rows, "SYSTEM", {}, {{"STRTABLE", "EMP"}, {"STRUSER", "SCOTT"}}, "", {{"RECORDSIZE", "136"}}},
    {"TFrmEstrutura.QryComment", Expect::Rows, "SYSTEM", {}, {{"OWNER", "SCOTT"}, {"TABLE_NAME", "EMP"}, {"COLUMN_NAME", "SAL"}}, ""},
    {"TFrmEstrutura \"FK External\" primary-key look-up (TDmMain.QryExec)", Expect::Rows, "SYSTEM", {{"TABLE", "DEPT"}, {"OWNER", "SCOTT"}}, {}, ""},
    {"TFrmTableDepen.QryDepen", Expect::Rows, "SCOTT", {}, {{"CONSTRAINT_NAME", "PK_DEPT"}}, "", {{"TABLE_NAME", "EMP"}, {"CONSTRAINT_NAME", "FK_DEPTNO"}}},
    {"TFrmConstraint.QryConstraint", Expect::Rows, "SYSTEM", {}, {{"OWNER", "SCOTT"}, {"TABLE_NAME", "EMPLOYEES"}}, "", {{"CONSTRAINT_NAME", "UQ_EMPLOYEES_EMAIL"}, {"TYPE", "UNIQUE"}}},
    {"TFrmConstraint.QryConsColumn", Expect::Rows, "SCOTT", {}, {{"OWNER", "SCOTT"}, {"TABLE_NAME", "EMPLOYEES"}, {"CONSTRAINT_NAME", "UQ_EMPLOYEES_EMAIL"}}, ""},
    {"TFrmConstraint.QryConstraint_R", Expect::Rows, "SCOTT", {}, {{"OWNER", "SCOTT"}, {"CONSTRAINT_NAME", "FK_EMPLOYEES_DEPT"}}, ""},
    {"TFrmConstraintCreateFK.QryUser", Expect::Rows, "SCOTT", {}, {}, ""},
    {"TFrmConstraintCreateFK.QryTable", Expect::Rows, "SCOTT", {}, {{"OWNER", "SCOTT"}, {"TABLE_NAME", "E"}}, ""},
    {"TFrmConstraintCreateFK.QryColumn", Expect::Rows, "SCOTT", {}, {{"OWNER", "SCOTT"}, {"TABLE_NAME", "DEPT"}}, ""},
    {"TFrmConstraintCreateFK.QryColumnRefer", Expect::Rows, "SCOTT", {}, {{"OWNER", "SCOTT"}, {"TABLE_NAME", "DEPT"}}, ""},
    {"TFrmExportConstraint.Qry (CbOwner drop-down)", Expect::Rows, "SYSTEM", {{"OWNER_TEXT_UPPER", "SC"}}, {}, ""},
    {"TFrmExportConstraint.Qry (CbTable drop-down)", Expect::Rows, "SYSTEM", {{"OWNER_TEXT_UPPER", "SCOTT"}, {"TABLE_TEXT_UPPER", "E"}}, {}, ""},
    {"TFrmIndice.QryIndice", Expect::Rows, "SCOTT", {}, {{"STRTABLE", "EMP"}, {"STRUSUARIO", "SCOTT"}}, ""},
    {"TFrmIndice.QryIndiceCol", Expect::Rows, "SCOTT", {}, {{"INDEX_NAME", "EMP_DEPT_JOB_IX"}, {"INDEX_OWNER", "SCOTT"}}, ""},
    {"TFrmIndexCreate.QryColumn", Expect::Rows, "SCOTT", {}, {{"TABLE_NAME", "EMP"}, {"OWNER", "SCOTT"}}, ""},
    {"TFrmIndexCreate.QryTable", Expect::Rows, "SCOTT", {}, {{"OWNER", "SCOTT"}, {"TABLE_NAME", nullptr}}, ""},
    {"TFrmIndexCreate.QryUser", Expect::Rows, "SCOTT", {}, {}, ""},
    {"TFrmIndexCreate.QryTablespace", Expect::Rows, "SCOTT", {}, {}, ""},
    {"TFrmTableModify.QryTableSt (work table creation)", Expect::Runs, "SCOTT", {}, {}, ""},
    {"TFrmTableModify.QryAddTable (loading block)", Expect::Runs, "SCOTT", {}, {{"TABLE_NAME", "EMP"}, {"OWNER", "SCOTT"}}, ""},
    {"TFrmTableModify.QryColumn (editable rows)", Expect::Rows, "SCOTT", {}, {{"OWNER", "SCOTT"}, {"TABLE_NAME", "EMP"}}, ""},
    {"TFrmTableModify.QryColumn2 (loaded copy, same statement as QryColumn)", Expect::Rows, "SCOTT", {}, {{"OWNER", "SCOTT"}, {"TABLE_NAME", "EMP"}}, ""},
    {"TFrmTableModify.QryUser", Expect::Rows, "SCOTT", {}, {}, ""},
    {"TFrmTableModify.QryTable", Expect::Rows, "SCOTT", {}, {{"OWNER", "SCOTT"}, {"TABLE_NAME", "EMP"}}, ""},
    {"TFrmTableEdit.QryTable (opening statement, also shown in MemoSql)", Expect::Rows, "SYSTEM", {{"OWNER_LOWER", "oms"}, {"TABLE_LOWER", "customers"}}, {}, ""},
    {"TFrmObjectFind.QryFindObject", Expect::Rows, "SCOTT", {}, {{"OBJECT_NAME", "EMP%"}}, ""},
    {"TFrmObjectFind.QryFindText", Expect::Rows, "SCOTT", {}, {{"TEXT", "%EMP%"}, {"OWNER", nullptr}, {"TYPE", nullptr}, {"SYS1", "SYS"}, {"SYSTEM1", "SYSTEM"}}, ""},
    {"TFrmObjectFind.QryOwner", Expect::Rows, "SCOTT", {}, {}, ""},
    {"TFrmObjectMonitor.QryObject", Expect::Rows, "SYSTEM", {}, {}, ""},
    {"TFrmObjectMonitor.QrySource", Expect::Rows, "SYSTEM", {}, {{"OWNER", "SCOTT"}, {"NAME", "PKG"}, {"TYPE", "PACKAGE BODY"}}, ""},
    {"TFrmConstraintMonitor.QryConstraint", Expect::Rows, "SYSTEM", {}, {{"STATUS", "DISABLED"}}, ""},
    {"TFrmConstraintMonitor.QryConstraint (DbaViews: after ReplaceAll, upper-cased)", Expect::Rows, "SYSTEM", {}, {{"STATUS", nullptr}}, ""},
    {"TFrmUser.QryUser", Expect::Rows, "SYSTEM", {}, {}, ""},
    {"TFrmUser.QryDireitoUser", Expect::Rows, "SYSTEM", {}, {{"GRANTEE", "SCOTT"}}, ""},
    {"TFrmUser.QryRole", Expect::Rows, "SYSTEM", {}, {}, ""},
    {"TFrmUser.QryDireito", Expect::Rows, "SYSTEM", {}, {}, ""},
    {"TFrmUser.QryExec (fill tablespace pickers)", Expect::Rows, "SYSTEM", {}, {}, ""},
    {"TFrmUser.QryExec (fill profile picker)", Expect::Rows, "SYSTEM", {}, {}, ""},
    {"TFrmUser.QryExec (Apply, new user)", Expect::Runs, "SYSTEM", {{"USER", "QM_TRIAL"}, {"PASSWORD", "trial1"}}, {}, ""},
    {"TFrmUser.QryExec (Apply, password changed)", Expect::Runs, "SYSTEM", {{"USER", "QM_TRIAL"}, {"PASSWORD", "trial2"}}, {}, ""},
    {"TFrmUser.QryExec (Apply)#1", Expect::Runs, "SYSTEM", {{"USER", "QM_TRIAL"}, {"DEFAULT_TABLESPACE", "USERS"}}, {}, ""},
    {"TFrmUser.QryExec (Apply)#2", Expect::Runs, "SYSTEM", {{"USER", "QM_TRIAL"}, {"TEMPORARY_TABLESPACE", "TEMP"}}, {}, ""},
    {"TFrmUser.QryExec (Apply)#3", Expect::Runs, "SYSTEM", {{"USER", "QM_TRIAL"}, {"PROFILE", "SHORT_LIFE"}}, {}, ""},
    {"TFrmUser.QryExec (Grant)", Expect::Runs, "SYSTEM", {{"USER", "QM_TRIAL"}, {"ROLE_OR_SYSTEM_PRIVILEGE", "CONNECT"}}, {}, ""},
    {"TFrmUser.QryExec (Revoke)", Expect::Runs, "SYSTEM", {{"USER", "QM_TRIAL"}, {"ROLE_OR_SYSTEM_PRIVILEGE", "CONNECT"}}, {}, ""},
    {"TFrmUser.QryExec (Drop)", Expect::Runs, "SYSTEM", {{"USERNAME", "QM_TRIAL"}}, {}, ""},
    {"TDmUser.QryTables", Expect::Rows, "SCOTT", {}, {}, ""},
    {"TDmUser.QryUser", Expect::Rows, "SYSTEM", {}, {}, ""},
    {"TDmUser.QryDireitos", Expect::Rows, "SYSTEM", {}, {{"USERNAME", "CLERK"}}, ""},
    {"TFrmSequence.QrySequence", Expect::Rows, "SCOTT", {}, {}, "", {{"SEQUENCE_NAME", "DEPT_SEQ"}, {"INCREMENT_BY", "10"}, {"CYCLE_FLAG", "Y"}, {"CACHE_SIZE", "0"}}},
    {"TFrmSequenceCreate.QryUser", Expect::Rows, "SCOTT", {}, {}, ""},
    {"TFrmSequenceCreate.QryUser (DbaViews)", Expect::Rows, "SYSTEM", {}, {}, ""},
    {"TFrmSequenceCreate.QryExec", Expect::Runs, "SCOTT", {{"OWNER", "SCOTT"}, {"NAME", "TICKET_SEQ"}, {"INCREMENT", "5"}, {"START", "10"}, {"MAXVALUE", "1000"}}, {}, ""},
    {"TFrmSequenceCreate.QryExec (example)", Expect::Runs, "SCOTT", {}, {}, ""},
    {"TFrmSequence.QryExec (Drop Sequence)", Expect::Runs, "SCOTT", {{"SEQUENCE_OWNER", "SCOTT"}, {"SEQUENCE_NAME", "S1"}}, {}, ""},
    {"TFrmLink.QryLink", Expect::Rows, "SCOTT", {}, {}, ""},
    {"TFrmLink.QryLink (DbaViews)", Expect::Rows, "SYSTEM", {}, {}, ""},
    {"TFrmDbLinkCreate.QryExec (private)", Expect::Runs, "SCOTT", {{"DB_LINK", "SALES.WORLD"}, {"REMOTE_USER", "OMS"}, {"PASSWORD", "OMS"}, {"SERVICE", "SIMDB"}}, {}, ""},
    {"TFrmDbLinkCreate.QryExec (public)", Expect::Runs, "SYSTEM", {{"DB_LINK", "HQ.WORLD"}, {"REMOTE_USER", "SCOTT"}, {"PASSWORD", "TIGER"}, {"SERVICE", "SIMDB"}}, {}, ""},
    {"TFrmLink.QryExec (Test DbLink)", Expect::Rows, "SCOTT", {{"DB_LINK", "SALES.WORLD"}}, {}, ""},
    {"TFrmLink.QryExec (Drop DBLink, owner PUBLIC)", Expect::Runs, "SYSTEM", {{"DB_LINK", "HQ.WORLD"}}, {}, ""},
    {"TFrmLink.QryExec (Drop DBLink, other owner)", Expect::Runs, "SCOTT", {{"DB_LINK", "SALES.WORLD"}}, {}, ""},
    {"TFrmSnapCreate own statement object (OK)", Expect::Runs, "SYSTEM", {{"OWNER", "OMS"}, {"NAME", "PRODUCT_SNAP"}, {"TABLESPACE", "USERS"}, {"STORAGE_TEXT", "STORAGE ( INITIAL 100K NEXT 100K MINEXTENTS 1 MAXEXTENTS 121 PCTINCREASE 0)"}, {"FORCE|FAST|COMPLETE", "FAST"}, {"START_WITH", "SYSDATE"}, {"NEXT", "SYSDATE + 1"}, {"QUERY_TEXT", "SELECT * FROM OMS.PRODUCTS"}}, {}, ""},
    {"TFrmSnapCreate own statement object (OK, initial values)", Expect::Runs, "SYSTEM", {{"OWNER", "OMS"}, {"NAME", "CUSTOMER_SNAP"}, {"NEXT", "SYSDATE + 7"}, {"QUERY_TEXT", "SELECT * FROM OMS.CUSTOMERS"}}, {}, ""},
    {"TFrmSnapshot.QrySnapshot", Expect::Rows, "SYSTEM", {}, {{"STRUSUARIO", "OMS"}, {"STRSNAP", "PRODUCT_SNAP"}}, ""},
    {"TFrmSnapAll.QrySnapshot", Expect::Rows, "SYSTEM", {}, {{"NAME", nullptr}, {"BROKEN", nullptr}}, ""},
    {"TFrmSnapCreate owner list", Expect::Rows, "SCOTT", {}, {{"USERNAME", "S"}}, ""},
    {"TFrmSnapCreate tablespace list", Expect::Rows, "SCOTT", {}, {}, ""},
    {"TFrmSnapAll own statement object (Refresh Snapshot Complete)", Expect::Runs, "SYSTEM", {{"NAME", "OMS.PRODUCT_SNAP"}}, {}, ""},
    {"TFrmSnapAll own statement object (Refresh Snapshot Fast)", Expect::Runs, "SYSTEM", {{"NAME", "OMS.PRODUCT_SNAP"}}, {}, ""},
    {"TFrmSnapAll own statement object (Drop Snapshot)", Expect::Runs, "SYSTEM", {{"NAME", "OMS.CUSTOMER_SNAP"}}, {}, ""},
    {"TFrmStatusObjeto.QryObject", Expect::Rows, "SYSTEM", {}, {}, ""},
    {"TFrmStatusObjeto.QryObject (DbaViews)", Expect::Rows, "SYSTEM", {}, {}, ""},
    {"TFrmObjInvalido.QryObject", Expect::Rows, "SYSTEM", {}, {{"OBJECT_TYPE", "PROCEDURE"}}, ""},
    {"TFrmStatusObjeto Compile via TDmMain.QryExec", Expect::Runs, "SYSTEM", {{"OBJECT_TYPE", "PROCEDURE"}, {"OWNER", "SCOTT"}, {"OBJECT_NAME", "RAISE_SALARY"}}, {}, ""},
    {"TFrmStatusObjeto Compile (example)", Expect::Runs, "SYSTEM", {}, {}, ""},
    {"TFrmStatusObjeto Drop via TDmMain.QryExec", Expect::Runs, "SYSTEM", {{"OBJECT_TYPE", "FUNCTION"}, {"OWNER", "ACCOUNTS_RECEIVABLE_APP"}, {"OBJECT_NAME", "LEDGER_BALANCE"}}, {}, ""},
    {"TFrmTriggerDisable.QryTriggerDisable", Expect::Rows, "SYSTEM", {}, {{"STATUS", nullptr}}, ""},
    {"TFrmTriggerDisable Enable via TDmMain.QryExec", Expect::Runs, "SYSTEM", {{"OWNER", "OMS"}, {"TRIGGER_NAME", "ORDERS_AUDIT"}}, {}, ""},
    {"TFrmTriggerDisable Disable via TDmMain.QryExec", Expect::Runs, "SYSTEM", {{"OWNER", "OMS"}, {"TRIGGER_NAME", "ORDERS_AUDIT"}}, {}, ""},
    {"TFrmTriggerDisable Drop (button or menu) via TDmMain.QryExec", Expect::Runs, "SYSTEM", {{"OWNER", "OMS"}, {"TRIGGER_NAME", "STOCK_MOVEMENTS_CHECK"}}, {}, ""},
  };
  return all;
}

QString filled(const WindowStatement& s, const Case& c) {
  QString sql = s.sql;
  for (const auto& [name, value] : c.fill)
    sql.replace(QString::fromStdString("<" + name + ">"), QString::fromStdString(value));
  return sql;
}

class SchemaWindows : public ::testing::TestWithParam<bool> {
protected:
  void SetUp() override {
    if (!qmtest::SimDb::available()) GTEST_SKIP() << "simulated server not built";
    OciLibrary::setLibraryPath(QString::fromStdString(qmtest::SimDb::clientLibrary()));
    db = std::make_unique<qmtest::SimDb>(GetParam());  // true: the Oracle 7 server
    settings = std::make_unique<QTemporaryDir>();
    SettingsStore::setFolder(settings->path());
    ResetAliasListForTests();
  }
  void TearDown() override {
    sessions.clear();
    if (!db) return;
    SettingsStore::setFolder(QString());
    ResetAliasListForTests();
  }

  TOracleSession& session(const std::string& user) {
    auto& s = sessions[user];
    if (!s) {
      s = std::make_unique<TOracleSession>();
      s->setLogonUsername(QString::fromStdString(user));
      s->setLogonPassword(QString::fromStdString(kPasswords.at(user)));
      s->LogOn();
    }
    return *s;
  }

  // Rows fetched, or -1 for a statement that is no query. Raises the client's error.
  int run(TOracleSession& s, const QString& sql, const WindowStatement& st, const Case& c,
          std::map<std::string, std::string>& firstRow) {
    TOracleQuery q;
    q.setSession(&s);
    q.setSQL(sql);
    for (const QString& b : st.binds) {
      const std::string name = b.mid(1).toUpper().toStdString();
      auto it = std::find_if(c.binds.begin(), c.binds.end(), [&](auto& p) { return p.first == name; });
      const char* value = nullptr;
      if (it != c.binds.end()) value = it->second;
      else if (kDefaultBinds.count(name)) value = kDefaultBinds.at(name);
      else throw std::runtime_error("no value for bind " + name);
      q.DeclareVariable(b, otString);
      q.SetVariable(b, value ? QVariant(QString(value)) : QVariant());
    }
    q.Execute();
    if (!q.IsQuery()) return -1;
    int rows = 0;
    for (; !q.Eof(); q.Next()) {
      if (rows++ > 0) continue;
      for (int i = 0; i < q.FieldCount(); ++i)
        firstRow.emplace(q.FieldName(i).toStdString(), q.FieldAsString(i).toStdString());
    }
    return rows;
  }

  std::unique_ptr<qmtest::SimDb> db;
  std::unique_ptr<QTemporaryDir> settings;
  std::map<std::string, std::unique_ptr<TOracleSession>> sessions;
};

TEST(SchemaWindowCases, EveryStatementHasOneCase) {
  const auto statements = loadStatements();
  ASSERT_FALSE(statements.empty()) << "statement file not found: " << OSIM_STATEMENTS;
  std::set<std::string> owned, covered;
  for (const auto& s : statements)
    if (ownedHere(s.key)) owned.insert(s.key);
  for (const auto& c : cases()) {
    EXPECT_TRUE(owned.count(c.key)) << "case for no statement of these windows: " << c.key;
    EXPECT_TRUE(covered.insert(c.key).second) << "two cases for " << c.key;
  }
  for (const auto& k : owned) EXPECT_TRUE(covered.count(k)) << "statement without a case: " << k;
}

TEST_P(SchemaWindows, StatementsRunOnTheDemoDatabase) {
  std::map<std::string, WindowStatement> byKey;
  for (auto& s : loadStatements()) byKey[s.key] = s;
  static const QRegularExpression placeholder("<[A-Z][A-Z0-9_|]*>");
  for (const Case& c : cases()) {
    if (c.expect == Expect::NotRun || !byKey.count(c.key)) continue;
    const WindowStatement& st = byKey[c.key];
    const QString sql = filled(st, c);
    SCOPED_TRACE(c.key + "\n" + sql.toStdString());
    if (st.tmpl) {
      ASSERT_FALSE(placeholder.match(sql).hasMatch()) << "placeholder left unfilled";
    }
    int rows = 0;
    std::map<std::string, std::string> firstRow;
    QString error;
    try {
      rows = run(session(c.user), sql, st, c, firstRow);
    } catch (const EDatabaseError& e) {
      error = e.Message();
    } catch (const std::exception& e) {
      error = QString::fromStdString(e.what());
    }
    const std::string err = error.toStdString();
    switch (c.expect) {
      case Expect::Rows:
        if (!error.isEmpty()) {
          ADD_FAILURE() << err;
        } else {
          EXPECT_GT(rows, 0) << "the demo database should give this window rows";
          for (const auto& [column, value] : c.first) {
            auto it = firstRow.find(column);
            if (it == firstRow.end()) {
              ADD_FAILURE() << "no column " << column;
            } else {
              EXPECT_EQ(it->second, value) << column;
            }
          }
        }
        break;
      case Expect::Runs:
        EXPECT_TRUE(error.isEmpty()) << err;
        break;
      case Expect::Rejected:
        EXPECT_EQ(err.rfind(c.why, 0), 0u) << "expected the server to refuse it with " << c.why
                                            << ", got: " << (error.isEmpty() ? "success" : err);
        break;
      case Expect::Gap:
        if (c.why.rfind("no rows", 0) == 0) {
          EXPECT_TRUE(error.isEmpty()) << err;
          EXPECT_EQ(rows, 0) << "gap closed (" << c.why << "): expect rows now";
        } else {
          const std::string code = c.why.substr(0, c.why.find(':'));
          EXPECT_FALSE(error.isEmpty()) << "gap closed (" << c.why << "): update the case";
          if (!error.isEmpty()) {
            EXPECT_EQ(err.rfind(code, 0), 0u) << "another failure: " << err;
          }
        }
        break;
      case Expect::NotRun:
        break;
    }
  }
}

// What the windows' edge cases need from the demo content, counted as a DBA sees it.
TEST_P(SchemaWindows, TheDemoHasWhatTheWindowsShow) {
  struct Need {
    const char* what;
    const char* count;  // a select count(*) that must be at least MIN
    int min;
    const char* gap = nullptr;  // why the server cannot give it yet: then it must fall short
  };
  const Need needs[] = {
      {"a disabled foreign key", "select count(*) from dba_constraints where constraint_type = 'R' and status = 'DISABLED'", 2},
      {"a disabled check", "select count(*) from dba_constraints where constraint_type = 'C' and status = 'DISABLED' and owner in ('SCOTT', 'OMS')", 2},
      {"a foreign key that cascades deletes", "select count(*) from dba_constraints where delete_rule = 'CASCADE'", 3},
      {"unique keys", "select count(*) from dba_constraints where constraint_type = 'U' and owner in ('SCOTT', 'OMS')", 3},
      {"a table with P, R, U and C constraints", "select count(distinct constraint_type) from dba_constraints where owner = 'SCOTT' and table_name = 'EMPLOYEES'", 4},
      {"a two-column key in order", "select count(*) from dba_cons_columns where constraint_name = 'PK_EMP_PROJECTS' and column_name = 'PROJECT_NO' and position = 2", 1},
      {"a unique index in USERS", "select count(*) from dba_indexes where index_name = 'SALGRADE_GRADE_UX' and uniqueness = 'UNIQUE' and tablespace_name = 'USERS'", 1},
      {"a two-column index", "select count(*) from dba_ind_columns where index_owner = 'SCOTT' and index_name = 'EMP_DEPT_JOB_IX'", 2},
      {"EMP and EMPLOYEES with indexes and triggers", "select count(distinct table_name) from dba_triggers where table_owner = 'SCOTT' and table_name in ('EMP', 'EMPLOYEES')", 2},
      {"an invalid procedure", "select count(*) from dba_objects where status = 'INVALID' and object_type = 'PROCEDURE'", 2},
      {"an invalid function", "select count(*) from dba_objects where status = 'INVALID' and object_type = 'FUNCTION'", 1},
      {"an invalid package", "select count(*) from dba_objects where status = 'INVALID' and object_type = 'PACKAGE'", 1},
      {"an invalid package body", "select count(*) from dba_objects where status = 'INVALID' and object_type = 'PACKAGE BODY'", 1},
      {"an invalid trigger", "select count(*) from dba_objects where status = 'INVALID' and object_type = 'TRIGGER'", 1},
      {"a package with its valid body", "select count(*) from dba_objects where owner = 'SCOTT' and object_name = 'PKG' and status = 'VALID'", 2},
      {"a compilation error with its place", "select count(*) from dba_errors where owner = 'SCOTT' and name = 'FIRE_CLERK' and line = 4 and text like 'PLS-00103%'", 1},
      {"an invalid unit of an owner longer than 20 characters", "select count(*) from dba_objects where length(owner) > 20 and status = 'INVALID'", 1},
      {"a unit of 120 lines", "select count(*) from dba_source where owner = 'SCOTT' and name = 'SALARY_REPORT' and type = 'PROCEDURE'", 120},
      {"a disabled trigger", "select count(*) from dba_triggers where status = 'DISABLED'", 2},
      {"a trigger owned by another user than its table", "select count(*) from dba_triggers where owner <> table_owner", 1},
      {"a trigger named like its table", "select count(*) from dba_triggers where trigger_name = table_name", 1},
      {"sequences", "select count(*) from dba_sequences where sequence_owner in ('SCOTT', 'OMS')", 6},
      {"views", "select count(*) from dba_views where owner in ('SCOTT', 'OMS')", 5},
      {"table and column comments", "select count(*) from dba_col_comments where owner = 'SCOTT' and comments is not null", 3},
      {"private and public synonyms", "select count(*) from dba_objects where object_type = 'SYNONYM' and owner in ('PUBLIC', 'SCOTT', 'OMS')", 4},
      {"object grants to a role, one with grant option", "select count(*) from dba_tab_privs where grantee = 'OMS_READER' or grantable = 'YES'", 4},
      {"a role granted to a role", "select count(*) from dba_role_privs where grantee = 'OMS_CLERK' and granted_role = 'OMS_READER'", 1},
      {"a role whose name needs quotes", "select count(*) from dba_roles where role = 'Report_Readers'", 1},
      {"source of SYS and SYSTEM, for the finder's exclusion", "select count(*) from dba_source where owner in ('SYS', 'SYSTEM')", 1},
      {"an invalid view", "select count(*) from dba_objects where object_type = 'VIEW' and status = 'INVALID'", 1},
      {"a view's compilation errors", "select count(*) from dba_errors where owner = 'OMS' and name = 'OLD_RATES_V' and type = 'VIEW' and text like 'ORA-00942%'", 1},
      {"a view's check option as a type V constraint", "select count(*) from dba_constraints where constraint_type = 'V' and constraint_name = 'CK_CLERKS_V' and table_name = 'CLERKS_V'", 1},
      {"an index with its own storage", "select count(*) from dba_indexes where index_name = 'EMP_ENAME_IX' and initial_extent = 16384 and next_extent = 16384 and pct_increase = 0", 1},
      {"a public synonym in the synonym view", "select count(*) from dba_synonyms where owner = 'PUBLIC' and synonym_name = 'OMS_PRODUCTS' and table_owner = 'OMS' and table_name = 'PRODUCTS'", 1},
  };
  TOracleSession& s = session("SYSTEM");
  for (const Need& n : needs) {
    TOracleQuery q;
    q.setSession(&s);
    q.setSQL(n.count);
    try {
      q.Execute();
      if (n.gap) {
        EXPECT_LT(q.FieldAsInteger(0), n.min) << "gap closed (" << n.gap << "): " << n.what
                                              << " can go into the seed now";
      } else {
        EXPECT_GE(q.FieldAsInteger(0), n.min) << n.what;
      }
    } catch (const EDatabaseError& e) {
      if (!n.gap) ADD_FAILURE() << n.what << ": " << e.Message().toStdString();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Versions, SchemaWindows, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Oracle7" : "Oracle8"; });

}  // namespace
