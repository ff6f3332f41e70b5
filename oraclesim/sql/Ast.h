// Syntax tree of Oracle 8 SQL and PL/SQL as our parser produces it.
//
// Names: unquoted identifiers are upper-cased, "quoted" ones keep their case. Every node keeps
// the byte offset where it starts (`offset`) so name errors can report Oracle's parse offset;
// expressions also keep their end (`end`, exclusive) so the select list can be described with
// the text the user wrote.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/Types.h"
#include "sql/Lexer.h"

namespace osim::sql {

struct Query;
using QueryPtr = std::unique_ptr<Query>;
struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

// ---------------------------------------------------------------------------------------------
// Expressions (also PL/SQL conditions and values)

struct Expr {
  enum class Kind {
    Number,    // text: the literal as written ("1.5", "1e3")
    String,    // text: the value; '' is an empty string here, NULL to the translator
    Null,      // NULL
    Boolean,   // PL/SQL TRUE / FALSE: text "TRUE" or "FALSE"
    Name,      // parts: ["COL"], ["T","COL"], ["S","T","COL"]; outerJoin when followed by (+).
               // In PL/SQL also variables, records' fields, parameterless calls; in a
               // trigger body :new.col is [":NEW","COL"] (and :old.col [":OLD","COL"]).
    Star,      // *: parts empty; t.*: parts ["T"] (or ["S","T"])
    Bind,      // text: name upper-cased without colon; parts[0] is an indicator's name if any
    Unary,     // op "-", "+"; args[0]
    Binary,    // op "+", "-", "*", "/", "||", "**"; args[0], args[1]
    Compare,   // op "=", "<>" (also for != and ^=), "<", ">", "<=", ">="; args[0], args[1];
               // quantifier Any/All when the right side is a List or a Subquery
    And,       // args (two or more)
    Or,        // args (two or more)
    Not,       // args[0]
    IsNull,    // args[0]; negated for IS NOT NULL
    Between,   // args[0] BETWEEN args[1] AND args[2]; negated
    Like,      // args[0] LIKE args[1] [ESCAPE args[2]]; negated
    In,        // args[0] IN (args[1..]) or args[0] IN (subquery); negated. args[0] may be a List.
    Exists,    // subquery
    Subquery,  // scalar subquery (or the right side of IN / ANY / ALL / row comparison)
    Function,  // parts: ["F"], ["PKG","F"], ["S","PKG","F"]; args; argNames (empty or "NAME"
               // for name => value, one per arg); distinct (COUNT(DISTINCT x)); star (COUNT(*))
    Case,      // args: when1, then1, when2, then2, ... [else]; caseOperand for CASE x WHEN ...;
               // hasElse when the last arg is the ELSE value
    Prior,     // PRIOR args[0]
    Pseudo,    // text: ROWNUM, LEVEL, ROWID, USER, UID, SYSDATE; parts: qualifier of t.ROWID
    Sequence,  // parts: [schema,] sequence; text: NEXTVAL or CURRVAL
    List,      // (a, b, ...) on either side of IN or a comparison
    Attribute, // PL/SQL cursor attribute: parts: ["SQL"] or the cursor's name; text: FOUND,
               // NOTFOUND, ROWCOUNT, ISOPEN
  };
  enum class Quantifier { None, Any, All };

