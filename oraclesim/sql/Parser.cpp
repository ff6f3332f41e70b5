// Recursive-descent parser for Oracle 8 SQL and PL/SQL.
//
// Errors carry the offset of the token where parsing could not go on. Inside PL/SQL the same
// failure becomes a PLS-00103 ("Encountered the symbol ...") with its line and column.
#include "sql/Parser.h"

#include <algorithm>
#include <set>

namespace osim::sql {

namespace {

// Words Oracle reserves in SQL: never a column alias, table alias or bare name.
const std::set<std::string>& sqlReserved() {
  static const std::set<std::string>& s = *new std::set<std::string>{
      "ACCESS", "ADD", "ALL", "ALTER", "AND", "ANY", "AS", "ASC", "AUDIT", "BETWEEN", "BY",
      "CHAR", "CHECK", "CLUSTER", "COLUMN", "COMMENT", "COMPRESS", "CONNECT", "CREATE",
      "CURRENT", "DATE", "DECIMAL", "DEFAULT", "DELETE", "DESC", "DISTINCT", "DROP", "ELSE",
      "EXCLUSIVE", "EXISTS", "FILE", "FLOAT", "FOR", "FROM", "GRANT", "GROUP", "HAVING",
      "IDENTIFIED", "IMMEDIATE", "IN", "INCREMENT", "INDEX", "INITIAL", "INSERT", "INTEGER",
      "INTERSECT", "INTO", "IS", "LEVEL", "LIKE", "LOCK", "LONG", "MAXEXTENTS", "MINUS",
      "MLSLABEL", "MODE", "MODIFY", "NOAUDIT", "NOCOMPRESS", "NOT", "NOWAIT", "NULL", "NUMBER",
      "OF", "OFFLINE", "ON", "ONLINE", "OPTION", "OR", "ORDER", "PCTFREE", "PRIOR",
      "PRIVILEGES", "PUBLIC", "RAW", "RENAME", "RESOURCE", "REVOKE", "ROW", "ROWID", "ROWNUM",
      "ROWS", "SELECT", "SESSION", "SET", "SHARE", "SIZE", "SMALLINT", "START", "SUCCESSFUL",
      "SYNONYM", "SYSDATE", "TABLE", "THEN", "TO", "TRIGGER", "UID", "UNION", "UNIQUE",
      "UPDATE", "USER", "VALIDATE", "VALUES", "VARCHAR", "VARCHAR2", "VIEW", "WHENEVER",
      "WHERE", "WITH",
  };
  return s;
}

// Further words that end an expression or a statement inside PL/SQL.
const std::set<std::string>& plsqlReserved() {
  static const std::set<std::string>& s = *new std::set<std::string>{
      "BEGIN", "END", "DECLARE", "EXCEPTION", "IF", "ELSIF", "LOOP", "WHILE", "EXIT", "WHEN",
      "RETURN", "RAISE", "OPEN", "FETCH", "CLOSE", "CURSOR", "GOTO", "CASE", "RETURNING",
      "PRAGMA", "SUBTYPE", "CONSTANT", "REVERSE",
  };
  return s;
}

// Raised inside the parser; turned into OraError (SQL) or ORA-06550/PLS-00103 (PL/SQL).
struct SyntaxError {
  int code;
  int offset;
  std::string symbol;     // for PLS-00103
  std::string expecting;  // for PLS-00103
};

class Parser {
public:
  explicit Parser(const std::string& sql) : sql_(sql), t_(lex(sql)) {}

  StatementPtr statement();
  ExprPtr standaloneExpression() {
    ExprPtr e = cond();
    if (cur().kind != Tok::End) fail(933);
    return e;
  }
  std::unique_ptr<PlBlock> anonymousBlock();
  std::unique_ptr<CreateUnitStmt> createUnit(int createOffset, bool orReplace);

  const std::string& sql_;
  std::vector<Token> t_;
  size_t i_ = 0;
  int plsql_ = 0;  // > 0 while inside PL/SQL

  // --- token access ----------------------------------------------------------------------
  const Token& cur() const { return t_[i_]; }
  const Token& peek(size_t k = 1) const { return t_[std::min(i_ + k, t_.size() - 1)]; }
  void next() { if (i_ + 1 < t_.size()) ++i_; }
  int prevEnd() const { return i_ == 0 ? 0 : t_[i_ - 1].offset + t_[i_ - 1].length; }
  bool word(const char* w) const { return cur().isWord(w); }
  bool op(const char* o) const { return cur().isOp(o); }
  bool acceptWord(const char* w) {
    if (!word(w)) return false;
    next();
    return true;
  }
  bool acceptOp(const char* o) {
    if (!op(o)) return false;
    next();
    return true;
  }
  [[noreturn]] void fail(int code, const std::string& expecting = std::string()) const {
    const Token& t = cur();
    if (t.kind == Tok::End && (code == 905 || code == 922)) code = 921;
    std::string sym;
    if (t.kind == Tok::End) sym = "end-of-file";
    else if (t.kind == Tok::String) sym = "'" + t.text + "'";
    else sym = sql_.substr(t.offset, t.length);
    throw SyntaxError{code, t.offset, sym, expecting};
  }
  void expectWord(const char* w, int code, const char* expecting = nullptr) {
    if (!acceptWord(w)) fail(code, expecting ? expecting : w);
  }
  void expectOp(const char* o, int code, const char* expecting = nullptr) {
    if (!acceptOp(o)) fail(code, expecting ? expecting : o);
  }
  bool isReserved(const Token& t) const {
    if (t.kind != Tok::Ident) return false;
    if (sqlReserved().count(t.text)) return true;
    return plsql_ > 0 && plsqlReserved().count(t.text);
  }
  // An identifier usable as a name here (unquoted and not reserved, or quoted).
  bool isName(const Token& t) const {
    return t.kind == Tok::QuotedIdent || (t.kind == Tok::Ident && !isReserved(t));
  }
  // Any identifier at all (keywords allowed), for names after a dot or known positions.
  bool isAnyIdent(const Token& t) const {
    return t.kind == Tok::QuotedIdent || t.kind == Tok::Ident;
  }
  std::string name(int code = 931) {
    if (!isName(cur())) fail(code, "an identifier");
    std::string n = cur().text;
    next();
    return n;
  }
  std::string anyName(int code = 931) {
    if (!isAnyIdent(cur())) fail(code, "an identifier");
    std::string n = cur().text;
    next();
    return n;
  }
  // [schema.]name
  void qualifiedName(std::string& schema, std::string& nm, int code = 903) {
    nm = name(code);
    if (op(".") && isAnyIdent(peek())) {
      next();
      schema = nm;
      nm = anyName(code);
    }
  }
  int number(int code = 936) {
    if (cur().kind != Tok::Number) fail(code, "a number");
    int v = 0;
    try {
      v = std::stoi(cur().text);
    } catch (...) {
      fail(code, "a number");
    }
    next();
    return v;
  }

  template <class T>
  std::unique_ptr<T> start(int offset) {
    auto s = std::make_unique<T>();
    s->offset = offset;
    return s;
  }

  // --- expressions -----------------------------------------------------------------------
  ExprPtr expr() { return plsql_ ? cond() : additive(); }
  ExprPtr cond() { return orCond(); }
  ExprPtr orCond();
  ExprPtr andCond();
  ExprPtr notCond();
  ExprPtr comparison();
  ExprPtr additive();
  ExprPtr multiplicative();
  ExprPtr unary();
  ExprPtr power();
  ExprPtr primary();
  ExprPtr nameExpr();
  void callArgs(Expr& f);
  ExprPtr parenthesized();
  ExprPtr caseExpr();
  ExprPtr node(Expr::Kind k, int offset) {
    auto e = std::make_unique<Expr>();
    e->kind = k;
    e->offset = offset;
    e->end = offset;
    return e;
  }
  ExprPtr finish(ExprPtr e) {
    e->end = prevEnd();
    int h = 0;
    for (auto& a : e->args) h = std::max(h, a ? a->height : 0);
    if (e->caseOperand) h = std::max(h, e->caseOperand->height);
    e->height = h + 1;
    if (e->height > kMaxHeight) tooDeep();
    return e;
  }
  // Deep trees would exhaust the stack of every pass that walks them.
  static constexpr int kMaxHeight = 256;
  static constexpr int kMaxNesting = 150;
  int nesting_ = 0;
  [[noreturn]] void tooDeep() const {
    throw SyntaxError{600, cur().offset, "", "statement too deeply nested"};
  }
  struct Nest {
    Parser& p;
    explicit Nest(Parser& parser) : p(parser) {
      if (++p.nesting_ > kMaxNesting) {
        --p.nesting_;
        p.tooDeep();
      }
    }
    ~Nest() { --p.nesting_; }
  };
  ExprPtr rightOfIn();

  // --- queries ---------------------------------------------------------------------------
  QueryPtr query();
  QueryPtr queryTerm();
  std::unique_ptr<SelectCore> selectCore();
  void tableRef(std::vector<TableRef>& from);
  void orderBy(Query& q);
  void forUpdate(Query& q);
  bool startsQuery() const {
    if (word("SELECT")) return true;
    size_t k = i_;
    while (k < t_.size() && t_[k].isOp("(")) ++k;
    return k > i_ && k < t_.size() && t_[k].isWord("SELECT");
  }
  std::string alias();

  // --- statements ------------------------------------------------------------------------
  StatementPtr sqlStatement();  // stops before ';' or End
  StatementPtr insertStmt();
  StatementPtr updateStmt();
  StatementPtr deleteStmt();
  void returning(Returning& r);
  // WHERE condition, or in PL/SQL WHERE CURRENT OF cursor, of an UPDATE or DELETE.
  void whereOrCurrentOf(ExprPtr& where, std::string& currentOf);
  void dmlTable(TableRef& t);
  StatementPtr createStmt();
  StatementPtr dropStmt();
  StatementPtr alterStmt();
  StatementPtr grantStmt(bool grant);
  StatementPtr commentStmt();
  StatementPtr lockStmt();
  StatementPtr explainStmt();
  StatementPtr transactionStmt();
  StatementPtr truncateStmt();
  StatementPtr renameStmt();
  StatementPtr generic(int offset, const std::string& words);
  StatementPtr createTable(int offset);
  StatementPtr createIndex(int offset, bool unique);
  StatementPtr createView(int offset, bool orReplace);
  StatementPtr sequenceStmt(int offset, StmtKind kind);
  StatementPtr createSynonym(int offset, bool orReplace, bool isPublic);
  StatementPtr userStmt(int offset, StmtKind kind);
  StatementPtr createRole(int offset);
  StatementPtr createDbLink(int offset, bool isPublic);
  StatementPtr alterTable(int offset);
  std::string sizeValue();
  void storageList(StorageList& out);
  DataFileSpec dataFile();
  StatementPtr tablespaceStmt(int offset, bool create, bool temporaryKeyword);
  StatementPtr rollbackSegmentStmt(int offset, bool create, bool isPublic);
  StatementPtr createSnapshot(int offset);
  TypeSpec typeSpec(bool sqlType);
  ColumnDef columnDef(bool modify);
  bool constraintStart() const {
    return word("CONSTRAINT") || word("PRIMARY") || word("UNIQUE") || word("FOREIGN") ||
           word("CHECK");
  }
  ConstraintDef outOfLineConstraint();
  void inlineConstraints(ColumnDef& c);
  void constraintOptions(ConstraintDef& c);
  void nameList(std::vector<std::string>& out, std::vector<int>* offsets = nullptr);
  void physicalClauses(std::vector<PhysicalClause>& out);
  bool physicalKeyword() const;
  void skipBalanced();
  void restTokens(std::vector<Token>& out);