  Kind kind = Kind::Null;
  std::string text;
  std::string op;
  std::vector<std::string> parts;
  std::vector<ExprPtr> args;
  std::vector<std::string> argNames;
  QueryPtr subquery;
  ExprPtr caseOperand;
  Quantifier quantifier = Quantifier::None;
  bool negated = false;
  bool outerJoin = false;  // a column marked (+)
  bool distinct = false;
  bool star = false;
  bool hasElse = false;
  bool parenthesized = false;
  int offset = 0;  // first byte of the expression in the statement text
  int end = 0;     // one past its last byte
  int height = 1;  // levels of the tree below and including this node
};

// ---------------------------------------------------------------------------------------------
// Queries

struct SelectItem {
  ExprPtr expr;        // Kind::Star for * and t.*
  std::string alias;   // empty when none; upper-cased unless quoted
  bool hasAlias = false;
  std::string text;    // the expression as written (what describe names it after)
};

struct TableRef {
  // A table, view or synonym: schema may be empty, dblink empty unless name@link.
  std::string schema, name, dblink;
  QueryPtr subquery;   // set for an inline view (then name is empty)
  std::string alias;   // empty when none
  int offset = 0;      // offset of the name (or of the opening parenthesis)
};

struct OrderItem {
  ExprPtr expr;        // a Number literal means a position in the select list
  bool descending = false;
};

struct SelectCore {
  bool distinct = false;
  std::vector<SelectItem> items;
  std::vector<ExprPtr> into;  // PL/SQL SELECT ... INTO targets (Name or Bind)
  std::vector<TableRef> from;
  ExprPtr where;
  ExprPtr startWith;
  ExprPtr connectBy;  // contains Prior nodes
  std::vector<ExprPtr> groupBy;
  ExprPtr having;
  int offset = 0;     // offset of SELECT
};

struct Query {
  enum class Kind { Core, Union, UnionAll, Intersect, Minus };
  Kind kind = Kind::Core;
  std::unique_ptr<SelectCore> core;  // Kind::Core
  QueryPtr left, right;              // set operators
  std::vector<OrderItem> orderBy;
  bool forUpdate = false;
  std::vector<ExprPtr> forUpdateOf;  // Name nodes
  bool nowait = false;
  int offset = 0;
};

// ---------------------------------------------------------------------------------------------
// Types of columns and PL/SQL declarations

struct TypeSpec {
  std::string name;        // NUMBER, FLOAT, VARCHAR2, VARCHAR, CHAR, DATE, LONG, LONG RAW, RAW,
                           // ROWID, INTEGER, INT, SMALLINT, DECIMAL, REAL, BOOLEAN,
                           // BINARY_INTEGER, PLS_INTEGER, NATURAL, POSITIVE, MLSLABEL ...
  int size = 0;            // VARCHAR2(n), CHAR(n), RAW(n); 0 when not given
  int precision = 0;       // NUMBER(p[,s]), FLOAT(p); 0 when not given
  int scale = 0;
  bool hasSize = false;    // a length or precision was given
  bool hasScale = false;
  // PL/SQL anchored types: name%TYPE / name%ROWTYPE (anchor parts, e.g. ["EMP","SAL"]).
  enum class Anchor { None, Type, RowType } anchor = Anchor::None;
  std::vector<std::string> anchorParts;
  int offset = 0;
};

// ---------------------------------------------------------------------------------------------
// Statements

enum class StmtKind {
  Select, Insert, Update, Delete, Commit, Rollback, Savepoint, SetTransaction, LockTable,
  ExplainPlan, CreateTable, DropTable, AlterTable, CreateIndex, CreateView, CreateSequence,
  AlterSequence, CreateSynonym, Drop, Grant, Revoke, Comment, Truncate, Rename, AlterSession,
  AlterSystemKill, AlterSystemSwitchLogfile, AlterCompile, CreateUnit, AlterTrigger, PlsqlBlock,
  CreateUser, AlterUser, CreateRole, CreateDbLink, Generic,
  CreateTablespace, AlterTablespace, CreateRollbackSegment, AlterRollbackSegment,
  CreateSnapshot, CreateSnapshotLog,
};

struct Statement {
  explicit Statement(StmtKind k) : kind(k) {}
  virtual ~Statement() = default;
  StmtKind kind;
  StmtType type = StmtType::Unknown;  // OCI_ATTR_STMT_TYPE
  int functionCode = 0;               // OCI_ATTR_SQLFNCODE
  int offset = 0;                     // first keyword
  int end = 0;                        // end of the statement text (before a trailing ';')
};
using StatementPtr = std::unique_ptr<Statement>;

struct SelectStmt : Statement {
  SelectStmt() : Statement(StmtKind::Select) {}
  QueryPtr query;
};

struct Returning {
  std::vector<ExprPtr> exprs;   // RETURNING expr, ...
  std::vector<ExprPtr> into;    // INTO :b, ... (Bind, or Name in PL/SQL)
};

struct InsertStmt : Statement {
  InsertStmt() : Statement(StmtKind::Insert) {}
  TableRef table;
  std::vector<std::string> columns;   // empty: every column in table order
  std::vector<int> columnOffsets;
  std::vector<ExprPtr> values;        // VALUES (...); DEFAULT is a Name ["DEFAULT"]
  QueryPtr query;                     // INSERT ... SELECT
  Returning returning;
};

struct SetClause {
  std::vector<std::string> columns;   // one, or several for (a, b) = (subquery)
  std::vector<int> columnOffsets;
  ExprPtr value;                      // expression, or Subquery for the row form
};

struct UpdateStmt : Statement {
  UpdateStmt() : Statement(StmtKind::Update) {}
  TableRef table;
  std::vector<SetClause> sets;
  ExprPtr where;
  std::string currentOf;              // PL/SQL WHERE CURRENT OF cursor (then where is null)
  Returning returning;
};

struct DeleteStmt : Statement {
  DeleteStmt() : Statement(StmtKind::Delete) {}
  TableRef table;
  ExprPtr where;
  std::string currentOf;              // PL/SQL WHERE CURRENT OF cursor
  Returning returning;
};

// COMMIT [WORK] [COMMENT '...'], ROLLBACK [WORK] [TO [SAVEPOINT] name], SAVEPOINT name.
struct TransactionStmt : Statement {
  explicit TransactionStmt(StmtKind k) : Statement(k) {}
  std::string savepoint;              // ROLLBACK TO name, SAVEPOINT name
  std::string rollbackSegment;        // SET TRANSACTION USE ROLLBACK SEGMENT name
};

struct LockTableStmt : Statement {
  LockTableStmt() : Statement(StmtKind::LockTable) {}
  std::vector<TableRef> tables;
  std::string mode;                   // "ROW SHARE", "ROW EXCLUSIVE", "SHARE", "EXCLUSIVE", ...
  bool nowait = false;
};

struct ExplainPlanStmt : Statement {
  ExplainPlanStmt() : Statement(StmtKind::ExplainPlan) {}
  std::string statementId;            // SET STATEMENT_ID = '...'; empty when absent
  TableRef into;                      // INTO t; name empty when absent (PLAN_TABLE)
  StatementPtr statement;             // FOR stmt
  int statementOffset = 0;            // where the explained text starts
};

// A constraint, inline (on one column: columns empty) or out of line.
struct ConstraintDef {
  enum class Type { NotNull, Null, PrimaryKey, Unique, ForeignKey, Check };
  Type type = Type::Check;
  std::string name;                   // CONSTRAINT name; empty when system-named
  std::vector<std::string> columns;
  std::string refSchema, refTable;    // REFERENCES
  std::vector<std::string> refColumns;
  bool onDeleteCascade = false;
  ExprPtr check;
  int checkBegin = 0, checkEnd = 0;   // text of the CHECK condition (for the dictionary)
  bool disabled = false;              // DISABLE given
  std::vector<Token> options;         // USING INDEX ..., DEFERRABLE ...: kept as tokens
  int offset = 0;
};

struct ColumnDef {
  std::string name;
  TypeSpec type;
  ExprPtr defaultValue;
  int defaultBegin = 0, defaultEnd = 0;  // DEFAULT expression text as written
  std::vector<ConstraintDef> constraints;  // inline (NOT NULL, PRIMARY KEY, ...)
  int offset = 0;
};

// TABLESPACE x, STORAGE (...), PCTFREE n ...: a keyword and the tokens that follow it.
struct PhysicalClause {
  std::string keyword;                // TABLESPACE, STORAGE, PCTFREE, PCTUSED, INITRANS, ...
  std::vector<Token> tokens;          // for STORAGE the tokens inside the parentheses
  // LOB (cols) STORE AS [segment] (options): TOKENS are the columns.
  std::string lobSegment;
  std::vector<Token> lobOptions;
};

struct CreateTableStmt : Statement {
  CreateTableStmt() : Statement(StmtKind::CreateTable) {}
  std::string schema, name;
  int nameOffset = 0;
  std::vector<ColumnDef> columns;
  std::vector<ConstraintDef> constraints;   // out-of-line
  std::vector<PhysicalClause> clauses;
  QueryPtr asQuery;                         // CREATE TABLE t [(cols)] AS SELECT
};

struct AlterTableStmt : Statement {
  AlterTableStmt() : Statement(StmtKind::AlterTable) {}
  enum class Action {
    AddColumns, ModifyColumns, AddConstraints, EnableConstraint,
    DisableConstraint, DropConstraint, EnableAllTriggers, DisableAllTriggers, Physical, Rename,
  };
  std::string schema, name;
  Action action = Action::Physical;
  std::vector<ColumnDef> columns;             // ADD/MODIFY (MODIFY may omit the type: name empty)
  std::vector<ConstraintDef> constraints;     // ADD CONSTRAINT / ADD (...)
  std::string constraintName;                 // ENABLE/DISABLE/DROP CONSTRAINT name
  std::string constraintKind;                 // or PRIMARY KEY / UNIQUE (cols) for drop
  std::vector<std::string> constraintColumns;
  bool cascade = false;
  std::vector<PhysicalClause> clauses;
  std::string newName;                        // RENAME TO
};

struct CreateIndexStmt : Statement {
  CreateIndexStmt() : Statement(StmtKind::CreateIndex) {}
  bool unique = false;
  std::string schema, name;
  std::string tableSchema, table;
  std::vector<std::string> columns;
  std::vector<bool> descending;
  std::vector<PhysicalClause> clauses;
};

struct CreateViewStmt : Statement {
  CreateViewStmt() : Statement(StmtKind::CreateView) {}
  bool orReplace = false;
  bool force = false;
  std::string schema, name;
  std::vector<std::string> columns;   // optional column aliases
  QueryPtr query;
  int queryBegin = 0, queryEnd = 0;   // the view's text as stored in the dictionary
  bool withCheckOption = false;
  std::string checkConstraint;        // WITH CHECK OPTION CONSTRAINT name, if given
  bool withReadOnly = false;
};

// CREATE SEQUENCE / ALTER SEQUENCE with their options.
struct SequenceStmt : Statement {
  explicit SequenceStmt(StmtKind k) : Statement(k) {}
  std::string schema, name;
  bool hasIncrement = false, hasStart = false, hasMin = false, hasMax = false, hasCache = false;
  std::string increment, start, minValue, maxValue, cache;  // numbers as written ("-1")
  bool noMin = false, noMax = false, noCache = false;
  int cycle = -1;                     // -1 not given, 0 NOCYCLE, 1 CYCLE
  int order = -1;                     // -1 not given, 0 NOORDER, 1 ORDER
};

struct CreateSynonymStmt : Statement {
  CreateSynonymStmt() : Statement(StmtKind::CreateSynonym) {}
  bool orReplace = false;
  bool isPublic = false;
  std::string schema, name;
  std::string targetSchema, target, dblink;
};

// DROP <objectType> [schema.]name [CASCADE CONSTRAINTS | CASCADE | INCLUDING CONTENTS ...].
struct DropStmt : Statement {
  DropStmt() : Statement(StmtKind::Drop) {}
  std::string objectType;             // TABLE, VIEW, INDEX, SEQUENCE, SYNONYM, PUBLIC SYNONYM,
                                      // USER, ROLE, TABLESPACE, DATABASE LINK, PUBLIC DATABASE
                                      // LINK, PROCEDURE, FUNCTION, PACKAGE, PACKAGE BODY,
                                      // TRIGGER, ROLLBACK SEGMENT, SNAPSHOT, SNAPSHOT LOG, ...
  std::string schema, name;           // SNAPSHOT LOG ON t: name is the master table
  int nameOffset = 0;
  bool cascade = false;               // CASCADE, CASCADE CONSTRAINTS, INCLUDING CONTENTS
  std::vector<Token> options;         // what follows the name
};

struct DropTableStmt : Statement {     // also produced for DROP TABLE (a DropStmt is not)
  DropTableStmt() : Statement(StmtKind::DropTable) {}
  std::string schema, name;
  int nameOffset = 0;
  bool cascadeConstraints = false;
};

struct GrantStmt : Statement {
  explicit GrantStmt(StmtKind k) : Statement(k) {}  // Grant or Revoke
  // System privileges and roles (SELECT ANY TABLE, DBA, ...) or object privileges with `object`.
  std::vector<std::string> privileges;              // words joined by one space, upper case
  std::vector<std::vector<std::string>> privilegeColumns;  // UPDATE (a, b)
  std::string objectSchema, object;                 // ON [schema.]object; empty for system
  std::vector<std::string> grantees;                // users, roles, PUBLIC
  bool withAdminOption = false;
  bool withGrantOption = false;
  bool cascadeConstraints = false;                  // REVOKE ... CASCADE CONSTRAINTS
};

struct CommentStmt : Statement {
  CommentStmt() : Statement(StmtKind::Comment) {}
  bool onColumn = false;              // COMMENT ON COLUMN s.t.c / COMMENT ON TABLE s.t
  std::string schema, table, column;
  std::string text;                   // the comment ('' means remove it)
};

struct TruncateStmt : Statement {
  TruncateStmt() : Statement(StmtKind::Truncate) {}
  bool cluster = false;
  std::string schema, name;
  bool reuseStorage = false;
};

struct RenameStmt : Statement {
  RenameStmt() : Statement(StmtKind::Rename) {}
  std::string from, to;
};

// ALTER SESSION SET name = value [name = value ...].
struct AlterSessionStmt : Statement {
  AlterSessionStmt() : Statement(StmtKind::AlterSession) {}
  struct Setting {
    std::string name;                 // upper case: SQL_TRACE, OPTIMIZER_GOAL, NLS_DATE_FORMAT
    ExprPtr value;                    // Name (TRUE, RULE ...), String, Number or Bind
  };
  std::vector<Setting> settings;
};

struct AlterSystemKillStmt : Statement {
  AlterSystemKillStmt() : Statement(StmtKind::AlterSystemKill) {}
  std::string session;                // the literal, e.g. "12,345" (checked by the engine)
  int literalOffset = 0;
  bool immediate = false;
};

// ALTER PROCEDURE|FUNCTION|PACKAGE|VIEW|TRIGGER s.x COMPILE [BODY|SPECIFICATION].
struct AlterCompileStmt : Statement {
  AlterCompileStmt() : Statement(StmtKind::AlterCompile) {}
  std::string objectType;             // PROCEDURE, FUNCTION, PACKAGE, VIEW, TRIGGER
  std::string schema, name;
  std::string part;                   // "", "BODY", "SPECIFICATION", "PACKAGE"
};

// ALTER TRIGGER s.t ENABLE | DISABLE.
struct AlterTriggerStmt : Statement {
  AlterTriggerStmt() : Statement(StmtKind::AlterTrigger) {}
  std::string schema, name;
  bool enable = true;
};

// CREATE USER / ALTER USER. The password is a secret: never log or echo it.
struct UserStmt : Statement {
  explicit UserStmt(StmtKind k) : Statement(k) {}
  std::string name;
  bool hasPassword = false;
  bool identifiedExternally = false;
  std::string password;               // IDENTIFIED BY x (quoted: case kept)
  std::string defaultTablespace, temporaryTablespace, profile;
  struct Quota { std::string amount; std::string tablespace; };  // "10M", "UNLIMITED"
  std::vector<Quota> quotas;
  int accountLock = -1;               // ACCOUNT LOCK 1, UNLOCK 0, -1 not given
  bool passwordExpire = false;
  std::vector<std::string> defaultRoles;  // ALTER USER ... DEFAULT ROLE a, b | ALL | NONE
};

// CREATE ROLE name [NOT IDENTIFIED | IDENTIFIED BY pw].
struct CreateRoleStmt : Statement {
  CreateRoleStmt() : Statement(StmtKind::CreateRole) {}
  std::string name;
  std::string password;
  bool hasPassword = false;
};

// CREATE [PUBLIC] DATABASE LINK name [CONNECT TO user IDENTIFIED BY pw] [USING 'alias'].
struct CreateDbLinkStmt : Statement {
  CreateDbLinkStmt() : Statement(StmtKind::CreateDbLink) {}
  bool isPublic = false;
  std::string name;                   // may contain dots (LINK.WORLD)
  std::string user, password, usingAlias;
};

// STORAGE (INITIAL 10K NEXT 10K MINEXTENTS 1 MAXEXTENTS 121 PCTINCREASE 0 OPTIMAL 4M):
// keyword and value as written ("10K", "4M", "121", "UNLIMITED", "NULL"), in order.
using StorageList = std::vector<std::pair<std::string, std::string>>;

// DATAFILE 'file' [SIZE n[K|M]] [REUSE] [AUTOEXTEND OFF | ON [NEXT n] [MAXSIZE n|UNLIMITED]]
struct DataFileSpec {
  std::string file;
  std::string size;          // "5M"; empty when not given
  bool reuse = false;
  int autoextend = -1;       // -1 not given, 0 OFF, 1 ON
  std::string next, maxSize; // "1M", "UNLIMITED"
};

// CREATE TABLESPACE and ALTER TABLESPACE.
struct TablespaceStmt : Statement {
  explicit TablespaceStmt(StmtKind k) : Statement(k) {}
  std::string name;
  bool temporaryKeyword = false;     // CREATE TEMPORARY TABLESPACE
  std::vector<DataFileSpec> datafiles;  // DATAFILE / TEMPFILE / ADD DATAFILE
  StorageList defaultStorage;        // DEFAULT STORAGE (...)
  std::string minimumExtent;
  int temporary = -1;                // TEMPORARY 1 / PERMANENT 0 / not given -1
  // ALTER: "ADD DATAFILE", "ONLINE", "OFFLINE", "DEFAULT STORAGE", "TEMPORARY", "PERMANENT",
  // "COALESCE", "BEGIN BACKUP", "END BACKUP", "READ ONLY", "READ WRITE", "RENAME DATAFILE",
  // "MINIMUM EXTENT". CREATE may carry "ONLINE" / "OFFLINE" too.
  std::string action;
  std::string offlineMode;           // NORMAL, TEMPORARY, IMMEDIATE (OFFLINE)
  std::vector<std::string> renameFrom, renameTo;
};

// CREATE [PUBLIC] ROLLBACK SEGMENT / ALTER ROLLBACK SEGMENT.
struct RollbackSegmentStmt : Statement {
  explicit RollbackSegmentStmt(StmtKind k) : Statement(k) {}
  bool isPublic = false;
  std::string name;
  std::string tablespace;
  StorageList storage;
  std::string action;                // ALTER: "STORAGE", "ONLINE", "OFFLINE", "SHRINK"
  std::string shrinkTo;
};

// CREATE SNAPSHOT s.n [physical clauses] [REFRESH FAST|COMPLETE|FORCE] [START WITH d]
// [NEXT d] AS query.
struct CreateSnapshotStmt : Statement {
  CreateSnapshotStmt() : Statement(StmtKind::CreateSnapshot) {}
  std::string schema, name;
  std::vector<PhysicalClause> clauses;
  std::string refresh;               // FAST, COMPLETE, FORCE or empty
  ExprPtr startWith, next;
  int startBegin = 0, startEnd = 0, nextBegin = 0, nextEnd = 0;  // their text as written
  QueryPtr query;
  int queryBegin = 0, queryEnd = 0;
};

// CREATE SNAPSHOT LOG ON s.t [physical clauses].
struct CreateSnapshotLogStmt : Statement {
  CreateSnapshotLogStmt() : Statement(StmtKind::CreateSnapshotLog) {}
  std::string schema, table;
  std::vector<PhysicalClause> clauses;
};

// ---------------------------------------------------------------------------------------------
// PL/SQL

struct PlBlock;
struct PlStmt;
using PlStmtList = std::vector<std::unique_ptr<PlStmt>>;

struct PlParam {
  std::string name;
  enum class Mode { In, Out, InOut } mode = Mode::In;
  bool nocopy = false;
  TypeSpec type;
  ExprPtr defaultValue;
  int offset = 0;
  int defaultBegin = 0, defaultEnd = 0;  // the default's text in the statement
};

struct PlDecl {
  enum class Kind {
    Variable, Constant, Cursor, Exception, Pragma, Procedure, Function, Subtype, RecordType,
    TableType,
  };
  Kind kind = Kind::Variable;
  std::string name;
  TypeSpec type;                      // variable, constant; return type of a function/cursor
  bool notNull = false;
  ExprPtr init;                       // := or DEFAULT
  std::vector<PlParam> params;        // cursor, procedure, function
  QueryPtr query;                     // cursor IS select
  std::unique_ptr<PlBlock> body;      // nested procedure/function (null for a forward decl)
  std::vector<Token> pragma;          // PRAGMA ... tokens (EXCEPTION_INIT(e, -20001), ...)
  std::vector<std::pair<std::string, TypeSpec>> fields;  // RECORD (f t, ...)
  int offset = 0;
};

struct PlHandler {
  std::vector<std::string> exceptions;  // names (OTHERS, NO_DATA_FOUND, pkg.e ...), upper case
  PlStmtList body;
  int offset = 0;
};

struct PlBlock {
  std::string label;                  // <<label>>
  std::vector<PlDecl> decls;
  PlStmtList body;
  std::vector<PlHandler> handlers;
  int offset = 0;                     // DECLARE or BEGIN (or IS/AS of a unit)
  int end = 0;
};

struct PlStmt {
  enum class Kind {
    Null, Assign, If, Loop, While, ForRange, ForCursor, Exit, Call, Sql, Open, Fetch, Close,
    Raise, Return, Block, Goto,
  };
  Kind kind = Kind::Null;
  std::string label;                  // <<label>> before the statement; Exit: loop label; Goto
  ExprPtr target;                     // Assign: Name or Bind (or Function for x(i) := ...)
  ExprPtr value;                      // Assign value; Return value; Exit WHEN; While condition;
                                      // Call: the Function or Name expression
  // If: conditions[i] guards branches[i]; elseBranch (hasElse).
  std::vector<ExprPtr> conditions;
  std::vector<PlStmtList> branches;
  PlStmtList elseBranch;
  bool hasElse = false;
  PlStmtList body;                    // loops
  std::string loopVar;                // FOR i IN ..., FOR r IN cursor
  bool reverse = false;
  ExprPtr low, high;                  // ForRange
  std::string cursor;                 // ForCursor / Open / Fetch / Close: cursor name
  std::vector<ExprPtr> cursorArgs;
  QueryPtr query;                     // FOR r IN (select ...), OPEN c FOR select
  std::vector<ExprPtr> into;          // FETCH c INTO a, b
  StatementPtr sql;                   // SELECT INTO, INSERT, UPDATE, DELETE, COMMIT, ROLLBACK,
                                      // SAVEPOINT, LOCK TABLE, SET TRANSACTION
  std::string exception;              // RAISE name (empty: re-raise)
  std::unique_ptr<PlBlock> block;     // nested block
  int offset = 0;
  int end = 0;
};

// An anonymous block: [DECLARE ...] BEGIN ... END;
struct PlsqlBlockStmt : Statement {
  PlsqlBlockStmt() : Statement(StmtKind::PlsqlBlock) {}
  std::unique_ptr<PlBlock> block;
};

// A syntax error inside a stored unit: what ALL_ERRORS shows.
struct CompileError {
  int line = 0;          // of the unit's stored source (line 1 is the one with PROCEDURE ...)
  int position = 0;      // column in that line, 1-based
  std::string text;      // "PLS-00103: Encountered the symbol ..." 
};

// CREATE [OR REPLACE] PROCEDURE | FUNCTION | PACKAGE [BODY] | TRIGGER.
// The statement itself parses whenever its header does; errors in the body do not fail the
// statement (Oracle creates the unit INVALID): they land in `errors`.
struct CreateUnitStmt : Statement {
  CreateUnitStmt() : Statement(StmtKind::CreateUnit) {}
  std::string unitType;     // PROCEDURE, FUNCTION, PACKAGE, PACKAGE BODY, TRIGGER
  bool orReplace = false;
  std::string schema, name;
  // Source as Oracle keeps it in ALL_SOURCE: from the unit keyword (PROCEDURE ...) to the end
  // of the statement, with "schema." before the name left out. Lines split on '\n'.
  std::string source;
  int sourceOffset = 0;     // offset of the unit keyword in the statement text
  std::vector<CompileError> errors;