  // --- PL/SQL ----------------------------------------------------------------------------
  std::unique_ptr<PlBlock> block(bool needDeclare);
  void declarations(std::vector<PlDecl>& decls, bool packageSpec);
  void params(std::vector<PlParam>& out);
  std::string cursorName();
  void blockBody(PlBlock& b, const std::string& unitName);
  PlStmtList statements(std::initializer_list<const char*> enders);
  std::unique_ptr<PlStmt> plStatement();
  void endStatement() { expectOp(";", 933, ";"); }
};

// ---------------------------------------------------------------------------------------------
// Expressions

ExprPtr Parser::orCond() {
  Nest guard(*this);
  int off = cur().offset;
  ExprPtr left = andCond();
  if (!word("OR")) return left;
  auto e = node(Expr::Kind::Or, off);
  e->args.push_back(std::move(left));
  while (acceptWord("OR")) e->args.push_back(andCond());
  return finish(std::move(e));
}

ExprPtr Parser::andCond() {
  int off = cur().offset;
  ExprPtr left = notCond();
  if (!word("AND")) return left;
  auto e = node(Expr::Kind::And, off);
  e->args.push_back(std::move(left));
  while (acceptWord("AND")) e->args.push_back(notCond());
  return finish(std::move(e));
}

ExprPtr Parser::notCond() {
  Nest guard(*this);
  int off = cur().offset;
  if (acceptWord("NOT")) {
    auto e = node(Expr::Kind::Not, off);
    e->args.push_back(notCond());
    return finish(std::move(e));
  }
  return comparison();
}

ExprPtr Parser::rightOfIn() {
  // IN (subquery) | IN (list) | IN expr (single value, no parentheses)
  if (op("(") && startsQuery()) {
    int off = cur().offset;
    next();
    auto s = node(Expr::Kind::Subquery, off);
    s->subquery = query();
    expectOp(")", 907);
    return finish(std::move(s));
  }
  return additive();
}

ExprPtr Parser::comparison() {
  int off = cur().offset;
  ExprPtr left = additive();
  static const char* cmps[] = {"=", "<>", "<", ">", "<=", ">="};
  for (const char* c : cmps) {
    if (op(c)) {
      next();
      auto e = node(Expr::Kind::Compare, off);
      e->op = c;
      if (word("ANY") || word("SOME") || word("ALL")) {
        e->quantifier = word("ALL") ? Expr::Quantifier::All : Expr::Quantifier::Any;
        next();
        if (!op("(")) fail(906);
      }
      e->args.push_back(std::move(left));
      e->args.push_back(e->quantifier != Expr::Quantifier::None ? rightOfIn() : additive());
      return finish(std::move(e));
    }
  }
  bool negated = false;
  size_t save = i_;
  if (word("NOT") && (peek().isWord("LIKE") || peek().isWord("BETWEEN") || peek().isWord("IN"))) {
    negated = true;
    next();
  }
  if (acceptWord("LIKE")) {
    auto e = node(Expr::Kind::Like, off);
    e->negated = negated;
    e->args.push_back(std::move(left));
    e->args.push_back(additive());
    if (acceptWord("ESCAPE")) e->args.push_back(additive());
    return finish(std::move(e));
  }
  if (acceptWord("BETWEEN")) {
    auto e = node(Expr::Kind::Between, off);
    e->negated = negated;
    e->args.push_back(std::move(left));
    e->args.push_back(additive());
    expectWord("AND", 905);
    e->args.push_back(additive());
    return finish(std::move(e));
  }
  if (acceptWord("IN")) {
    auto e = node(Expr::Kind::In, off);
    e->negated = negated;
    e->args.push_back(std::move(left));
    ExprPtr r = rightOfIn();
    if (r->kind == Expr::Kind::Subquery) {
      e->subquery = std::move(r->subquery);
    } else if (r->kind == Expr::Kind::List) {
      for (auto& a : r->args) e->args.push_back(std::move(a));
    } else {
      e->args.push_back(std::move(r));
    }
    return finish(std::move(e));
  }
  i_ = save;
  if (word("IS")) {
    next();
    auto e = node(Expr::Kind::IsNull, off);
    e->negated = acceptWord("NOT");
    expectWord("NULL", 908);
    e->args.push_back(std::move(left));
    return finish(std::move(e));
  }
  return left;
}

ExprPtr Parser::additive() {
  int off = cur().offset;
  ExprPtr left = multiplicative();
  while (op("+") || op("-") || op("||")) {
    auto e = node(Expr::Kind::Binary, off);
    e->op = cur().text;
    next();
    e->args.push_back(std::move(left));
    e->args.push_back(multiplicative());
    left = finish(std::move(e));
  }
  return left;
}

ExprPtr Parser::multiplicative() {
  int off = cur().offset;
  ExprPtr left = unary();
  while (op("*") || op("/")) {
    auto e = node(Expr::Kind::Binary, off);
    e->op = cur().text;
    next();
    e->args.push_back(std::move(left));
    e->args.push_back(unary());
    left = finish(std::move(e));
  }
  return left;
}

ExprPtr Parser::unary() {
  Nest guard(*this);
  int off = cur().offset;
  if (op("-") || op("+")) {
    std::string o = cur().text;
    next();
    auto e = node(Expr::Kind::Unary, off);
    e->op = o;
    e->args.push_back(unary());
    return finish(std::move(e));
  }
  if (word("PRIOR")) {
    next();
    auto e = node(Expr::Kind::Prior, off);
    e->args.push_back(unary());
    return finish(std::move(e));
  }
  return power();
}

ExprPtr Parser::power() {
  int off = cur().offset;
  ExprPtr left = primary();
  if (op("**")) {
    next();
    auto e = node(Expr::Kind::Binary, off);
    e->op = "**";
    e->args.push_back(std::move(left));
    e->args.push_back(unary());
    return finish(std::move(e));
  }
  return left;
}

ExprPtr Parser::parenthesized() {
  int off = cur().offset;
  next();  // (
  if (startsQuery()) {
    auto s = node(Expr::Kind::Subquery, off);
    s->subquery = query();
    expectOp(")", 907);
    return finish(std::move(s));
  }
  ExprPtr first = cond();
  if (op(",")) {
    auto l = node(Expr::Kind::List, off);
    l->args.push_back(std::move(first));
    while (acceptOp(",")) l->args.push_back(cond());
    expectOp(")", 907);
    return finish(std::move(l));
  }
  expectOp(")", 907);
  first->parenthesized = true;
  first->offset = off;
  first->end = prevEnd();
  return first;
}

ExprPtr Parser::caseExpr() {
  int off = cur().offset;
  next();  // CASE
  auto e = node(Expr::Kind::Case, off);
  if (!word("WHEN")) e->caseOperand = expr();
  if (!word("WHEN")) fail(905, "WHEN");
  while (acceptWord("WHEN")) {
    e->args.push_back(e->caseOperand ? expr() : cond());
    expectWord("THEN", 905);
    e->args.push_back(expr());
  }
  if (acceptWord("ELSE")) {
    e->args.push_back(expr());
    e->hasElse = true;
  }
  expectWord("END", 905);
  return finish(std::move(e));
}

void Parser::callArgs(Expr& f) {
  next();  // (
  if (acceptOp(")")) return;
  if (op("*")) {
    next();
    f.star = true;
    expectOp(")", 907);
    return;
  }
  if (acceptWord("DISTINCT") || acceptWord("UNIQUE")) f.distinct = true;
  else acceptWord("ALL");
  bool named = false;
  do {
    std::string argName;
    if (isAnyIdent(cur()) && peek().isOp("=>")) {
      argName = cur().text;
      next();
      next();
      named = true;
    }
    f.args.push_back(plsql_ ? cond() : expr());
    f.argNames.push_back(argName);
  } while (acceptOp(","));
  if (!named) f.argNames.clear();
  expectOp(")", 907);
}

ExprPtr Parser::nameExpr() {
  int off = cur().offset;
  const Token& first = cur();
  if (first.kind == Tok::Ident && !plsql_) {
    static const std::set<std::string>& pseudo = *new std::set<std::string>{"ROWNUM", "LEVEL", "ROWID", "USER", "UID",
                                                 "SYSDATE"};
    if (pseudo.count(first.text) && !peek().isOp("(") && !peek().isOp(".")) {
      auto e = node(Expr::Kind::Pseudo, off);
      e->text = first.text;
      next();
      return finish(std::move(e));
    }
  }
  if (first.kind == Tok::Ident && plsql_) {
    // ROWID, a type name in PL/SQL, is also the pseudocolumn of the SQL statements inside it.
    static const std::set<std::string>& pseudo = *new std::set<std::string>{"ROWNUM", "LEVEL", "ROWID", "USER", "UID",
                                                                           "SYSDATE"};
    if (pseudo.count(first.text) && !peek().isOp("(") && !peek().isOp(".")) {
      auto e = node(Expr::Kind::Pseudo, off);
      e->text = first.text;
      next();
      return finish(std::move(e));
    }
  }
  if (!isName(first)) fail(936, "an expression");
  auto e = node(Expr::Kind::Name, off);
  e->parts.push_back(first.text);
  next();
  while (op(".")) {
    const Token& n = peek();
    if (n.isOp("*")) break;  // t.* is handled by the select list
    if (!isAnyIdent(n)) {
      next();
      fail(plsql_ ? 103 : 1747, "an identifier");
    }
    next();
    if (n.kind == Tok::Ident && (n.text == "NEXTVAL" || n.text == "CURRVAL")) {
      e->kind = Expr::Kind::Sequence;
      e->text = n.text;
      next();
      return finish(std::move(e));
    }
    if (n.kind == Tok::Ident && n.text == "ROWID") {
      e->kind = Expr::Kind::Pseudo;
      e->text = "ROWID";
      next();
      return finish(std::move(e));
    }
    e->parts.push_back(n.text);
    next();
  }
  if (op("@")) {  // remote procedure or function: name@link (kept in the last part)
    next();
    std::string link = anyName();
    while (op(".") && isAnyIdent(peek())) {
      next();
      link += "." + anyName();
    }
    e->text = link;
  }
  if (op("(")) {
    e->kind = Expr::Kind::Function;
    callArgs(*e);
    return finish(std::move(e));
  }
  if (op("%") && plsql_) {
    next();
    if (!isAnyIdent(cur())) fail(103, "an attribute");
    e->kind = Expr::Kind::Attribute;
    e->text = cur().text;
    next();
    return finish(std::move(e));
  }
  if (op("(+)")) {
    next();
    e->outerJoin = true;
  }
  return finish(std::move(e));
}

ExprPtr Parser::primary() {
  const Token& t = cur();
  int off = t.offset;
  switch (t.kind) {
    case Tok::Number: {
      auto e = node(Expr::Kind::Number, off);
      e->text = t.text;
      next();
      return finish(std::move(e));
    }
    case Tok::String: {
      auto e = node(Expr::Kind::String, off);
      e->text = t.text;
      next();
      return finish(std::move(e));
    }
    case Tok::Bind: {
      auto e = node(Expr::Kind::Bind, off);
      e->text = t.text;
      next();
      if (op(".") && isAnyIdent(peek())) {  // :new.col in a trigger body
        e->kind = Expr::Kind::Name;
        e->parts.push_back(":" + e->text);
        e->text.clear();
        next();
        e->parts.push_back(cur().text);
        next();
        return finish(std::move(e));
      }
      if (plsql_ && op("%") && isAnyIdent(peek())) {  // :cursor_variable%NOTFOUND
        next();
        e->kind = Expr::Kind::Attribute;
        e->parts.push_back(":" + e->text);
        e->text = cur().text;
        next();
        return finish(std::move(e));
      }
      if (cur().kind == Tok::Bind && cur().offset == prevEnd()) {  // :value:indicator
        e->parts.push_back(cur().text);
        next();
      } else if (word("INDICATOR") && peek().kind == Tok::Bind) {
        next();
        e->parts.push_back(cur().text);
        next();
      }
      return finish(std::move(e));
    }
    case Tok::Op:
      if (t.text == "(") return parenthesized();
      fail(936, "an expression");
    case Tok::End:
      fail(936, "an expression");
    case Tok::QuotedIdent:
      return nameExpr();
    case Tok::Ident:
      break;
  }
  if (t.text == "NULL") {
    next();
    return finish(node(Expr::Kind::Null, off));
  }
  if (t.text == "CASE") return caseExpr();
  if (t.text == "EXISTS" && peek().isOp("(")) {
    next();
    next();
    auto e = node(Expr::Kind::Exists, off);
    if (!startsQuery()) fail(928, "SELECT");
    e->subquery = query();
    expectOp(")", 907);
    return finish(std::move(e));
  }
  if (plsql_ && (t.text == "TRUE" || t.text == "FALSE")) {
    auto e = node(Expr::Kind::Boolean, off);
    e->text = t.text;
    next();
    return finish(std::move(e));
  }
  if (plsql_ && t.text == "SQL" && peek().isOp("%")) {
    next();
    next();
    auto e = node(Expr::Kind::Attribute, off);
    e->parts.push_back("SQL");
    e->text = anyName(103);
    return finish(std::move(e));
  }
  return nameExpr();
}

// ---------------------------------------------------------------------------------------------
// Queries

std::string Parser::alias() {
  if (acceptWord("AS")) {
    if (!isName(cur())) fail(923, "an identifier");
    std::string a = cur().text;
    next();
    return a;
  }
  if (isName(cur())) {
    std::string a = cur().text;
    next();
    return a;
  }
  return std::string();
}

QueryPtr Parser::queryTerm() {
  if (op("(")) {
    int off = cur().offset;
    next();
    QueryPtr q = query();
    expectOp(")", 907);
    q->offset = off;
    return q;
  }
  if (!word("SELECT")) fail(928, "SELECT");
  auto q = std::make_unique<Query>();
  q->offset = cur().offset;
  q->core = selectCore();
  return q;
}

QueryPtr Parser::query() {
  Nest guard(*this);
  int off = cur().offset;
  QueryPtr left = queryTerm();
  for (;;) {
    Query::Kind k;
    if (word("UNION")) {
      next();
      k = acceptWord("ALL") ? Query::Kind::UnionAll : Query::Kind::Union;
    } else if (word("INTERSECT")) {
      next();
      k = Query::Kind::Intersect;
    } else if (word("MINUS")) {
      next();
      k = Query::Kind::Minus;
    } else {
      break;
    }
    auto q = std::make_unique<Query>();
    q->kind = k;
    q->offset = off;
    q->left = std::move(left);
    q->right = queryTerm();
    left = std::move(q);
  }
  orderBy(*left);
  forUpdate(*left);
  return left;
}

void Parser::orderBy(Query& q) {
  if (!word("ORDER")) return;
  next();
  expectWord("BY", 924);
  do {
    OrderItem it;
    it.expr = expr();
    if (acceptWord("DESC")) it.descending = true;
    else acceptWord("ASC");
    q.orderBy.push_back(std::move(it));
  } while (acceptOp(","));
}

void Parser::forUpdate(Query& q) {
  if (!word("FOR") || !peek().isWord("UPDATE")) return;
  next();
  next();
  q.forUpdate = true;
  if (acceptWord("OF")) {
    do {
      ExprPtr n = nameExpr();
      if (n->kind != Expr::Kind::Name) fail(904);
      q.forUpdateOf.push_back(std::move(n));
    } while (acceptOp(","));
  }
  if (acceptWord("NOWAIT")) q.nowait = true;
}

std::unique_ptr<SelectCore> Parser::selectCore() {
  auto c = std::make_unique<SelectCore>();
  c->offset = cur().offset;
  next();  // SELECT
  if (acceptWord("DISTINCT") || acceptWord("UNIQUE")) c->distinct = true;
  else acceptWord("ALL");
  do {
    SelectItem item;
    int off = cur().offset;
    if (op("*")) {
      next();
      item.expr = finish(node(Expr::Kind::Star, off));
    } else {
      // t.* and s.t.*
      size_t k = i_;
      std::vector<std::string> parts;
      while (isAnyIdent(t_[k]) && t_[k + 1].isOp(".")) {
        parts.push_back(t_[k].text);
        k += 2;
      }
      if (!parts.empty() && t_[k].isOp("*") && isName(t_[i_])) {
        i_ = k + 1;
        auto e = node(Expr::Kind::Star, off);
        e->parts = parts;
        item.expr = finish(std::move(e));
      } else {
        item.expr = expr();
        item.text = sql_.substr(static_cast<size_t>(item.expr->offset),
                                static_cast<size_t>(item.expr->end - item.expr->offset));
        std::string a = alias();
        if (!a.empty()) {
          item.alias = a;
          item.hasAlias = true;
        }
      }
    }
    c->items.push_back(std::move(item));
  } while (acceptOp(","));
  if (plsql_ && acceptWord("INTO")) {
    do {
      ExprPtr target = primary();
      if (target->kind != Expr::Kind::Name && target->kind != Expr::Kind::Bind) fail(103);
      c->into.push_back(std::move(target));
    } while (acceptOp(","));
  }
  if (!word("FROM")) fail(923, "FROM");
  next();
  do tableRef(c->from);
  while (acceptOp(","));
  for (;;) {
    if (!c->where && acceptWord("WHERE")) {
      c->where = cond();
    } else if (!c->startWith && word("START") && peek().isWord("WITH")) {
      next();
      next();
      c->startWith = cond();
    } else if (!c->connectBy && word("CONNECT") && peek().isWord("BY")) {
      next();
      next();
      c->connectBy = cond();
    } else if (c->groupBy.empty() && word("GROUP")) {
      next();
      expectWord("BY", 924);
      do c->groupBy.push_back(expr());
      while (acceptOp(","));
    } else if (!c->having && acceptWord("HAVING")) {
      c->having = cond();
    } else {
      break;
    }
  }
  return c;
}

void Parser::tableRef(std::vector<TableRef>& from) {
  TableRef r;
  r.offset = cur().offset;
  if (op("(")) {
    next();
    if (!startsQuery()) fail(903, "SELECT");
    r.subquery = query();
    expectOp(")", 907);
  } else {
    if (!isName(cur())) fail(903, "a table name");
    qualifiedName(r.schema, r.name);
    if (acceptOp("@")) {
      r.dblink = anyName();
      while (op(".") && isAnyIdent(peek())) {
        next();
        r.dblink += "." + anyName();
      }
    }
  }
  if (isName(cur())) {
    r.alias = cur().text;
    next();
  }
  from.push_back(std::move(r));
}

// ---------------------------------------------------------------------------------------------
// DML

void Parser::dmlTable(TableRef& t) {
  t.offset = cur().offset;
  if (op("(")) {
    next();
    t.subquery = query();
    expectOp(")", 907);
  } else {
    qualifiedName(t.schema, t.name);
    if (acceptOp("@")) t.dblink = anyName();
  }
  if (isName(cur()) && !word("RETURNING") && !word("RETURN")) {
    t.alias = cur().text;
    next();
  }
}

void Parser::returning(Returning& r) {
  if (!word("RETURNING") && !word("RETURN")) return;
  next();
  do r.exprs.push_back(expr());
  while (acceptOp(","));
  expectWord("INTO", 925);
  do {
    ExprPtr target = primary();
    if (target->kind != Expr::Kind::Bind && !(plsql_ && target->kind == Expr::Kind::Name))
      fail(936);
    r.into.push_back(std::move(target));
  } while (acceptOp(","));
}

void Parser::nameList(std::vector<std::string>& out, std::vector<int>* offsets) {
  expectOp("(", 906);
  do {
    if (offsets) offsets->push_back(cur().offset);
    out.push_back(name(904));
  } while (acceptOp(","));
  expectOp(")", 907);
}

StatementPtr Parser::insertStmt() {
  auto s = start<InsertStmt>(cur().offset);
  next();
  expectWord("INTO", 925);
  dmlTable(s->table);
  if (op("(") && !startsQuery()) {
    next();
    do {
      s->columnOffsets.push_back(cur().offset);
      ExprPtr col = nameExpr();
      if (col->kind != Expr::Kind::Name) fail(904);
      s->columns.push_back(col->parts.back());
    } while (acceptOp(","));
    expectOp(")", 907);
  }
  if (acceptWord("VALUES")) {
    expectOp("(", 906);
    do {
      if (word("DEFAULT")) {
        auto d = node(Expr::Kind::Name, cur().offset);
        d->parts.push_back("DEFAULT");
        next();
        s->values.push_back(finish(std::move(d)));
      } else {
        s->values.push_back(expr());
      }
    } while (acceptOp(","));
    if (!op(")") && cur().kind != Tok::End) fail(917);
    expectOp(")", 907);
    returning(s->returning);
  } else if (startsQuery()) {
    s->query = query();
  } else {
    fail(926, "VALUES");
  }
  return s;
}

StatementPtr Parser::updateStmt() {
  auto s = start<UpdateStmt>(cur().offset);
  next();
  dmlTable(s->table);
  expectWord("SET", 971);
  do {
    SetClause sc;
    if (op("(")) {
      nameList(sc.columns, &sc.columnOffsets);
      expectOp("=", 927);
      if (!op("(") || !startsQuery()) fail(928, "SELECT");
      int off = cur().offset;
      next();
      auto sub = node(Expr::Kind::Subquery, off);
      sub->subquery = query();
      expectOp(")", 907);
      sc.value = finish(std::move(sub));
    } else {
      sc.columnOffsets.push_back(cur().offset);
      ExprPtr col = nameExpr();
      if (col->kind != Expr::Kind::Name) fail(904);
      sc.columns.push_back(col->parts.back());
      expectOp("=", 927);
      if (word("DEFAULT")) {
        auto d = node(Expr::Kind::Name, cur().offset);
        d->parts.push_back("DEFAULT");
        next();
        sc.value = finish(std::move(d));
      } else {
        sc.value = expr();
      }
    }
    s->sets.push_back(std::move(sc));
  } while (acceptOp(","));
  whereOrCurrentOf(s->where, s->currentOf);
  returning(s->returning);
  return s;
}

void Parser::whereOrCurrentOf(ExprPtr& where, std::string& currentOf) {
  if (!acceptWord("WHERE")) return;
  if (plsql_ && word("CURRENT") && peek().isWord("OF")) {
    next();
    next();
    currentOf = name(103);
  } else {
    where = cond();
  }
}

StatementPtr Parser::deleteStmt() {
  auto s = start<DeleteStmt>(cur().offset);
  next();
  acceptWord("FROM");
  if (!isName(cur()) && !op("(")) fail(903, "a table name");
  dmlTable(s->table);
  whereOrCurrentOf(s->where, s->currentOf);
  returning(s->returning);
  return s;
}

StatementPtr Parser::transactionStmt() {
  int off = cur().offset;
  if (acceptWord("COMMIT")) {
    auto s = std::make_unique<TransactionStmt>(StmtKind::Commit);
    s->offset = off;
    acceptWord("WORK");
    if (acceptWord("COMMENT")) {
      if (cur().kind != Tok::String) fail(905);
      next();
    }
    return s;
  }
  if (acceptWord("ROLLBACK")) {
    auto s = std::make_unique<TransactionStmt>(StmtKind::Rollback);
    s->offset = off;
    acceptWord("WORK");
    if (acceptWord("TO")) {
      acceptWord("SAVEPOINT");
      s->savepoint = name();
    }
    return s;
  }
  if (acceptWord("SAVEPOINT")) {
    auto s = std::make_unique<TransactionStmt>(StmtKind::Savepoint);
    s->offset = off;
    s->savepoint = name();
    return s;
  }
  // SET TRANSACTION READ ONLY | USE ROLLBACK SEGMENT x ...
  next();
  auto s = std::make_unique<TransactionStmt>(StmtKind::SetTransaction);
  s->offset = off;
  expectWord("TRANSACTION", 922);
  if (cur().kind == Tok::End || op(";")) fail(922);
  if (acceptWord("USE")) {
    expectWord("ROLLBACK", 922);
    expectWord("SEGMENT", 922);
    s->rollbackSegment = name();
  }
  while (cur().kind != Tok::End && !op(";")) next();
  return s;
}

StatementPtr Parser::lockStmt() {
  auto s = start<LockTableStmt>(cur().offset);
  next();
  expectWord("TABLE", 905);
  do {
    TableRef r;
    r.offset = cur().offset;
    qualifiedName(r.schema, r.name);
    s->tables.push_back(std::move(r));
  } while (acceptOp(","));
  expectWord("IN", 905);
  std::string mode;
  while (isAnyIdent(cur()) && !word("MODE")) {
    if (!mode.empty()) mode += " ";
    mode += cur().text;
    next();
  }
  if (mode.empty()) fail(905);
  s->mode = mode;
  expectWord("MODE", 905);
  s->nowait = acceptWord("NOWAIT");
  return s;
}

StatementPtr Parser::explainStmt() {
  auto s = start<ExplainPlanStmt>(cur().offset);
  next();
  expectWord("PLAN", 905);
  if (acceptWord("SET")) {
    if (!word("STATEMENT_ID")) fail(905);
    next();
    expectOp("=", 927);
    if (cur().kind != Tok::String) fail(905);
    s->statementId = cur().text;
    next();
  }
  if (acceptWord("INTO")) {
    s->into.offset = cur().offset;
    qualifiedName(s->into.schema, s->into.name);
  }
  expectWord("FOR", 905);
  s->statementOffset = cur().offset;
  if (!(startsQuery() || word("INSERT") || word("UPDATE") || word("DELETE"))) fail(905);
  s->statement = sqlStatement();
  return s;
}

StatementPtr Parser::truncateStmt() {
  auto s = start<TruncateStmt>(cur().offset);
  next();
  if (acceptWord("CLUSTER")) s->cluster = true;
  else expectWord("TABLE", 905);
  qualifiedName(s->schema, s->name);
  if (acceptWord("REUSE")) {
    expectWord("STORAGE", 905);
    s->reuseStorage = true;
  } else if (acceptWord("DROP")) {
    expectWord("STORAGE", 905);
  }
  return s;
}

StatementPtr Parser::renameStmt() {
  auto s = start<RenameStmt>(cur().offset);
  next();
  s->from = name(903);
  expectWord("TO", 905);
  s->to = name(903);
  return s;
}

StatementPtr Parser::commentStmt() {
  auto s = start<CommentStmt>(cur().offset);
  next();
  expectWord("ON", 905);
  if (acceptWord("COLUMN")) {
    s->onColumn = true;
    std::string a = name(904);
    expectOp(".", 905);
    std::string b = anyName(904);
    if (acceptOp(".")) {
      s->schema = a;
      s->table = b;
      s->column = anyName(904);
    } else {
      s->table = a;
      s->column = b;
    }
  } else {
    expectWord("TABLE", 905);
    qualifiedName(s->schema, s->table);
  }
  expectWord("IS", 905);
  if (cur().kind != Tok::String) fail(905);
  s->text = cur().text;
  next();
  return s;
}

StatementPtr Parser::grantStmt(bool grant) {
  auto s = std::make_unique<GrantStmt>(grant ? StmtKind::Grant : StmtKind::Revoke);
  s->offset = cur().offset;
  next();
  do {
    std::string priv;
    while (isAnyIdent(cur()) && !word("ON") && !word("TO") && !word("FROM")) {
      if (!priv.empty()) priv += " ";
      priv += cur().text;
      next();
    }
    if (priv.empty()) fail(905);
    std::vector<std::string> cols;
    if (op("(")) nameList(cols);
    s->privileges.push_back(priv);
    s->privilegeColumns.push_back(cols);
  } while (acceptOp(","));
  if (acceptWord("ON")) {
    qualifiedName(s->objectSchema, s->object);
  }
  if (grant) expectWord("TO", 905);
  else expectWord("FROM", 905);
  do {
    if (word("PUBLIC")) {
      s->grantees.push_back("PUBLIC");
      next();
    } else {
      s->grantees.push_back(name(931));
    }
  } while (acceptOp(","));
  if (grant && acceptWord("WITH")) {
    if (acceptWord("ADMIN")) s->withAdminOption = true;
    else if (acceptWord("GRANT")) s->withGrantOption = true;
    else fail(905);
    expectWord("OPTION", 905);
  }
  if (!grant && acceptWord("CASCADE")) {
    expectWord("CONSTRAINTS", 905);
    s->cascadeConstraints = true;
  }
  return s;
}

// ---------------------------------------------------------------------------------------------
// DDL

TypeSpec Parser::typeSpec(bool sqlType) {
  TypeSpec t;
  t.offset = cur().offset;
  if (!isAnyIdent(cur())) fail(902, "a datatype");
  std::string n = cur().text;
  next();
  if (n == "LONG" && word("RAW")) {
    next();
    n = "LONG RAW";
  } else if (n == "DOUBLE" && word("PRECISION")) {
    next();
    n = "DOUBLE PRECISION";
  } else if (n == "CHAR" && word("VARYING")) {
    next();
    n = "VARCHAR";
  }
  static const std::set<std::string>& builtin = *new std::set<std::string>{
      "NUMBER", "FLOAT", "VARCHAR2", "VARCHAR", "CHAR", "NCHAR", "NVARCHAR2", "DATE", "LONG",
      "LONG RAW", "RAW", "ROWID", "INTEGER", "INT", "SMALLINT", "DECIMAL", "DEC", "NUMERIC",
      "REAL", "DOUBLE PRECISION", "MLSLABEL", "CLOB", "BLOB", "NCLOB", "BFILE", "CHARACTER"};
  if (sqlType) {
    if (!builtin.count(n)) {
      --i_;
      fail(902, "a datatype");
    }
  } else {
    while (op(".") && isAnyIdent(peek())) {  // pkg.type, table.column%TYPE
      next();
      t.anchorParts.push_back(n);
      n = cur().text;
      next();
    }
    if (op("%")) {
      next();
      if (word("TYPE")) t.anchor = TypeSpec::Anchor::Type;
      else if (word("ROWTYPE")) t.anchor = TypeSpec::Anchor::RowType;
      else fail(103, "TYPE ROWTYPE");
      next();
      t.anchorParts.push_back(n);
      t.name = "";
      return t;
    }
    if (!t.anchorParts.empty()) {
      std::string full;
      for (auto& p : t.anchorParts) full += p + ".";
      n = full + n;
      t.anchorParts.clear();
    }
  }
  t.name = n;
  if (op("(")) {
    next();
    if (op("*")) {  // NUMBER(*, s)
      next();
    } else {
      int v = number(plsql_ ? 103 : 902);
      t.hasSize = true;
      if (n == "VARCHAR2" || n == "VARCHAR" || n == "CHAR" || n == "RAW" || n == "NCHAR" ||
          n == "NVARCHAR2" || n == "CHARACTER")
        t.size = v;
      else
        t.precision = v;
      if (word("BYTE") || word("CHAR")) next();
    }
    if (acceptOp(",")) {
      int sign = acceptOp("-") ? -1 : 1;
      t.scale = sign * number(902);
      t.hasScale = true;
    }
    expectOp(")", 907);
  }
  return t;
}

void Parser::constraintOptions(ConstraintDef& c) {
  for (;;) {
    if (acceptWord("DISABLE")) {
      c.disabled = true;
    } else if (acceptWord("ENABLE")) {
      c.disabled = false;
    } else if (word("USING") && peek().isWord("INDEX")) {
      c.options.push_back(cur());
      next();
      c.options.push_back(cur());
      next();
      while (physicalKeyword()) {
        std::vector<PhysicalClause> pcs;
        physicalClauses(pcs);
        for (auto& pc : pcs) {
          Token k;
          k.kind = Tok::Ident;
          k.text = pc.keyword;
          c.options.push_back(k);
          for (auto& tk : pc.tokens) c.options.push_back(tk);
        }
      }
    } else if (word("DEFERRABLE") || word("INITIALLY") || word("VALIDATE") ||
               word("NOVALIDATE") || word("RELY") || word("NORELY") || word("IMMEDIATE") ||
               word("DEFERRED")) {
      c.options.push_back(cur());
      next();
    } else if (word("NOT") && peek().isWord("DEFERRABLE")) {
      c.options.push_back(cur());
      next();
      c.options.push_back(cur());
      next();
    } else if (word("EXCEPTIONS") && peek().isWord("INTO")) {
      next();
      next();
      std::string s, n;
      qualifiedName(s, n);
    } else {
      break;
    }
  }
}

ConstraintDef Parser::outOfLineConstraint() {
  ConstraintDef c;
  c.offset = cur().offset;
  if (acceptWord("CONSTRAINT")) c.name = name();
  if (acceptWord("PRIMARY")) {
    expectWord("KEY", 905);
    c.type = ConstraintDef::Type::PrimaryKey;
    nameList(c.columns);
  } else if (acceptWord("UNIQUE")) {
    c.type = ConstraintDef::Type::Unique;
    nameList(c.columns);
  } else if (acceptWord("FOREIGN")) {
    expectWord("KEY", 905);
    c.type = ConstraintDef::Type::ForeignKey;
    nameList(c.columns);
    expectWord("REFERENCES", 905);
    qualifiedName(c.refSchema, c.refTable);
    if (op("(")) nameList(c.refColumns);
    if (acceptWord("ON")) {
      expectWord("DELETE", 905);
      expectWord("CASCADE", 905);
      c.onDeleteCascade = true;
    }
  } else if (acceptWord("CHECK")) {
    c.type = ConstraintDef::Type::Check;
    expectOp("(", 906);
    c.checkBegin = cur().offset;
    c.check = cond();
    c.checkEnd = prevEnd();
    expectOp(")", 907);
  } else {
    fail(905);
  }
  constraintOptions(c);
  return c;
}

void Parser::inlineConstraints(ColumnDef& col) {
  for (;;) {
    ConstraintDef c;
    c.offset = cur().offset;
    bool named = false;
    if (acceptWord("CONSTRAINT")) {
      c.name = name();
      named = true;
    }
    if (word("NOT") && peek().isWord("NULL")) {
      next();
      next();
      c.type = ConstraintDef::Type::NotNull;
    } else if (acceptWord("NULL")) {
      c.type = ConstraintDef::Type::Null;
    } else if (acceptWord("PRIMARY")) {
      expectWord("KEY", 905);
      c.type = ConstraintDef::Type::PrimaryKey;
    } else if (acceptWord("UNIQUE")) {
      c.type = ConstraintDef::Type::Unique;
    } else if (acceptWord("REFERENCES")) {
      c.type = ConstraintDef::Type::ForeignKey;
      qualifiedName(c.refSchema, c.refTable);
      if (op("(")) nameList(c.refColumns);
      if (acceptWord("ON")) {
        expectWord("DELETE", 905);
        expectWord("CASCADE", 905);
        c.onDeleteCascade = true;
      }
    } else if (acceptWord("CHECK")) {
      c.type = ConstraintDef::Type::Check;
      expectOp("(", 906);
      c.checkBegin = cur().offset;
      c.check = cond();
      c.checkEnd = prevEnd();
      expectOp(")", 907);
    } else if (acceptWord("DEFAULT") && !col.defaultValue) {
      // DEFAULT may also follow a constraint
      col.defaultBegin = cur().offset;
      col.defaultValue = expr();
      col.defaultEnd = prevEnd();
      continue;
    } else {
      if (named) fail(905);
      return;
    }
    constraintOptions(c);
    col.constraints.push_back(std::move(c));
  }
}

ColumnDef Parser::columnDef(bool modify) {
  ColumnDef c;
  c.offset = cur().offset;
  c.name = name(904);
  if (!modify || (isAnyIdent(cur()) && !word("NOT") && !word("NULL") && !word("DEFAULT") &&
                  !word("CONSTRAINT") && !word("PRIMARY") && !word("UNIQUE") &&
                  !word("REFERENCES") && !word("CHECK") && !word("ENABLE") && !word("DISABLE")))
    c.type = typeSpec(true);
  if (modify && c.type.name.empty() && !word("DEFAULT") && !word("NOT") && !word("NULL") &&
      !constraintStart() && !word("REFERENCES"))
    fail(922);  // MODIFY needs something to change
  if (acceptWord("DEFAULT")) {
    c.defaultBegin = cur().offset;
    c.defaultValue = expr();
    c.defaultEnd = prevEnd();
  }
  inlineConstraints(c);
  return c;
}

bool Parser::physicalKeyword() const {
  static const std::set<std::string>& kw = *new std::set<std::string>{
      "TABLESPACE", "STORAGE", "PCTFREE", "PCTUSED", "INITRANS", "MAXTRANS", "LOGGING",
      "NOLOGGING", "CACHE", "NOCACHE", "PARALLEL", "NOPARALLEL", "CLUSTER", "RECOVERABLE",
      "UNRECOVERABLE", "COMPUTE", "NOSORT", "REVERSE", "ORGANIZATION", "MONITORING",
      "NOMONITORING", "ALLOCATE", "DEALLOCATE", "LOB", "PARTITION", "COMPRESS", "NOCOMPRESS"};
  return cur().kind == Tok::Ident && kw.count(cur().text);
}

void Parser::skipBalanced() {
  // at '(': copy nothing, just move past the matching ')'
  int depth = 0;
  do {
    if (cur().kind == Tok::End) fail(907);
    if (op("(")) ++depth;
    if (op(")")) --depth;
    next();
  } while (depth > 0);
}

void Parser::physicalClauses(std::vector<PhysicalClause>& out) {
  while (physicalKeyword()) {
    PhysicalClause pc;
    pc.keyword = cur().text;
    next();
    if (pc.keyword == "STORAGE" || pc.keyword == "PARALLEL" || pc.keyword == "CLUSTER" ||
        pc.keyword == "LOB" || pc.keyword == "PARTITION" || pc.keyword == "ALLOCATE") {
      if (pc.keyword == "CLUSTER") {
        pc.tokens.push_back(cur());
        next();
      }
      if (pc.keyword == "ALLOCATE" || pc.keyword == "DEALLOCATE") {
        if (word("EXTENT") || word("UNUSED")) { pc.tokens.push_back(cur()); next(); }
      }
      if (op("(")) {
        size_t from = i_ + 1;
        skipBalanced();
        for (size_t k = from; k + 1 < i_; ++k) pc.tokens.push_back(t_[k]);
      } else if (pc.keyword == "STORAGE" || pc.keyword == "LOB") {
        fail(906);
      }
      if (pc.keyword == "LOB" && acceptWord("STORE")) {
        expectWord("AS", 905);
        if (!op("(")) pc.lobSegment = name(922);
        if (op("(")) {
          size_t from = i_ + 1;
          skipBalanced();
          for (size_t k = from; k + 1 < i_; ++k) pc.lobOptions.push_back(t_[k]);
        }
      }
    } else if (pc.keyword == "TABLESPACE") {
      pc.tokens.push_back(cur());
      name(922);
    } else if (pc.keyword == "COMPUTE") {
      if (word("STATISTICS")) { pc.tokens.push_back(cur()); next(); }
    } else if (pc.keyword == "ORGANIZATION") {
      pc.tokens.push_back(cur());
      next();
    } else if (pc.keyword == "PCTFREE" || pc.keyword == "PCTUSED" || pc.keyword == "INITRANS" ||
               pc.keyword == "MAXTRANS") {
      if (cur().kind != Tok::Number) fail(922);
      pc.tokens.push_back(cur());
      next();
    } else if (pc.keyword == "DEALLOCATE") {
      while (isAnyIdent(cur()) && !physicalKeyword()) { pc.tokens.push_back(cur()); next(); }
    }
    out.push_back(std::move(pc));
  }
}

void Parser::restTokens(std::vector<Token>& out) {
  while (cur().kind != Tok::End && !op(";")) {
    out.push_back(cur());
    next();
  }
}

StatementPtr Parser::createTable(int offset) {
  auto s = start<CreateTableStmt>(offset);
  s->nameOffset = cur().offset;
  qualifiedName(s->schema, s->name);
  if (op("(")) {
    next();
    do {
      if (constraintStart()) s->constraints.push_back(outOfLineConstraint());
      else s->columns.push_back(columnDef(false));
    } while (acceptOp(","));
    expectOp(")", 907);
  }
  physicalClauses(s->clauses);
  if (acceptWord("AS")) {
    if (!startsQuery()) fail(928, "SELECT");
    s->asQuery = query();
  } else if (s->columns.empty()) {
    fail(906);
  }
  return s;
}

StatementPtr Parser::createIndex(int offset, bool unique) {
  auto s = start<CreateIndexStmt>(offset);
  s->unique = unique;
  qualifiedName(s->schema, s->name);
  expectWord("ON", 969);
  qualifiedName(s->tableSchema, s->table);
  expectOp("(", 906);
  do {
    s->columns.push_back(name(904));
    bool desc = false;
    if (acceptWord("DESC")) desc = true;
    else acceptWord("ASC");
    s->descending.push_back(desc);
  } while (acceptOp(","));
  expectOp(")", 907);
  physicalClauses(s->clauses);
  return s;
}

StatementPtr Parser::createView(int offset, bool orReplace) {
  auto s = start<CreateViewStmt>(offset);
  s->orReplace = orReplace;
  if (acceptWord("FORCE")) s->force = true;
  else acceptWord("NOFORCE");
  expectWord("VIEW", 901);
  qualifiedName(s->schema, s->name);
  if (op("(")) nameList(s->columns);
  expectWord("AS", 905);
  if (!startsQuery()) fail(928, "SELECT");
  s->queryBegin = cur().offset;
  s->query = query();
  s->queryEnd = prevEnd();
  if (acceptWord("WITH")) {
    if (acceptWord("CHECK")) {
      expectWord("OPTION", 905);
      s->withCheckOption = true;
      if (acceptWord("CONSTRAINT")) s->checkConstraint = name();
    } else if (acceptWord("READ")) {
      expectWord("ONLY", 905);
      s->withReadOnly = true;
    } else {
      fail(905);
    }
  }
  return s;
}

StatementPtr Parser::sequenceStmt(int offset, StmtKind kind) {
  auto s = std::make_unique<SequenceStmt>(kind);
  s->offset = offset;
  qualifiedName(s->schema, s->name);
  auto num = [&]() {
    std::string v;
    if (op("-") || op("+")) {
      if (op("-")) v = "-";
      next();
    }
    if (cur().kind != Tok::Number) fail(922);  // Oracle: invalid number for a sequence option
    v += cur().text;
    next();
    return v;
  };
  for (;;) {
    if (acceptWord("INCREMENT")) {
      expectWord("BY", 905);
      s->increment = num();
      s->hasIncrement = true;
    } else if (acceptWord("START")) {
      expectWord("WITH", 905);
      s->start = num();
      s->hasStart = true;
    } else if (acceptWord("MINVALUE")) {
      s->minValue = num();
      s->hasMin = true;
    } else if (acceptWord("MAXVALUE")) {
      s->maxValue = num();
      s->hasMax = true;
    } else if (acceptWord("NOMINVALUE")) {
      s->noMin = true;
    } else if (acceptWord("NOMAXVALUE")) {
      s->noMax = true;
    } else if (acceptWord("CACHE")) {
      s->cache = num();
      s->hasCache = true;
    } else if (acceptWord("NOCACHE")) {
      s->noCache = true;
    } else if (acceptWord("CYCLE")) {
      s->cycle = 1;
    } else if (acceptWord("NOCYCLE")) {
      s->cycle = 0;
    } else if (acceptWord("ORDER")) {
      s->order = 1;
    } else if (acceptWord("NOORDER")) {
      s->order = 0;
    } else {
      break;
    }
  }
  return s;
}

StatementPtr Parser::createSynonym(int offset, bool orReplace, bool isPublic) {
  auto s = start<CreateSynonymStmt>(offset);
  s->orReplace = orReplace;
  s->isPublic = isPublic;
  qualifiedName(s->schema, s->name);
  expectWord("FOR", 905);
  qualifiedName(s->targetSchema, s->target);
  if (acceptOp("@")) {
    s->dblink = anyName();
    while (op(".") && isAnyIdent(peek())) {
      next();
      s->dblink += "." + anyName();
    }
  }
  return s;
}

StatementPtr Parser::userStmt(int offset, StmtKind kind) {
  auto s = std::make_unique<UserStmt>(kind);
  s->offset = offset;
  s->name = name(931);
  bool any = false;
  for (;;) {
    if (acceptWord("IDENTIFIED")) {
      if (acceptWord("EXTERNALLY")) {
        s->identifiedExternally = true;
      } else {
        expectWord("BY", 905);
        if (!isAnyIdent(cur())) fail(922);
        s->password = cur().text;
        s->hasPassword = true;
        next();
        if (acceptWord("REPLACE")) anyName();
      }
    } else if (acceptWord("DEFAULT")) {
      if (acceptWord("TABLESPACE")) {
        s->defaultTablespace = name(922);
      } else if (acceptWord("ROLE")) {
        do {
          if (acceptWord("ALL")) s->defaultRoles.push_back("ALL");
          else if (acceptWord("NONE")) s->defaultRoles.push_back("NONE");
          else if (acceptWord("EXCEPT")) s->defaultRoles.push_back("EXCEPT");
          else s->defaultRoles.push_back(name());
        } while (acceptOp(",") || (isName(cur()) && !word("IDENTIFIED")));
      } else {
        fail(922);
      }
    } else if (acceptWord("TEMPORARY")) {
      expectWord("TABLESPACE", 905);
      s->temporaryTablespace = name(922);
    } else if (acceptWord("QUOTA")) {
      UserStmt::Quota q;
      if (acceptWord("UNLIMITED")) {
        q.amount = "UNLIMITED";
      } else {
        if (cur().kind != Tok::Number) fail(922);
        q.amount = cur().text;
        next();
        if (word("K") || word("M")) {
          q.amount += cur().text;
          next();
        }
      }
      expectWord("ON", 969);
      q.tablespace = name(922);
      s->quotas.push_back(q);
    } else if (acceptWord("PROFILE")) {
      s->profile = anyName(922);
    } else if (acceptWord("ACCOUNT")) {
      if (acceptWord("LOCK")) s->accountLock = 1;
      else if (acceptWord("UNLOCK")) s->accountLock = 0;
      else fail(922);
    } else if (acceptWord("PASSWORD")) {
      expectWord("EXPIRE", 922);
      s->passwordExpire = true;
    } else {
      break;
    }
    any = true;
  }
  if (!any) fail(922);
  if (kind == StmtKind::CreateUser && !s->hasPassword && !s->identifiedExternally) {
    // Oracle wants IDENTIFIED on CREATE USER
    fail(922);
  }
  return s;
}

StatementPtr Parser::createRole(int offset) {
  auto s = start<CreateRoleStmt>(offset);
  s->name = name(931);
  if (word("NOT") && peek().isWord("IDENTIFIED")) {
    next();
    next();
  } else if (acceptWord("IDENTIFIED")) {
    if (acceptWord("EXTERNALLY")) return s;
    expectWord("BY", 905);
    s->password = anyName(922);
    s->hasPassword = true;
  }
  return s;
}

StatementPtr Parser::createDbLink(int offset, bool isPublic) {
  auto s = start<CreateDbLinkStmt>(offset);
  s->isPublic = isPublic;
  s->name = name(931);
  while (op(".") && isAnyIdent(peek())) {
    next();
    s->name += "." + anyName();
  }
  if (acceptWord("CONNECT")) {
    expectWord("TO", 905);
    s->user = anyName(931);
    expectWord("IDENTIFIED", 905);
    expectWord("BY", 905);
    s->password = anyName(922);
  }
  if (acceptWord("USING")) {
    if (cur().kind != Tok::String) fail(905);
    s->usingAlias = cur().text;
    next();
  }
  return s;
}

StatementPtr Parser::generic(int offset, const std::string& words) {
  auto s = start<GenericStmt>(offset);
  s->words = words;
  size_t from = i_;
  // tokens from the first word
  for (size_t k = 0; k < t_.size(); ++k)
    if (t_[k].offset == offset) { from = k; break; }
  i_ = from;
  int depth = 0;
  while (cur().kind != Tok::End && !(depth == 0 && op(";"))) {
    if (op("(")) ++depth;
    if (op(")")) {
      if (--depth < 0) fail(933);
    }
    s->tokens.push_back(cur());
    next();
  }
  if (depth > 0) fail(907);
  return s;
}

// 10K, 5M, 100, UNLIMITED, NULL
std::string Parser::sizeValue() {
  if (word("UNLIMITED") || word("NULL")) {
    std::string v = cur().text;
    next();
    return v;
  }
  // Sizes are integers in the grammar: 0.5K does not parse.
  if (cur().kind != Tok::Number || cur().text.find_first_not_of("0123456789") != std::string::npos) fail(922);
  std::string v = cur().text;
  next();
  if ((word("K") || word("M")) && cur().offset == prevEnd()) {
    v += cur().text;
    next();
  }
  return v;
}

void Parser::storageList(StorageList& out) {
  expectOp("(", 906);
  while (isAnyIdent(cur())) {
    std::string k = cur().text;
    next();
    if (k == "FREELIST" && word("GROUPS")) {
      next();
      k = "FREELIST GROUPS";
    }
    out.emplace_back(k, sizeValue());
  }
  if (out.empty()) fail(922);
  expectOp(")", 907);
}

DataFileSpec Parser::dataFile() {
  DataFileSpec f;
  if (cur().kind != Tok::String) fail(922);
  f.file = cur().text;
  next();
  for (;;) {
    if (acceptWord("SIZE")) {
      f.size = sizeValue();
    } else if (acceptWord("REUSE")) {
      f.reuse = true;
    } else if (acceptWord("AUTOEXTEND")) {
      if (acceptWord("OFF")) {
        f.autoextend = 0;
      } else {
        expectWord("ON", 922);
        f.autoextend = 1;
        if (acceptWord("NEXT")) f.next = sizeValue();
        if (acceptWord("MAXSIZE")) f.maxSize = sizeValue();
      }
    } else {
      break;
    }
  }
  return f;
}

StatementPtr Parser::tablespaceStmt(int offset, bool create, bool temporaryKeyword) {
  auto s = std::make_unique<TablespaceStmt>(create ? StmtKind::CreateTablespace
                                                   : StmtKind::AlterTablespace);
  s->offset = offset;
  s->temporaryKeyword = temporaryKeyword;
  s->name = name(931);
  auto files = [&]() {
    do s->datafiles.push_back(dataFile());
    while (acceptOp(","));
  };
  bool any = false;
  for (;;) {
    if (create && (acceptWord("DATAFILE") || acceptWord("TEMPFILE"))) {
      files();
    } else if (!create && word("ADD") && (peek().isWord("DATAFILE") || peek().isWord("TEMPFILE"))) {
      next();
      next();
      s->action = "ADD DATAFILE";
      files();
    } else if (word("DEFAULT") && peek().isWord("STORAGE")) {
      next();
      next();
      storageList(s->defaultStorage);
      if (!create) s->action = "DEFAULT STORAGE";
    } else if (word("MINIMUM") && peek().isWord("EXTENT")) {
      next();
      next();
      s->minimumExtent = sizeValue();
      if (!create) s->action = "MINIMUM EXTENT";
    } else if (acceptWord("ONLINE")) {
      s->action = "ONLINE";
    } else if (acceptWord("OFFLINE")) {
      s->action = "OFFLINE";
      if (word("NORMAL") || word("TEMPORARY") || word("IMMEDIATE")) {
        s->offlineMode = cur().text;
        next();
      }
    } else if (acceptWord("TEMPORARY")) {
      s->temporary = 1;
      if (!create) s->action = "TEMPORARY";
    } else if (acceptWord("PERMANENT")) {
      s->temporary = 0;
      if (!create) s->action = "PERMANENT";
    } else if (acceptWord("LOGGING") || acceptWord("NOLOGGING")) {
    } else if (!create && acceptWord("COALESCE")) {
      s->action = "COALESCE";
    } else if (!create && (word("BEGIN") || word("END")) && peek().isWord("BACKUP")) {
      s->action = cur().text + " BACKUP";
      next();
      next();
    } else if (!create && word("READ")) {
      next();
      if (!word("ONLY") && !word("WRITE")) fail(922);
      s->action = "READ " + cur().text;
      next();
    } else if (!create && word("RENAME") && peek().isWord("DATAFILE")) {
      next();
      next();
      s->action = "RENAME DATAFILE";
      do {
        if (cur().kind != Tok::String) fail(922);
        s->renameFrom.push_back(cur().text);
        next();
      } while (acceptOp(","));
      expectWord("TO", 905);
      do {
        if (cur().kind != Tok::String) fail(922);
        s->renameTo.push_back(cur().text);
        next();
      } while (acceptOp(","));
    } else {
      break;
    }
    any = true;
  }
  if (!any || (create && s->datafiles.empty())) fail(922);
  return s;
}

StatementPtr Parser::rollbackSegmentStmt(int offset, bool create, bool isPublic) {
  auto s = std::make_unique<RollbackSegmentStmt>(create ? StmtKind::CreateRollbackSegment
                                                        : StmtKind::AlterRollbackSegment);
  s->offset = offset;
  s->isPublic = isPublic;
  s->name = name(931);
  bool any = false;
  for (;;) {
    if (create && acceptWord("TABLESPACE")) {
      s->tablespace = name(922);
    } else if (acceptWord("STORAGE")) {
      storageList(s->storage);
      if (!create) s->action = "STORAGE";
    } else if (!create && (word("ONLINE") || word("OFFLINE"))) {
      s->action = cur().text;
      next();
    } else if (!create && acceptWord("SHRINK")) {
      s->action = "SHRINK";
      if (acceptWord("TO")) s->shrinkTo = sizeValue();
    } else {
      break;
    }
    any = true;
  }
  if (!create && !any) fail(922);
  return s;
}

StatementPtr Parser::createSnapshot(int offset) {
  auto s = start<CreateSnapshotStmt>(offset);
  qualifiedName(s->schema, s->name);
  for (;;) {
    if (physicalKeyword()) {
      physicalClauses(s->clauses);
    } else if (acceptWord("REFRESH")) {
      if (word("FAST") || word("COMPLETE") || word("FORCE")) {
        s->refresh = cur().text;
        next();
      }
      for (;;) {
        if (word("START") && peek().isWord("WITH")) {
          next();
          next();
          s->startBegin = cur().offset;
          s->startWith = expr();
          s->startEnd = prevEnd();
        } else if (acceptWord("NEXT")) {
          s->nextBegin = cur().offset;
          s->next = expr();
          s->nextEnd = prevEnd();
        } else if (word("WITH") && (peek().isWord("PRIMARY") || peek().isWord("ROWID"))) {
          next();
          if (acceptWord("PRIMARY")) expectWord("KEY", 905);
          else next();
        } else {
          break;
        }
      }
    } else {
      break;
    }
  }
  expectWord("AS", 905);
  if (!startsQuery()) fail(928, "SELECT");
  s->queryBegin = cur().offset;
  s->query = query();
  s->queryEnd = prevEnd();
  return s;
}

StatementPtr Parser::createStmt() {
  int off = cur().offset;
  next();  // CREATE
  bool orReplace = false;
  if (word("OR")) {
    next();
    expectWord("REPLACE", 922);
    orReplace = true;
  }
  if (word("PROCEDURE") || word("FUNCTION") || word("PACKAGE") || word("TRIGGER"))
    return createUnit(off, orReplace);
  if (word("FORCE") || word("NOFORCE") || word("VIEW")) return createView(off, orReplace);
  bool isPublic = false;
  if (word("PUBLIC") && (peek().isWord("SYNONYM") || peek().isWord("DATABASE"))) {
    next();
    isPublic = true;
  }
  if (acceptWord("SYNONYM")) return createSynonym(off, orReplace, isPublic);
  if (orReplace) fail(922);
  if (word("PUBLIC") && peek().isWord("ROLLBACK")) {
    next();
    isPublic = true;
  }
  if (word("ROLLBACK") && peek().isWord("SEGMENT")) {
    next();
    next();
    return rollbackSegmentStmt(off, true, isPublic);
  }
  if (acceptWord("TABLESPACE")) return tablespaceStmt(off, true, false);
  if (word("TEMPORARY") && peek().isWord("TABLESPACE")) {
    next();
    next();
    return tablespaceStmt(off, true, true);
  }
  if (word("SNAPSHOT") && peek().isWord("LOG")) {
    next();
    next();
    auto s = start<CreateSnapshotLogStmt>(off);
    expectWord("ON", 969);
    qualifiedName(s->schema, s->table);
    physicalClauses(s->clauses);
    return s;
  }
  if (acceptWord("SNAPSHOT")) return createSnapshot(off);
  if (word("DATABASE") && peek().isWord("LINK")) {
    next();
    next();
    return createDbLink(off, isPublic);
  }
  if (isPublic) fail(901);
  if (acceptWord("TABLE")) return createTable(off);
  if (word("GLOBAL") && peek().isWord("TEMPORARY")) {
    next();
    next();
    expectWord("TABLE", 901);
    return createTable(off);
  }
  if (acceptWord("UNIQUE")) {
    expectWord("INDEX", 901);
    return createIndex(off, true);
  }
  if (acceptWord("BITMAP")) {
    expectWord("INDEX", 901);
    return createIndex(off, false);
  }
  if (acceptWord("INDEX")) return createIndex(off, false);
  if (acceptWord("SEQUENCE")) return sequenceStmt(off, StmtKind::CreateSequence);
  if (acceptWord("USER")) return userStmt(off, StmtKind::CreateUser);
  if (acceptWord("ROLE")) return createRole(off);
  static const char* generics[] = {"TABLESPACE", "TEMPORARY", "ROLLBACK", "PUBLIC", "SNAPSHOT",
                                   "MATERIALIZED", "CLUSTER", "PROFILE", "DATABASE",
                                   "SCHEMA", "TYPE", "LIBRARY", "DIRECTORY", "CONTROLFILE"};
  for (const char* g : generics)
    if (word(g)) {
      std::string w = std::string("CREATE ") + g;
      if ((word("ROLLBACK") && peek().isWord("SEGMENT")) ||
          (word("SNAPSHOT") && peek().isWord("LOG")) ||
          (word("TEMPORARY") && peek().isWord("TABLESPACE")))
        w += " " + peek().text;
      if (word("PUBLIC") && peek().isWord("ROLLBACK")) w = "CREATE PUBLIC ROLLBACK SEGMENT";
      return generic(off, w);
    }
  fail(901);
}

StatementPtr Parser::dropStmt() {
  int off = cur().offset;
  next();  // DROP
  if (acceptWord("TABLE")) {
    auto s = start<DropTableStmt>(off);
    s->nameOffset = cur().offset;
    qualifiedName(s->schema, s->name);
    if (acceptWord("CASCADE")) {
      expectWord("CONSTRAINTS", 905);
      s->cascadeConstraints = true;
    }
    return s;
  }
  auto s = start<DropStmt>(off);
  static const char* types[] = {
      "PUBLIC SYNONYM", "PUBLIC DATABASE LINK", "DATABASE LINK", "PACKAGE BODY", "SNAPSHOT LOG",
      "ROLLBACK SEGMENT", "PUBLIC ROLLBACK SEGMENT", "TYPE BODY", "MATERIALIZED VIEW LOG",
      "MATERIALIZED VIEW", "VIEW", "INDEX", "SEQUENCE", "SYNONYM", "USER", "ROLE",
      "TABLESPACE", "PROCEDURE", "FUNCTION", "PACKAGE", "TRIGGER", "SNAPSHOT", "CLUSTER",
      "PROFILE", "TYPE", "LIBRARY", "DIRECTORY"};
  for (const char* ty : types) {
    std::string tys = ty;
    size_t k = i_;
    bool ok = true;
    size_t p = 0;
    while (p <= tys.size()) {
      size_t e = tys.find(' ', p);
      std::string w = tys.substr(p, e == std::string::npos ? std::string::npos : e - p);
      if (!t_[k].isWord(w.c_str())) { ok = false; break; }
      ++k;
      if (e == std::string::npos) break;
      p = e + 1;
    }
    if (ok) {
      s->objectType = tys;
      i_ = k;
      break;
    }
  }
  if (s->objectType.empty()) fail(950);
  s->nameOffset = cur().offset;
  if (s->objectType == "SNAPSHOT LOG" || s->objectType == "MATERIALIZED VIEW LOG")
    expectWord("ON", 969);
  if (s->objectType == "USER" || s->objectType == "ROLE" || s->objectType == "TABLESPACE" ||
      s->objectType == "PROFILE" || s->objectType.find("ROLLBACK") != std::string::npos) {
    s->name = name(931);
  } else if (s->objectType.find("DATABASE LINK") != std::string::npos) {
    s->name = name(931);
    while (op(".") && isAnyIdent(peek())) {
      next();
      s->name += "." + anyName();
    }
  } else {
    qualifiedName(s->schema, s->name);
  }
  if (acceptWord("CASCADE")) {
    s->cascade = true;
    acceptWord("CONSTRAINTS");
  } else if (word("INCLUDING")) {
    s->cascade = true;
    restTokens(s->options);
  } else if (s->objectType == "INDEX" && word("FORCE")) {
    restTokens(s->options);
  }
  return s;
}

StatementPtr Parser::alterTable(int offset) {
  auto s = start<AlterTableStmt>(offset);
  qualifiedName(s->schema, s->name);
  using A = AlterTableStmt::Action;
  if (acceptWord("ADD")) {
    bool paren = acceptOp("(");
    do {
      if (constraintStart()) {
        s->constraints.push_back(outOfLineConstraint());
      } else {
        s->columns.push_back(columnDef(false));
      }
    } while ((paren && acceptOp(",")) || (!paren && word("ADD") && (next(), true)));
    if (paren) expectOp(")", 907);
    if (!s->constraints.empty() && !s->columns.empty()) {
      s->action = A::AddColumns;  // mixed: the engine adds columns, then constraints
    } else {
      s->action = s->constraints.empty() ? A::AddColumns : A::AddConstraints;
    }
  } else if (acceptWord("MODIFY")) {
    s->action = A::ModifyColumns;
    if (word("CONSTRAINT")) fail(922);
    bool paren = acceptOp("(");
    do s->columns.push_back(columnDef(true));
    while (paren && acceptOp(","));
    if (paren) expectOp(")", 907);
  } else if (word("ENABLE") || word("DISABLE")) {
    bool enable = word("ENABLE");
    next();
    if (acceptWord("ALL")) {
      expectWord("TRIGGERS", 905);
      s->action = enable ? A::EnableAllTriggers : A::DisableAllTriggers;
      return s;
    }
    s->action = enable ? A::EnableConstraint : A::DisableConstraint;
    acceptWord("VALIDATE") || acceptWord("NOVALIDATE");
    if (acceptWord("CONSTRAINT")) {
      s->constraintName = name();
    } else if (acceptWord("PRIMARY")) {
      expectWord("KEY", 905);
      s->constraintKind = "PRIMARY KEY";
    } else if (acceptWord("UNIQUE")) {
      s->constraintKind = "UNIQUE";
      nameList(s->constraintColumns);
    } else {
      fail(905);
    }
    if (acceptWord("CASCADE")) s->cascade = true;
  } else if (acceptWord("DROP")) {
    if (acceptWord("CONSTRAINT")) {
      s->action = A::DropConstraint;
      s->constraintName = name();
    } else if (acceptWord("PRIMARY")) {
      expectWord("KEY", 905);
      s->action = A::DropConstraint;
      s->constraintKind = "PRIMARY KEY";
    } else if (acceptWord("UNIQUE")) {
      s->action = A::DropConstraint;
      s->constraintKind = "UNIQUE";
      nameList(s->constraintColumns);
    } else {
      fail(905);  // DROP COLUMN came with 8i; an 8.0 server misses a keyword here
    }
    if (acceptWord("CASCADE")) {
      s->cascade = true;
      acceptWord("CONSTRAINTS");
    }
  } else if (acceptWord("RENAME")) {
    expectWord("TO", 905);
    s->action = A::Rename;
    s->newName = name(903);
  } else if (physicalKeyword()) {
    s->action = A::Physical;
    physicalClauses(s->clauses);
  } else {
    fail(922);
  }
  return s;
}

StatementPtr Parser::alterStmt() {
  int off = cur().offset;
  next();  // ALTER
  if (acceptWord("TABLE")) return alterTable(off);
  if (acceptWord("SESSION")) {
    auto s = start<AlterSessionStmt>(off);
    expectWord("SET", 922);
    do {
      AlterSessionStmt::Setting st;
      st.name = anyName(922);
      expectOp("=", 922);
      int voff = cur().offset;
      if (cur().kind == Tok::String || cur().kind == Tok::Number || cur().kind == Tok::Bind) {
        st.value = primary();
      } else if (isAnyIdent(cur())) {
        auto e = node(Expr::Kind::Name, voff);
        e->parts.push_back(cur().text);
        next();
        st.value = finish(std::move(e));
      } else {
        fail(922);
      }
      s->settings.push_back(std::move(st));
    } while (isAnyIdent(cur()) || acceptOp(","));
    return s;
  }
  if (word("SYSTEM")) {
    next();
    if (word("KILL")) {
      next();
      expectWord("SESSION", 905);
      auto s = start<AlterSystemKillStmt>(off);
      if (cur().kind != Tok::String) fail(905);
      s->session = cur().text;
      s->literalOffset = cur().offset;
      next();
      s->immediate = acceptWord("IMMEDIATE");
      return s;
    }
    if (word("SWITCH")) {
      next();
      expectWord("LOGFILE", 905);
      auto s = std::make_unique<Statement>(StmtKind::AlterSystemSwitchLogfile);
      s->offset = off;
      return s;
    }
    return generic(off, "ALTER SYSTEM");
  }
  static const char* units[] = {"PROCEDURE", "FUNCTION", "PACKAGE", "VIEW", "TRIGGER", "TYPE"};
  for (const char* u : units) {
    if (word(u)) {
      std::string type = u;
      next();
      std::string schema, nm;
      qualifiedName(schema, nm);
      if (type == "TRIGGER" && (word("ENABLE") || word("DISABLE"))) {
        auto s = start<AlterTriggerStmt>(off);
        s->schema = schema;
        s->name = nm;
        s->enable = word("ENABLE");
        next();
        return s;
      }
      auto s = start<AlterCompileStmt>(off);
      s->objectType = type;
      s->schema = schema;
      s->name = nm;
      if (!acceptWord("COMPILE")) fail(type == "VIEW" ? 922 : 922);
      acceptWord("DEBUG");
      if (word("BODY") || word("SPECIFICATION") || word("PACKAGE")) {
        s->part = cur().text;
        next();
      }
      return s;
    }
  }
  if (acceptWord("SEQUENCE")) return sequenceStmt(off, StmtKind::AlterSequence);
  if (acceptWord("USER")) return userStmt(off, StmtKind::AlterUser);
  if (acceptWord("TABLESPACE")) return tablespaceStmt(off, false, false);
  if (word("ROLLBACK") && peek().isWord("SEGMENT")) {
    next();
    next();
    return rollbackSegmentStmt(off, false, false);
  }
  static const char* generics[] = {"TABLESPACE", "ROLLBACK", "INDEX", "ROLE", "DATABASE",
                                   "PROFILE", "SNAPSHOT", "MATERIALIZED", "CLUSTER",
                                   "RESOURCE"};
  for (const char* g : generics)
    if (word(g)) {
      std::string w = std::string("ALTER ") + g;
      if (word("ROLLBACK") || (word("SNAPSHOT") && peek().isWord("LOG"))) w += " " + peek().text;
      return generic(off, w);
    }
  fail(940);
}

StatementPtr Parser::sqlStatement() {
  const Token& t = cur();
  if (t.kind != Tok::Ident && !t.isOp("(")) fail(900);
  if (startsQuery()) {
    auto s = start<SelectStmt>(t.offset);
    s->query = query();
    return s;
  }
  const std::string& w = t.text;
  if (w == "INSERT") return insertStmt();
  if (w == "UPDATE") return updateStmt();
  if (w == "DELETE") return deleteStmt();
  if (w == "COMMIT" || w == "ROLLBACK" || w == "SAVEPOINT") return transactionStmt();
  if (w == "SET" && peek().isWord("TRANSACTION")) return transactionStmt();
  if (w == "LOCK") return lockStmt();
  if (w == "EXPLAIN") return explainStmt();
  if (plsql_) fail(103);
  if (w == "CREATE") return createStmt();
  if (w == "DROP") return dropStmt();
  if (w == "ALTER") return alterStmt();
  if (w == "GRANT") return grantStmt(true);
  if (w == "REVOKE") return grantStmt(false);
  if (w == "COMMENT") return commentStmt();
  if (w == "TRUNCATE") return truncateStmt();
  if (w == "RENAME") return renameStmt();
  if (w == "ANALYZE" || w == "AUDIT" || w == "NOAUDIT" || (w == "SET" && peek().isWord("ROLE")) ||
      (w == "SET" && peek().isWord("CONSTRAINTS")))
    return generic(t.offset, w == "SET" ? "SET " + peek().text : w);
  fail(900);
}

// ---------------------------------------------------------------------------------------------
// PL/SQL

// A cursor, a cursor variable, or a host's cursor variable (:name) of OPEN, FETCH and CLOSE.
std::string Parser::cursorName() {
  if (cur().kind == Tok::Bind) {
    std::string n = ":" + cur().text;
    next();
    return n;
  }
  return name(103);
}

void Parser::params(std::vector<PlParam>& out) {
  if (!acceptOp("(")) return;
  do {
    PlParam p;
    p.offset = cur().offset;
    p.name = name(103);
    if (acceptWord("IN")) {
      if (acceptWord("OUT")) p.mode = PlParam::Mode::InOut;
    } else if (acceptWord("OUT")) {
      p.mode = PlParam::Mode::Out;
    }
    if (acceptWord("NOCOPY")) p.nocopy = true;
    p.type = typeSpec(false);
    if (acceptOp(":=") || acceptWord("DEFAULT")) {
      p.defaultBegin = cur().offset;
      p.defaultValue = expr();
      p.defaultEnd = cur().offset;
    }
    out.push_back(std::move(p));
  } while (acceptOp(","));
  expectOp(")", 103, ") ,");
}

void Parser::declarations(std::vector<PlDecl>& decls, bool packageSpec) {
  for (;;) {
    if (word("BEGIN") || word("END") || cur().kind == Tok::End) return;
    PlDecl d;
    d.offset = cur().offset;
    if (acceptWord("CURSOR")) {
      d.kind = PlDecl::Kind::Cursor;
      d.name = name(103);
      params(d.params);
      if (acceptWord("RETURN")) d.type = typeSpec(false);
      if (acceptWord("IS")) {
        if (!startsQuery()) fail(103, "SELECT");
        d.query = query();
      } else if (!packageSpec) {
        fail(103, "IS");
      }
      endStatement();
    } else if (acceptWord("PRAGMA")) {
      d.kind = PlDecl::Kind::Pragma;
      while (cur().kind != Tok::End && !op(";")) {
        d.pragma.push_back(cur());
        next();
      }
      endStatement();
    } else if (acceptWord("TYPE")) {
      d.name = name(103);
      expectWord("IS", 103, "IS");
      if (acceptWord("RECORD")) {
        d.kind = PlDecl::Kind::RecordType;
        expectOp("(", 103, "(");
        do {
          std::string f = name(103);
          TypeSpec ft = typeSpec(false);
          if (word("NOT") && peek().isWord("NULL")) { next(); next(); }
          if (acceptOp(":=") || acceptWord("DEFAULT")) expr();
          d.fields.emplace_back(f, ft);
        } while (acceptOp(","));
        expectOp(")", 103, ")");
      } else if (acceptWord("TABLE")) {
        d.kind = PlDecl::Kind::TableType;
        expectWord("OF", 103, "OF");
        d.type = typeSpec(false);
        if (word("NOT") && peek().isWord("NULL")) { next(); next(); }
        if (acceptWord("INDEX")) {
          expectWord("BY", 103, "BY");
          typeSpec(false);
        }
      } else if (acceptWord("REF")) {
        d.kind = PlDecl::Kind::Subtype;
        expectWord("CURSOR", 103, "CURSOR");
        d.type.name = "REF CURSOR";
        if (acceptWord("RETURN")) typeSpec(false);
      } else {
        fail(103, "RECORD TABLE REF");
      }
      endStatement();
    } else if (acceptWord("SUBTYPE")) {
      d.kind = PlDecl::Kind::Subtype;
      d.name = name(103);
      expectWord("IS", 103, "IS");
      d.type = typeSpec(false);
      if (word("NOT") && peek().isWord("NULL")) { next(); next(); d.notNull = true; }
      endStatement();
    } else if (word("PROCEDURE") || word("FUNCTION")) {
      bool fn = word("FUNCTION");
      next();
      d.kind = fn ? PlDecl::Kind::Function : PlDecl::Kind::Procedure;
      d.name = name(103);
      params(d.params);
      if (fn) {
        expectWord("RETURN", 103, "RETURN");
        d.type = typeSpec(false);
      }
      if (acceptOp(";")) {
        // forward declaration, or a declaration in a package
      } else {
        if (!acceptWord("IS") && !acceptWord("AS")) fail(103, "IS AS ;");
        d.body = std::make_unique<PlBlock>();
        d.body->offset = cur().offset;
        declarations(d.body->decls, false);
        blockBody(*d.body, d.name);
      }
    } else {
      d.name = name(103);
      if (acceptWord("EXCEPTION")) {
        d.kind = PlDecl::Kind::Exception;
        endStatement();
      } else {
        if (acceptWord("CONSTANT")) d.kind = PlDecl::Kind::Constant;
        d.type = typeSpec(false);
        if (word("NOT") && peek().isWord("NULL")) {
          next();
          next();
          d.notNull = true;
        }
        if (acceptOp(":=") || acceptWord("DEFAULT")) d.init = expr();
        else if (d.kind == PlDecl::Kind::Constant) fail(103, ":=");
        endStatement();
      }
    }
    decls.push_back(std::move(d));
  }
}

// BEGIN stmts [EXCEPTION handlers] END [name] ;
void Parser::blockBody(PlBlock& b, const std::string& unitName) {
  expectWord("BEGIN", 103, "begin function package pragma procedure subtype type");
  b.body = statements({"END", "EXCEPTION"});
  if (acceptWord("EXCEPTION")) {
    while (word("WHEN")) {
      PlHandler h;
      h.offset = cur().offset;
      next();
      do {
        std::string e = anyName(103);
        while (op(".") && isAnyIdent(peek())) {
          next();
          e += "." + anyName(103);
        }
        h.exceptions.push_back(e);
      } while (acceptWord("OR"));
      expectWord("THEN", 103, "THEN OR");
      h.body = statements({"END", "WHEN"});
      b.handlers.push_back(std::move(h));
    }
    if (b.handlers.empty()) fail(103, "WHEN");
  }
  expectWord("END", 103, "END");
  if (isAnyIdent(cur()) && !op(";")) {
    if (!unitName.empty() || !b.label.empty()) next();
    else next();
  }
  b.end = prevEnd();
  expectOp(";", 103, ";");
}

std::unique_ptr<PlBlock> Parser::block(bool) {
  auto b = std::make_unique<PlBlock>();
  b->offset = cur().offset;
  if (acceptOp("<<")) {
    b->label = name(103);
    expectOp(">>", 103, ">>");
    b->offset = cur().offset;
  }
  if (acceptWord("DECLARE")) declarations(b->decls, false);
  blockBody(*b, "");
  return b;
}

PlStmtList Parser::statements(std::initializer_list<const char*> enders) {
  PlStmtList out;
  for (;;) {
    bool end = cur().kind == Tok::End;
    for (const char* e : enders)
      if (word(e)) end = true;
    if (end) break;
    out.push_back(plStatement());
  }
  if (out.empty()) fail(103, "begin case declare exit for goto if loop mod null pragma raise "
                             "return select update while with <an identifier>");
  return out;
}

std::unique_ptr<PlStmt> Parser::plStatement() {
  Nest guard(*this);
  auto s = std::make_unique<PlStmt>();
  s->offset = cur().offset;
  using K = PlStmt::Kind;
  if (op("<<")) {
    next();
    s->label = name(103);
    expectOp(">>", 103, ">>");
    if (word("DECLARE") || word("BEGIN")) {
      s->kind = K::Block;
      s->block = block(false);
      s->block->label = s->label;
      s->end = prevEnd();
      return s;
    }
  }
  if (word("DECLARE") || word("BEGIN")) {
    s->kind = K::Block;
    s->block = block(false);
  } else if (acceptWord("NULL")) {
    s->kind = K::Null;
    endStatement();
  } else if (acceptWord("IF")) {
    s->kind = K::If;
    s->conditions.push_back(cond());
    expectWord("THEN", 103, "THEN");
    s->branches.push_back(statements({"ELSIF", "ELSE", "END"}));
    while (acceptWord("ELSIF")) {
      s->conditions.push_back(cond());
      expectWord("THEN", 103, "THEN");
      s->branches.push_back(statements({"ELSIF", "ELSE", "END"}));
    }
    if (acceptWord("ELSE")) {
      s->hasElse = true;
      s->elseBranch = statements({"END"});
    }
    expectWord("END", 103, "END");
    expectWord("IF", 103, "IF");
    endStatement();
  } else if (word("LOOP") || word("WHILE") || word("FOR")) {
    if (acceptWord("WHILE")) {
      s->kind = K::While;
      s->value = cond();
    } else if (acceptWord("FOR")) {
      s->loopVar = name(103);
      expectWord("IN", 103, "IN");
      if (acceptWord("REVERSE")) s->reverse = true;
      if (op("(") && startsQuery()) {
        s->kind = K::ForCursor;
        next();
        s->query = query();
        expectOp(")", 103, ")");
      } else {
        int save = static_cast<int>(i_);
        ExprPtr low = additive();
        if (acceptOp("..")) {
          s->kind = K::ForRange;
          s->low = std::move(low);
          s->high = additive();
        } else {
          i_ = save;
          s->kind = K::ForCursor;
          s->cursor = name(103);
          if (op("(")) {
            Expr tmp;
            callArgs(tmp);
            s->cursorArgs = std::move(tmp.args);
          }
        }
      }
    } else {
      s->kind = K::Loop;
    }
    expectWord("LOOP", 103, "LOOP");
    s->body = statements({"END"});
    expectWord("END", 103, "END");
    expectWord("LOOP", 103, "LOOP");
    if (isName(cur())) next();
    endStatement();
  } else if (acceptWord("EXIT")) {
    s->kind = K::Exit;
    if (isName(cur()) && !word("WHEN")) s->label = name();
    if (acceptWord("WHEN")) s->value = cond();
    endStatement();
  } else if (acceptWord("GOTO")) {
    s->kind = K::Goto;
    s->label = name(103);
    endStatement();
  } else if (acceptWord("RETURN")) {
    s->kind = K::Return;
    if (!op(";")) s->value = cond();
    endStatement();
  } else if (acceptWord("RAISE")) {
    s->kind = K::Raise;
    if (!op(";")) {
      s->exception = anyName(103);
      while (op(".") && isAnyIdent(peek())) {
        next();
        s->exception += "." + anyName(103);
      }
    }
    endStatement();
  } else if (acceptWord("OPEN")) {
    s->kind = K::Open;
    s->cursor = cursorName();
    if (op("(")) {
      Expr tmp;
      callArgs(tmp);
      s->cursorArgs = std::move(tmp.args);
    }
    if (acceptWord("FOR")) s->query = query();
    endStatement();
  } else if (acceptWord("FETCH")) {
    s->kind = K::Fetch;
    s->cursor = cursorName();
    expectWord("INTO", 103, "INTO");
    do s->into.push_back(primary());
    while (acceptOp(","));
    endStatement();
  } else if (acceptWord("CLOSE")) {
    s->kind = K::Close;
    s->cursor = cursorName();
    endStatement();
  } else if (startsQuery() || word("INSERT") || word("UPDATE") || word("DELETE") ||
             word("COMMIT") || word("ROLLBACK") || word("SAVEPOINT") || word("LOCK") ||
             (word("SET") && peek().isWord("TRANSACTION"))) {
    s->kind = K::Sql;
    s->sql = sqlStatement();
    s->sql->end = prevEnd();
    if (s->sql->kind == StmtKind::Select) {
      auto& q = *static_cast<SelectStmt&>(*s->sql).query;
      if (q.kind != Query::Kind::Core || q.core->into.empty()) {
        // a SELECT in PL/SQL needs INTO
        throw SyntaxError{103, q.offset, "SELECT", "an INTO clause"};
      }
    }
    endStatement();
  } else {
    // assignment or procedure call
    ExprPtr target;
    if (cur().kind == Tok::Bind) target = primary();
    else if (isName(cur())) target = nameExpr();
    else fail(103, "begin case declare exit for goto if loop mod null pragma raise return "
                   "select update while with <an identifier>");
    if (acceptOp(":=")) {
      s->kind = K::Assign;
      s->target = std::move(target);
      s->value = cond();
    } else {
      if (target->kind != Expr::Kind::Name && target->kind != Expr::Kind::Function) fail(103, ":=");
      s->kind = K::Call;
      s->value = std::move(target);
    }
    endStatement();
  }
  s->end = prevEnd();
  return s;
}

std::unique_ptr<PlBlock> Parser::anonymousBlock() {
  ++plsql_;
  auto b = block(false);
  --plsql_;
  if (cur().kind != Tok::End) fail(103, "end-of-file");
  return b;
}

std::unique_ptr<CreateUnitStmt> Parser::createUnit(int createOffset, bool orReplace) {
  auto s = start<CreateUnitStmt>(createOffset);
  s->orReplace = orReplace;
  s->sourceOffset = cur().offset;
  std::string type = cur().text;
  next();
  if (type == "PACKAGE" && acceptWord("BODY")) type = "PACKAGE BODY";
  s->unitType = type;
  int nameStart = cur().offset;
  qualifiedName(s->schema, s->name, 931);
  // Oracle keeps the source without the owner prefix
  int removeFrom = 0, removeTo = 0;
  if (!s->schema.empty()) {
    removeFrom = nameStart;
    removeTo = t_[i_ - 1].offset;
  }
  size_t textEnd = sql_.size();
  while (textEnd > 0 && std::isspace(static_cast<unsigned char>(sql_[textEnd - 1]))) --textEnd;
  s->source = sql_.substr(s->sourceOffset, removeFrom ? removeFrom - s->sourceOffset : textEnd -
                                                            s->sourceOffset);
  if (removeFrom) s->source += sql_.substr(removeTo, textEnd - removeTo);
  s->end = static_cast<int>(textEnd);

  ++plsql_;
  try {
    if (type == "PROCEDURE" || type == "FUNCTION") {
      params(s->params);
      if (type == "FUNCTION") {
        expectWord("RETURN", 103, "RETURN");
        s->returnType = typeSpec(false);
      }
      if (!acceptWord("IS") && !acceptWord("AS")) fail(103, "( ; is with authid as");
      s->body = std::make_unique<PlBlock>();
      s->body->offset = cur().offset;
      declarations(s->body->decls, false);
      blockBody(*s->body, s->name);
    } else if (type == "PACKAGE" || type == "PACKAGE BODY") {
      if (!acceptWord("IS") && !acceptWord("AS")) fail(103, "is authid as");
      declarations(s->decls, type == "PACKAGE");
      if (word("BEGIN")) {
        s->body = std::make_unique<PlBlock>();
        s->body->offset = cur().offset;
        blockBody(*s->body, s->name);
      } else {
        expectWord("END", 103, "END");
        if (isAnyIdent(cur())) next();
        expectOp(";", 103, ";");
      }
    } else {  // TRIGGER
      if (acceptWord("BEFORE")) s->timing = "BEFORE";
      else if (acceptWord("AFTER")) s->timing = "AFTER";
      else if (acceptWord("INSTEAD")) {
        expectWord("OF", 103, "OF");
        s->timing = "INSTEAD OF";
      } else fail(103, "BEFORE AFTER INSTEAD");
      do {
        if (word("INSERT") || word("UPDATE") || word("DELETE")) {
          s->events.push_back(cur().text);
          next();
          if (s->events.back() == "UPDATE" && acceptWord("OF")) {
            do s->updateOf.push_back(name(103));
            while (acceptOp(","));
          }
        } else {
          fail(103, "INSERT UPDATE DELETE");
        }
      } while (acceptWord("OR"));
      expectWord("ON", 103, "ON");
      qualifiedName(s->tableSchema, s->table, 103);
      if (acceptWord("REFERENCING")) {
        while (word("NEW") || word("OLD")) {
          bool isNew = word("NEW");
          next();
          acceptWord("AS");
          (isNew ? s->referencingNew : s->referencingOld) = name(103);
        }
      }
      if (word("FOR")) {
        next();
        expectWord("EACH", 103, "EACH");
        expectWord("ROW", 103, "ROW");
        s->forEachRow = true;
      }
      if (acceptWord("WHEN")) {
        expectOp("(", 103, "(");
        s->whenBegin = cur().offset;
        s->when = cond();
        s->whenEnd = prevEnd();
        expectOp(")", 103, ")");
      }
      s->bodyOffset = cur().offset;
      s->body = block(false);
    }
    if (cur().kind != Tok::End) fail(103, "end-of-file");
  } catch (const SyntaxError& e) {
    CompileError ce;
    int line = 0, col = 0, line0 = 0, col0 = 0;
    lineColumn(sql_, e.offset, line, col);
    lineColumn(sql_, s->sourceOffset, line0, col0);
    ce.line = line - line0 + 1;
    ce.position = col;
    if (line == line0) {
      ce.position = col - col0 + 1;
      if (removeFrom && e.offset >= removeTo) ce.position -= removeTo - removeFrom;
    }
    if (s->unitType == "TRIGGER" && s->bodyOffset > 0 && e.offset >= s->bodyOffset) {
      // A trigger's lines count from its PL/SQL block.
      int bodyLine = 0, bodyCol = 0;
      lineColumn(sql_, s->bodyOffset, bodyLine, bodyCol);
      ce.line = line - bodyLine + 1;
      ce.position = line == bodyLine ? col - bodyCol + 1 : col;
    }
    ce.text = "PLS-00103: Encountered the symbol \"" + e.symbol +
              "\" when expecting one of the following:\n\n   " + e.expecting;
    s->errors.push_back(ce);
    i_ = t_.size() - 1;
  }
  --plsql_;
  return s;
}

StatementPtr Parser::statement() {
  const Token& t = cur();
  if (t.kind == Tok::End) throw SyntaxError{900, t.offset, "", ""};
  if (t.isWord("BEGIN") || t.isWord("DECLARE") || t.isOp("<<")) {
    auto s = start<PlsqlBlockStmt>(t.offset);
    s->block = anonymousBlock();
    s->end = s->block->end;
    return s;
  }
  StatementPtr s = sqlStatement();
  s->end = prevEnd();
  if (s->kind == StmtKind::CreateUnit) return s;
  if (op(";")) fail(911);
  if (cur().kind != Tok::End) {
    if (s->kind == StmtKind::Select) {
      // a word after the select list's end where FROM should be is reported by selectCore
    }
    fail(933);
  }
  return s;
}

}  // namespace

StatementPtr parseStatement(const std::string& sql) {
  StatementInfo info = classify(sql);
  Parser p(sql);
  try {
    StatementPtr s = p.statement();
    s->type = info.type;
    s->functionCode = info.functionCode;
    return s;
  } catch (const SyntaxError& e) {
    if (e.code == 600) throw OraError(600, oraMessage(600, {e.expecting}), e.offset);
    if (info.isPlsql) {
      int line = 0, col = 0;
      lineColumn(sql, e.offset, line, col);
      std::string pls = "PLS-00103: Encountered the symbol \"" + e.symbol +
                        "\" when expecting one of the following:\n\n   " + e.expecting;
      throw OraError(6550, oraMessage(6550, {std::to_string(line), std::to_string(col), pls}),
                     e.offset);
    }
    int code = e.code == 103 ? 900 : e.code;
    if (code == 600) throw OraError(600, oraMessage(600, {e.expecting}), e.offset);
    throw OraError(code, oraMessage(code), e.offset);
  }
}

ExprPtr parseExpression(const std::string& text) {
  Parser p(text);
  try {
    return p.standaloneExpression();
  } catch (const SyntaxError& e) {
    int code = e.code == 103 ? 936 : e.code;
    throw OraError(code, oraMessage(code, {e.expecting}), e.offset);
  }
}

}  // namespace osim::sql