  // PROCEDURE / FUNCTION
  std::vector<PlParam> params;
  TypeSpec returnType;      // FUNCTION
  std::unique_ptr<PlBlock> body;  // also the package body's initialisation part
  // PACKAGE / PACKAGE BODY
  std::vector<PlDecl> decls;
  // TRIGGER
  std::string timing;                 // BEFORE, AFTER, INSTEAD OF
  std::vector<std::string> events;    // INSERT, UPDATE, DELETE
  std::vector<std::string> updateOf;  // UPDATE OF cols
  std::string tableSchema, table;
  bool forEachRow = false;
  std::string referencingNew = "NEW", referencingOld = "OLD";
  ExprPtr when;
  int whenBegin = 0, whenEnd = 0;
  int bodyOffset = 0;                 // trigger body text start (DECLARE or BEGIN)
};

// A statement the parser recognises by its leading words but keeps as tokens: CREATE/ALTER
// PROFILE, CLUSTER, DATABASE, SCHEMA, TYPE, LIBRARY, DIRECTORY, CONTROLFILE, ALTER INDEX,
// ALTER ROLE, ALTER SNAPSHOT [LOG], ALTER SYSTEM (other than KILL / SWITCH LOGFILE), ANALYZE,
// AUDIT, NOAUDIT, SET ROLE, SET CONSTRAINTS. `words` are its leading keywords
// ("CREATE PROFILE"), `tokens` all its tokens.
struct GenericStmt : Statement {
  GenericStmt() : Statement(StmtKind::Generic) {}
  std::string words;
  std::vector<Token> tokens;          // without the trailing End token
};

}  // namespace osim::sql
