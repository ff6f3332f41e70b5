// Oracle SQL -> SQLite SQL.
//
// Each query block resolves its FROM list to row sources, then translates expressions with
// Oracle's types in hand: implicit conversions become explicit osim_* calls (so SQLite never
// silently turns 'abc' into 0), (+) conditions move into LEFT JOIN ... ON, CONNECT BY becomes a
// recursive CTE walked depth first, and ROWNUM is numbered in an inner query before any
// grouping or ordering, as Oracle numbers rows.
#include "sql/Translator.h"

#include "sql/Lift.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <set>

#include "sql/Number.h"
#include "sql/Parser.h"

namespace osim::sql {

namespace {

ColumnDesc numberType() {
  ColumnDesc d;
  d.type = OraType::Number;
  d.size = 22;
  d.precision = 0;
  d.scale = -127;
  return d;
}
ColumnDesc textType(int size) {
  ColumnDesc d;
  d.type = OraType::Varchar2;
  d.size = size;
  return d;
}
ColumnDesc dateType() {
  ColumnDesc d;
  d.type = OraType::Date;
  d.size = 7;
  return d;
}
bool isText(const ColumnDesc& d) {
  return d.type == OraType::Varchar2 || d.type == OraType::Char || d.type == OraType::Long ||
         d.type == OraType::Rowid;
}
bool isNumber(const ColumnDesc& d) { return d.type == OraType::Number; }
bool isRaw(const ColumnDesc& d) { return d.type == OraType::Raw || d.type == OraType::LongRaw; }
bool isDate(const ColumnDesc& d) { return d.type == OraType::Date; }

std::string sqlString(const std::string& v) {
  std::string out = "'";
  for (char c : v) {
    if (c == '\'') out += '\'';
    out += c;
  }
  return out + "'";
}

[[noreturn]] void raise(int code, int offset, const std::vector<std::string>& args = {}) {
  throw OraError(code, oraMessage(code, args), offset);
}

struct TExpr {
  std::string sql;
  ColumnDesc type;
  bool aggregate = false;   // contains an aggregate call (at this block's level)
  bool isNull = false;      // the NULL literal (or '')
  bool isStringLiteral = false;
  bool isNumberLiteral = false;
  int prec = 0;  // 0 stands alone; 1 a product, 2 a sum (written without parentheses)
  // Numbers SQLite's own operators serve exactly: an integer of at most intDigits digits
  // (sums and products of them stay in int64), or never more than a double holds.
  int intDigits = 0;
  bool fitsNative = false;
  std::string arithOps;                // an osim_arith chain this expression is, to extend
  std::vector<std::string> arithTerms;
  // A table's own ROWID: the row-number column beside it and the table's object number.
  std::string xrSql;
  long long rowidObject = 0;
  int rowSlots = 1;
};

// Whether E's values are always an int64 or a double of at most 15 digits, never the exact form.
int intDigitsOf(const TExpr& e) {
  if (e.intDigits) return e.intDigits;
  if (e.type.type == OraType::Number && e.type.scale == 0 && e.type.precision > 0 && e.type.precision <= 18)
    return e.type.precision;
  return 0;
}
bool fitsNative(const TExpr& e) {
  if (e.fitsNative || intDigitsOf(e)) return true;
  return e.type.type == OraType::Number && e.type.precision > 0 && e.type.precision <= 15 &&
         e.type.scale != -127;
}

// A numeric literal as SQLite text, or as the exact stored form when a double does not hold it.
void numberLiteral(const std::string& text, TExpr& r) {
  LiftedLiteral lit;
  if (!numberLiteralValue(text, lit)) {
    r.sql = lit.value;
    return;
  }
  if (lit.kind == LiftedLiteral::Kind::Integer) {
    r.sql = std::to_string(lit.i);
    const size_t digits = r.sql.size() - (lit.i < 0 ? 1 : 0);
    if (digits <= 18) r.intDigits = static_cast<int>(digits);
    r.fitsNative = true;
  } else if (lit.kind == LiftedLiteral::Kind::Real) {
    r.sql = lit.value;
    r.fitsNative = true;
  } else {
    static const char* hex = "0123456789ABCDEF";
    r.sql = "X'";
    for (unsigned char c : lit.value) {
      r.sql += hex[c >> 4];
      r.sql += hex[c & 15];
    }
    r.sql += "'";
  }
}

// A comparison of numbers: SQLite's own where both sides never take the exact form.
std::string xrOfRowid(long long obj, const std::string& value) {
  return "osim_rowid_xr(" + std::to_string(obj) + "," + value + ")";
}

// Rows numbered by COL (SLOTS numbers a ROWID) that the ROWID VALUE of object OBJ names.
std::string rowidMatch(const std::string& col, int slots, long long obj, const std::string& value) {
  const std::string xr = xrOfRowid(obj, value);
  if (slots <= 1) return col + " = " + xr;
  const std::string n = std::to_string(slots);
  return col + " BETWEEN " + xr + " * " + n + " AND " + xr + " * " + n + " + " + std::to_string(slots - 1);
}

std::string compareSql(const TExpr& a, const std::string& op, const TExpr& c) {
  const bool range = op == "<" || op == ">" || op == "<=" || op == ">=";
  if (range && (isNumber(a.type) || isNumber(c.type)) && !a.isNull && !c.isNull &&
      !(fitsNative(a) && fitsNative(c)))
    return "osim_ncmp(" + a.sql + "," + c.sql + ") " + op + " 0";
  return a.sql + " " + op + " " + c.sql;
}

// ALIAS's ROWID equal to VALUE: through the row number, which the table is indexed on, when
// the source has one (a ROWID of another object decodes to NULL and so matches no row).
std::string rowidEquals(const std::string& alias, const RowSource& rs, const std::string& value) {
  if (rs.xrSql.empty()) return alias + "." + rs.rowidSql + " = " + value;
  return rowidMatch(alias + "." + rs.xrSql, rs.rowSlots, rs.rowidObject, value);
}
// Whether E's values may take the exact form, which SQLite would sort after every native number.
bool mayBeExact(const TExpr& e) { return isNumber(e.type) && !e.isNull && !fitsNative(e); }
bool mayBeExact(const ColumnDesc& d) {
  TExpr t;
  t.type = d;
  return mayBeExact(t);
}
// A result that one of its branches may give in the exact form is no longer a native number
// (Oracle describes such an expression as a plain NUMBER too).
void widenNumber(TExpr& r, const TExpr& branch) {
  if (isNumber(r.type) && isNumber(branch.type) && mayBeExact(branch) && !mayBeExact(r)) {
    r.type.precision = 0;
    r.type.scale = -127;
  }
}
// A sort key that orders both forms of NUMBER by value.
std::string numberKey(const std::string& sql) { return "osim_nkey(" + sql + ")"; }

struct Source {
  std::string name;     // alias, or the table's name
  std::string schema;   // as resolved (for s.t.c matching)
  std::string table;    // table name as written
  RowSource rs;
  std::string alias;    // SQLite alias: t1, t2 ...
  std::string from;     // FROM item text
  bool outer = false;   // the optional side of a (+) join
  std::vector<std::string> onConds;
};

enum class RefMode { Direct, Wrapped, Prior };

struct Block {
  Block* parent = nullptr;
  std::vector<Source> sources;
  RefMode mode = RefMode::Direct;
  std::string wrapAlias;        // q<n> when wrapped
  bool hierarchical = false;    // CONNECT BY block: LEVEL allowed
  bool rownumNumbered = false;  // ROWNUM comes from the inner numbering column
  bool aggregatesAllowed = false;
  bool inAggregate = false;
  bool sawPrior = false;
  bool sawLevel = false;        // LEVEL read while translating CONNECT BY
  std::string levelSql;         // what LEVEL reads in the part being translated
  const std::vector<SelectItem>* items = nullptr;
  // A subquery run as a statement of its own (osim_exists): what it reads of the queries
  // around it comes in as parameters, by name with the value in the enclosing query's terms.
  std::vector<std::pair<std::string, std::string>>* outerArgs = nullptr;
  int ownRefs = 0;    // columns of this block's own sources read so far
  int outerRefs = 0;  // columns of enclosing queries read so far
};

// The parameters (":name") a translated statement uses, outside its literals and quoted names.
std::vector<std::string> parametersOf(const std::string& sql) {
  std::vector<std::string> out;
  for (size_t i = 0; i < sql.size(); ++i) {
    char c = sql[i];
    if (c == '\'' || c == '"') {
      size_t e = i + 1;
      while (e < sql.size() && !(sql[e] == c && (e + 1 >= sql.size() || sql[e + 1] != c))) e += sql[e] == c ? 2 : 1;
      i = e;
      continue;
    }
    if (c != ':' || i + 1 >= sql.size()) continue;
    size_t e = i + 1;
    while (e < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[e])) || sql[e] == '_')) ++e;
    if (e == i + 1) continue;
    std::string name = sql.substr(i, e - i);
    if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
    i = e - 1;
  }
  return out;
}

struct FunctionSpec {
  const char* name;
  const char* sqlite;
  int minArgs, maxArgs;
};

// Built-ins with a direct SQLite function (ours or SQLite's). Others are handled in call().
const FunctionSpec kFunctions[] = {
    {"SUBSTR", "osim_substr", 2, 3},   {"INSTR", "osim_instr", 2, 4},
    {"LENGTH", "osim_length", 1, 1},   {"LPAD", "osim_lpad", 2, 3},
    {"RPAD", "osim_rpad", 2, 3},       {"LTRIM", "osim_ltrim", 1, 2},
    {"RTRIM", "osim_rtrim", 1, 2},     {"TRIM", "osim_trim", 1, 1},
    {"UPPER", "osim_upper", 1, 1},     {"LOWER", "osim_lower", 1, 1},
    {"INITCAP", "osim_initcap", 1, 1}, {"REPLACE", "osim_replace", 2, 3},
    {"TRANSLATE", "osim_translate", 3, 3}, {"MOD", "osim_mod", 2, 2},
    {"ABS", "osim_abs", 1, 1},              {"SIGN", "osim_sign", 1, 1},
    {"CEIL", "osim_ceil", 1, 1},       {"FLOOR", "osim_floor", 1, 1},
    {"POWER", "osim_power", 2, 2},     {"SQRT", "osim_sqrt", 1, 1},
    {"CHR", "osim_chr", 1, 1},         {"ASCII", "osim_ascii", 1, 1},
    {"ADD_MONTHS", "osim_add_months", 2, 2}, {"MONTHS_BETWEEN", "osim_months_between", 2, 2},
    {"LAST_DAY", "osim_last_day", 1, 1}, {"NEXT_DAY", "osim_next_day", 2, 2},
    {"USERENV", "osim_userenv", 1, 1}, {"VSIZE", "osim_vsize", 1, 1},
    {"DUMP", "osim_dump", 1, 4},       {"TO_NUMBER", "osim_to_number", 1, 3},
    {"TO_DATE", "osim_to_date", 1, 3}, {"EXP", "osim_exp", 1, 1},
    {"LN", "osim_ln", 1, 1},           {"LOG", "osim_log", 2, 2},
    {"SIN", "osim_sin", 1, 1},         {"COS", "osim_cos", 1, 1},
    {"TAN", "osim_tan", 1, 1},         {"SOUNDEX", "osim_soundex", 1, 1},
    {"HEXTORAW", "osim_hextoraw", 1, 1}, {"RAWTOHEX", "osim_rawtohex", 1, 1},
    {"ROWIDTOCHAR", "osim_identity", 1, 1}, {"CHARTOROWID", "osim_identity", 1, 1},
    {"NLS_UPPER", "osim_upper", 1, 2}, {"NLS_LOWER", "osim_lower", 1, 2},
    // one byte per character in the database character set
    {"LENGTHB", "osim_length", 1, 1},  {"SUBSTRB", "osim_substr", 2, 3},
    {"INSTRB", "osim_instr", 2, 4},    {"CONCAT", "osim_concat", 2, 2},
    {"BITAND", "osim_bitand", 2, 2},
};

}  // namespace

bool sqlFunctionArity(const std::string& name, int& minArgs, int& maxArgs) {
  for (const FunctionSpec& f : kFunctions)
    if (name == f.name) {
      minArgs = f.minArgs;
      maxArgs = f.maxArgs;
      return true;
    }
  struct Other { const char* name; int lo, hi; };
  static const Other kOthers[] = {
      {"DECODE", 3, 255}, {"NVL", 2, 2}, {"NVL2", 3, 3}, {"GREATEST", 1, 255}, {"LEAST", 1, 255},
      {"TO_CHAR", 1, 3}, {"ROUND", 1, 2}, {"TRUNC", 1, 2}, {"SYSDATE", 0, 0}, {"COUNT", 1, 1},
      {"SUM", 1, 1}, {"AVG", 1, 1}, {"MIN", 1, 1}, {"MAX", 1, 1}, {"STDDEV", 1, 1}, {"VARIANCE", 1, 1},
      {"EMPTY_CLOB", 0, 0}, {"EMPTY_BLOB", 0, 0}, {"BFILENAME", 2, 2},
  };
  for (auto& o : kOthers)
    if (name == o.name) {
      minArgs = o.lo;
      maxArgs = o.hi;
      return true;
    }
  return false;
}

namespace {

const std::set<std::string>& aggregates() {
  static const std::set<std::string>& s = *new std::set<std::string>{"COUNT", "SUM", "AVG", "MIN", "MAX", "STDDEV",
                                          "VARIANCE"};
  return s;
}

bool containsAggregate(const Expr& e) {
  if (e.kind == Expr::Kind::Function && e.parts.size() == 1 && aggregates().count(e.parts[0]))
    return true;
  for (auto& a : e.args)
    if (a && containsAggregate(*a)) return true;
  if (e.caseOperand && containsAggregate(*e.caseOperand)) return true;
  return false;
}

bool containsRownum(const Expr& e) {
  if (e.kind == Expr::Kind::Pseudo && e.text == "ROWNUM") return true;
  for (auto& a : e.args)
    if (a && containsRownum(*a)) return true;
  if (e.caseOperand && containsRownum(*e.caseOperand)) return true;
  return false;
}

void collectOuterMarks(const Expr& e, std::vector<const Expr*>& out) {
  if (e.kind == Expr::Kind::Name && e.outerJoin) out.push_back(&e);
  for (auto& a : e.args)
    if (a) collectOuterMarks(*a, out);
}

void conjuncts(const Expr* e, std::vector<const Expr*>& out) {
  if (!e) return;
  if (e->kind == Expr::Kind::And) {
    for (auto& a : e->args) conjuncts(a.get(), out);
  } else {
    out.push_back(e);
  }
}

class Translator {
public:
  Translator(Catalog& c, VariableScope* s) : cat_(c), scope_(s) {}

  Catalog& cat_;
  VariableScope* scope_;
  int noSequence_ = 0;                  // translating where NEXTVAL / CURRVAL may not stand
  std::set<std::string> nextvalDone_;   // sequences whose NEXTVAL this statement has read
  std::vector<std::string> binds_;
  std::vector<std::string> vars_;
  int counter_ = 0;
  // SQLite's parser stack holds about fourteen nested inline views: below this depth of
  // subqueries and inline views, an inline view becomes a common table expression of the whole
  // query (it sees no outer query's columns, so it can stand apart).
  static constexpr int kHoistDepth = 3;
  bool hoist_ = false;                  // compiling a query: the pieces go into ctes_
  int viewDepth_ = 0;                   // subqueries and inline views around the one translated
  std::vector<std::string> ctes_;
  // SQLite's parser stack overflows at about four nested scalar subqueries, eight IN or EXISTS.
  // nest_ weighs what surrounds the expression being translated by the parser stack it takes
  // (an inline view, IN or EXISTS 2, a quantified comparison 3, a scalar subquery 6); a
  // subquery that would go past kNestLimit runs as a statement of its own (osim_exists,
  // osim_in, osim_scalar) with what it reads of the queries around it as parameters.
  static constexpr int kNestLimit = 12;
  int nest_ = 0;
  struct Nest {
    int& n;
    int saved;
    Nest(int& v, int add) : n(v), saved(v) { n += add; }
    ~Nest() { n = saved; }
  };
  bool detaching(const Query& q, int weight) const {
    // only a query block takes the parameters (a set operation's second branch would not)
    return nest_ + weight > kNestLimit && q.kind == Query::Kind::Core;
  }
  std::vector<std::pair<std::string, std::string>>* detachNext_ = nullptr;  // for the next block
  int outerParams_ = 0;

  // A subquery translated as a statement of its own: its SQL (with the views it set apart) and
  // the parameters it reads of the queries around it, by name with their value there.
  struct Detached {
    std::string sql;
    std::vector<std::pair<std::string, std::string>> args;
  };
  Detached detach(const Query& q, Block* b, std::vector<ColumnDesc>* cols = nullptr) {
    Detached d;
    const size_t mark = ctes_.size();
    detachNext_ = &d.args;
    TExpr sq;
    {
      Nest top(nest_, -nest_);
      sq = subquery(q, b, cols);
    }
    detachNext_ = nullptr;
    std::vector<std::string> own(ctes_.begin() + static_cast<std::ptrdiff_t>(mark), ctes_.end());
    ctes_.resize(mark);
    d.sql = withCtes(own, sq.sql.substr(1, sq.sql.size() - 2));
    return d;
  }
  // The SQL text and parameters of a call running D: the values read of the queries around,
  // then the statement's binds and the engine's own parameters, by name.
  // The function running D: one that reads nothing of the queries around it gives the same
  // answer all through the statement (its _once form, run once or keeping its rows).
  static std::string detachedFn(const char* fn, const Detached& d) {
    return std::string(fn) + (d.args.empty() ? "_once(" : "(");
  }
  static std::string detachedCall(const Detached& d) {
    std::string out = sqlString(d.sql);
    for (auto& [name, value] : d.args) out += "," + sqlString(name) + "," + value;
    for (const std::string& p : parametersOf(d.sql)) {
      bool own = false;
      for (auto& a : d.args) own = own || a.first == p;
      if (!own) out += "," + sqlString(p) + "," + p;
    }
    return out;
  }

  // SQL preceded by the common table expressions CTES.
  static std::string withCtes(const std::vector<std::string>& ctes, const std::string& sql) {
    if (ctes.empty()) return sql;
    std::string with = "WITH ";
    for (size_t i = 0; i < ctes.size(); ++i) with += (i ? ", " : "") + ctes[i];
    // a query that begins with its own WITH goes inside
    return sql.compare(0, 5, "WITH ") == 0 ? with + " SELECT * FROM (" + sql + ")" : with + " " + sql;
  }

  // SQL for a column (or ROWID) of block FOUND read in block FROM: the column itself, or through
  // the parameters of the detached subqueries between them.
  std::string crossRef(Block* from, Block* found, const std::string& sql) {
    std::vector<Block*> crossed;
    for (Block* blk = from; blk && blk != found; blk = blk->parent)
      if (blk->outerArgs) crossed.push_back(blk);
    std::string value = sql;
    for (size_t k = crossed.size(); k-- > 0;) {
      std::string name = ":o" + std::to_string(++outerParams_);
      crossed[k]->outerArgs->push_back({name, value});
      value = name;
    }
    return value;
  }

  struct Output {
    std::string sql;
    std::vector<ColumnDesc> columns;
    int hidden = 0;
    std::vector<LockTarget> locks;
  };

  std::string bind(const std::string& name) {
    auto it = std::find(binds_.begin(), binds_.end(), name);
    size_t i = static_cast<size_t>(it - binds_.begin());
    if (it == binds_.end()) binds_.push_back(name);
    return bindParameter(i);
  }

  // ---- conversions --------------------------------------------------------------------------
  static std::string toNumber(const TExpr& e) {
    if (isNumber(e.type) || e.isNull) return e.sql;
    return "osim_num(" + e.sql + ")";
  }
  static std::string toText(const TExpr& e) {
    if (isText(e.type) || e.isNull) return e.sql;
    if (isDate(e.type)) return "osim_dtext(" + e.sql + ")";
    if (isNumber(e.type)) return "osim_ntext(" + e.sql + ")";
    if (isRaw(e.type)) return "osim_rawtohex(" + e.sql + ")";
    return e.sql;
  }
  static std::string toDate(const TExpr& e) {
    if (isDate(e.type) || e.isNull) return e.sql;
    return "osim_to_date(" + e.sql + ")";
  }
  // Both sides of a comparison in one type, as Oracle converts them (numbers and dates win).
  // CHAR against a literal compares blank-padded: pad the literal, so an index still serves.
  static void padChar(const TExpr& column, TExpr& lit) {
    if (column.type.type != OraType::Char || column.isStringLiteral || !lit.isStringLiteral)
      return;
    std::string v = lit.sql.substr(1, lit.sql.size() - 2);  // still with doubled quotes
    int len = 0;
    for (size_t i = 0; i < v.size(); ++i, ++len)
      if (v[i] == '\'') ++i;
    if (len < column.type.size) lit.sql = "'" + v + std::string(static_cast<size_t>(column.type.size - len), ' ') + "'";
  }
  static void unify(TExpr& a, TExpr& b) {
    // LOBs are never compared in SQL (only IS NULL reaches them).
    if (isLobType(a.type.type) || isLobType(b.type.type)) throw OraError(932, oraMessage(932));
    // A DATE and a NUMBER do not compare (no implicit conversion between them).
    if (!a.isNull && !b.isNull && ((isDate(a.type) && isNumber(b.type)) || (isNumber(a.type) && isDate(b.type))))
      throw OraError(932, oraMessage(932));
    padChar(a, b);
    padChar(b, a);
    // RAW against text: the text is hex digits (HEXTORAW), compared as bytes
    if (isRaw(a.type) && isText(b.type)) b.sql = "osim_hextoraw(" + b.sql + ")";
    else if (isRaw(b.type) && isText(a.type)) a.sql = "osim_hextoraw(" + a.sql + ")";
    else if (isNumber(a.type) && !isNumber(b.type)) b.sql = toNumber(b);
    else if (isNumber(b.type) && !isNumber(a.type)) a.sql = toNumber(a);
    else if (isDate(a.type) && !isDate(b.type)) b.sql = toDate(b);
    else if (isDate(b.type) && !isDate(a.type)) a.sql = toDate(a);
  }
  static std::string convertTo(const TExpr& e, const ColumnDesc& t) {
    if (isNumber(t)) return toNumber(e);
    if (isDate(t)) return toDate(e);
    if (isText(t)) return toText(e);
    return e.sql;
  }

  // ---- name resolution -----------------------------------------------------------------------
  std::string colRef(const Block& b, const Source& s, int idx) const {
    switch (b.mode) {
      case RefMode::Wrapped:
        return b.wrapAlias + "." + quoteSqliteName(s.alias + "_" + std::to_string(idx));
      case RefMode::Prior:
        return "osim_h." + quoteSqliteName(s.alias + "_" + std::to_string(idx));
      case RefMode::Direct:
        break;
    }
    return s.alias + "." + s.rs.columns[static_cast<size_t>(idx)].sqlName;
  }
  std::string rowidRef(const Block& b, const Source& s) const {
    switch (b.mode) {
      case RefMode::Wrapped:
        return b.wrapAlias + "." + quoteSqliteName(s.alias + "_rowid");
      case RefMode::Prior:
        return "osim_h." + quoteSqliteName(s.alias + "_rowid");
      case RefMode::Direct:
        break;
    }
    return s.alias + "." + s.rs.rowidSql;
  }

  static bool sourceMatches(const Source& s, const std::vector<std::string>& qual) {
    if (qual.size() == 1) return s.name == qual[0];
    if (qual.size() == 2) return s.table == qual[1] && s.rs.owner == qual[0] &&
                                 s.name == s.table;
    return false;
  }

  static int findColumn(const Source& s, const std::string& col) {
    for (size_t i = 0; i < s.rs.columns.size(); ++i)
      if (s.rs.columns[i].name == col) return static_cast<int>(i);
    return -1;
  }

  bool resolveColumn(Block* b, const Expr& e, TExpr& out, const Source** found = nullptr) {
    const auto& parts = e.parts;
    for (Block* blk = b; blk; blk = blk->parent) {
      if (parts.size() == 1) {
        const Source* hit = nullptr;
        int hitIdx = -1;
        for (const Source& s : blk->sources) {
          int idx = findColumn(s, parts[0]);
          if (idx >= 0) {
            if (hit) raise(918, e.offset);
            hit = &s;
            hitIdx = idx;
          }
        }
        if (hit) {
          ++(blk == b ? b->ownRefs : b->outerRefs);
          out.sql = crossRef(b, blk, colRef(*blk, *hit, hitIdx));
          out.type = descOf(hit->rs.columns[static_cast<size_t>(hitIdx)]);
          if (hit->outer) out.type.nullable = true;
          if (found) *found = hit;
          return true;
        }
      } else {
        std::vector<std::string> qual(parts.begin(), parts.end() - 1);
        for (const Source& s : blk->sources) {
          if (!sourceMatches(s, qual)) continue;
          int idx = findColumn(s, parts.back());
          if (idx < 0) raise(904, e.offset + 0);
          ++(blk == b ? b->ownRefs : b->outerRefs);
          out.sql = crossRef(b, blk, colRef(*blk, s, idx));
          out.type = descOf(s.rs.columns[static_cast<size_t>(idx)]);
          if (found) *found = &s;
          return true;
        }
      }
    }
    return false;
  }

  static ColumnDesc descOf(const CatalogColumn& c) {
    ColumnDesc d;
    d.name = c.name;
    d.type = c.type;
    d.size = c.size;
    d.precision = c.precision;
    d.scale = c.scale;
    d.nullable = c.nullable;
    d.nchar = c.nchar;
    return d;
  }

  bool resolveVariable(const Expr& e, TExpr& out) {
    if (!scope_) return false;
    auto v = scope_->lookup(e.parts);
    if (!v) return false;
    out.sql = v->parameter;
    out.type = v->type;
    out.type.name.clear();
    if (std::find(vars_.begin(), vars_.end(), v->parameter) == vars_.end())
      vars_.push_back(v->parameter);
    return true;
  }

  // ---- expressions ---------------------------------------------------------------------------
  TExpr expr(const Expr& e, Block* b);
  TExpr call(const Expr& e, Block* b);
  TExpr subquery(const Query& q, Block* b, std::vector<ColumnDesc>* cols = nullptr);
  std::string condition(const Expr& e, Block* b) { return expr(e, b).sql; }

  // ---- queries -------------------------------------------------------------------------------
  Output query(const Query& q, Block* parent, bool positional = false, bool top = false);
  Output core(const Query& q, const SelectCore& c, Block* parent, bool positional, bool top);
  void addSource(Block& b, const TableRef& r);
  // SELECTED: the SQL of each result column of a query block (null for a set operation, whose
  // terms are positions); KEYED is set when a term of a set operation needs its column's number
  // sort key, which then reads column k<n> of a wrapper the caller builds.
  std::string orderBy(const Query& q, Block* b, const std::vector<ColumnDesc>& cols,
                      const std::vector<SelectItem>* items,
                      const std::vector<std::string>* selected = nullptr, bool* keyed = nullptr);
};

// A LONG value may be selected, inserted and tested for NULL, and nothing else.
static void noLong(const TExpr& t, const Expr& at) {
  if (t.type.type == OraType::Long || t.type.type == OraType::LongRaw)
    throw OraError(997, oraMessage(997), at.offset);
}

TExpr Translator::expr(const Expr& e, Block* b) {
  TExpr r;
  using K = Expr::Kind;
  switch (e.kind) {
    case K::Number:
      numberLiteral(e.text, r);
      r.type = numberType();
      r.type.nullable = false;
      r.isNumberLiteral = true;
      return r;
    case K::String:
      if (e.text.size() > 4000) raise(1704, e.offset);  // a literal holds at most 4000 bytes
      if (e.text.empty()) {
        r.sql = "NULL";
        r.type = textType(0);
        r.type.type = OraType::Char;
        r.isNull = true;
        return r;
      }
      r.sql = sqlString(e.text);
      r.type = textType(static_cast<int>(e.text.size()));
      r.type.type = OraType::Char;
      r.type.nullable = false;
      r.isStringLiteral = true;
      return r;
    case K::Null:
      r.sql = "NULL";
      r.type = textType(0);
      r.isNull = true;
      return r;
    case K::Boolean:
      r.sql = e.text == "TRUE" ? "1" : "0";
      r.type = numberType();
      return r;
    case K::Bind: {
      r.sql = bind(e.text);
      size_t lifted = 0;
      LiftedLiteral::Kind kind;
      if (isLiftedName(e.text, lifted, kind)) {
        // A literal of the text, typed as written there (its value is bound).
        if (kind == LiftedLiteral::Kind::Text) {
          r.type = textType(4000);
          r.type.type = OraType::Char;
        } else {
          r.type = numberType();
        }
        r.type.nullable = false;
        return r;
      }
      r.type = textType(4000);
      if (scope_)
        if (auto t = scope_->bindType(e.text)) r.type = *t;
      r.type.name.clear();
      return r;
    }
    case K::Name: {
      if (e.parts.size() == 1 && e.parts[0] == "DEFAULT") raise(936, e.offset);
      if (resolveColumn(b, e, r)) return r;
      if (resolveVariable(e, r)) return r;
      // A parameterless stored function (or package variable) in SQL.
      if (auto f = cat_.function(e.parts)) {
        r.sql = "osim_call(" + sqlString(f->owner) + "," + sqlString(f->package) + "," +
                sqlString(f->name) + ")";
        r.type = f->result;
        r.type.name.clear();
        return r;
      }
      int off = e.offset;
      // Oracle points at the column part of a qualified name that does not resolve
      raise(904, off);
    }
    case K::Star:
      raise(936, e.offset);
    case K::Unary: {
      TExpr a = expr(*e.args[0], b);
      noLong(a, *e.args[0]);
      r.aggregate = a.aggregate;
      if (isDate(a.type)) raise(932, e.offset);
      r.type = numberType();
      if (e.args[0]->kind == K::Number) {
        numberLiteral((e.op == "-" ? "-" : "") + e.args[0]->text, r);
        r.isNumberLiteral = true;
        return r;
      }
      std::string v = toNumber(a);
      if (e.op == "-" && !fitsNative(a)) {
        r.sql = "osim_neg(" + v + ")";
        return r;
      }
      if (a.prec) v = "(" + v + ")";
      r.sql = "(" + e.op + v + ")";
      r.intDigits = a.intDigits;
      r.fitsNative = fitsNative(a);
      return r;
    }
    case K::Binary: {
      TExpr a = expr(*e.args[0], b);
      TExpr c = expr(*e.args[1], b);
      noLong(a, *e.args[0]);
      noLong(c, *e.args[1]);
      r.aggregate = a.aggregate || c.aggregate;
      if (e.op == "||") {
        r.sql = "osim_concat(" + toText(a) + "," + toText(c) + ")";
        r.type = textType(std::min(4000, std::max(a.type.size, 1) + std::max(c.type.size, 1)));
        if (isNumber(a.type) || isDate(a.type)) r.type.size = std::min(4000, 40 + c.type.size);
        return r;
      }
      if (e.op == "**") {
        r.sql = "osim_power(" + toNumber(a) + "," + toNumber(c) + ")";
        r.type = numberType();
        return r;
      }
      if (isDate(a.type) || isDate(c.type)) {
        if (e.op == "+" && isDate(a.type) && isDate(c.type)) raise(975, e.offset);
        if (e.op == "-" && isDate(a.type) && isDate(c.type)) {
          r.sql = "(" + a.sql + "-" + c.sql + ")";
          r.type = numberType();
          return r;
        }
        if (e.op == "*" || e.op == "/") raise(932, e.offset);
        if (e.op == "-" && isDate(c.type)) raise(932, e.offset);
        const TExpr& d = isDate(a.type) ? a : c;
        const TExpr& n = isDate(a.type) ? c : a;
        r.sql = "osim_date_add(" + d.sql + "," +
                (e.op == "-" ? "osim_neg(" + toNumber(n) + ")" : toNumber(n)) + ")";
        r.type = dateType();
        return r;
      }
      r.type = numberType();
      const int da = intDigitsOf(a), dc = intDigitsOf(c);
      const int digits = e.op == "*" ? da + dc : std::max(da, dc) + 1;
      if (e.op != "/" && da && dc && digits <= 18) {
        // Integers that cannot leave int64: SQLite's operators, written flat (its parser stack
        // is shallow).
        int p = e.op == "*" ? 1 : 2;
        std::string l = toNumber(a), rr = toNumber(c);
        if (l == a.sql && a.prec > p) l = "(" + l + ")";
        if (rr == c.sql && c.prec >= p && c.prec != 0) rr = "(" + rr + ")";
        r.sql = l + " " + e.op + " " + rr;
        r.prec = p;
        r.intDigits = digits;
        return r;
      }
      // Exact arithmetic, a left-deep chain as one call.
      if (!a.arithTerms.empty() && a.arithTerms.size() < 100) {
        r.arithOps = a.arithOps;
        r.arithTerms = a.arithTerms;
      } else {
        r.arithTerms.push_back(toNumber(a));
      }
      r.arithOps += e.op;
      r.arithTerms.push_back(toNumber(c));
      r.sql = "osim_arith('" + r.arithOps + "'";
      for (const std::string& t : r.arithTerms) r.sql += "," + t;
      r.sql += ")";
      return r;
    }
    case K::Compare: {
      TExpr a = expr(*e.args[0], b);
      noLong(a, *e.args[0]);
      const Expr& rhs = *e.args[1];
      std::string op = e.op == "<>" ? "<>" : e.op;
      r.type = numberType();
      if (e.quantifier != Expr::Quantifier::None) {
        bool all = e.quantifier == Expr::Quantifier::All;
        if (rhs.kind == K::Subquery) {
          std::vector<ColumnDesc> cols;
          if (detaching(*rhs.subquery, 3)) {
            Detached d = detach(*rhs.subquery, b, &cols);
            if (cols.size() != 1) raise(913, rhs.offset);
            TExpr col;
            col.sql = "osim_q.c1";
            col.type = cols[0];
            TExpr left = a;
            if (!a.isStringLiteral && !a.isNumberLiteral && !a.isNull) {
              // the left side comes in as one more parameter
              left.sql = ":o" + std::to_string(++outerParams_);
              d.args.push_back({left.sql, a.sql});
            }
            unify(left, col);
            std::string test = compareSql(left, op, col);
            d.sql = "SELECT 1 FROM (" + d.sql + ") AS osim_q WHERE " + (all ? "NOT (" + test + ")" : test);
            r.sql = std::string(all ? "NOT " : "") + detachedFn("osim_exists", d) + detachedCall(d) + ")";
            return r;
          }
          Nest in(nest_, 3);
          TExpr sq = subquery(*rhs.subquery, b, &cols);
          if (cols.size() != 1) raise(913, rhs.offset);
          TExpr col;
          col.sql = "osim_q.c1";
          col.type = cols[0];
          TExpr left = a;
          unify(left, col);
          std::string test = compareSql(left, op, col);
          if (all)
            r.sql = "NOT EXISTS (SELECT 1 FROM " + sq.sql + " AS osim_q WHERE NOT (" + test +
                    "))";
          else
            r.sql = "EXISTS (SELECT 1 FROM " + sq.sql + " AS osim_q WHERE " + test + ")";
          return r;
        }
        std::vector<std::string> tests;
        if (rhs.kind == K::List) {
          for (auto& item : rhs.args) {
            TExpr left = a;
            TExpr v = expr(*item, b);
            unify(left, v);
            tests.push_back(compareSql(left, op, v));
          }
        } else {
          TExpr left = a;
          TExpr v = expr(rhs, b);
          unify(left, v);
          tests.push_back(compareSql(left, op, v));
        }
        std::string j = all ? " AND " : " OR ";
        r.sql = "(";
        for (size_t i = 0; i < tests.size(); ++i) r.sql += (i ? j : "") + tests[i];
        r.sql += ")";
        return r;
      }
      if (rhs.kind == K::Subquery && a.sql.empty()) raise(936, rhs.offset);
      TExpr c = expr(rhs, b);
      noLong(c, rhs);
      r.aggregate = a.aggregate || c.aggregate;
      if (e.args[0]->kind == K::List || rhs.kind == K::List) {
        r.sql = "(" + a.sql + " " + op + " " + c.sql + ")";
        return r;
      }
      if (op == "=" && (!a.xrSql.empty() || !c.xrSql.empty())) {
        const TExpr& row = a.xrSql.empty() ? c : a;
        const TExpr& value = a.xrSql.empty() ? a : c;
        r.sql = "(" + rowidMatch(row.xrSql, row.rowSlots, row.rowidObject, value.sql) + ")";
        return r;
      }
      unify(a, c);
      r.sql = "(" + compareSql(a, op, c) + ")";
      return r;
    }
    case K::And:
    case K::Or: {
      r.sql = "(";
      for (size_t i = 0; i < e.args.size(); ++i) {
        TExpr a = expr(*e.args[i], b);
        r.aggregate |= a.aggregate;
        r.sql += (i ? (e.kind == K::And ? " AND " : " OR ") : "") + a.sql;
      }
      r.sql += ")";
      r.type = numberType();
      return r;
    }
    case K::Not: {
      TExpr a = expr(*e.args[0], b);
      r.aggregate = a.aggregate;
      r.sql = "(NOT " + a.sql + ")";
      r.type = numberType();
      return r;
    }
    case K::IsNull: {
      TExpr a = expr(*e.args[0], b);
      r.aggregate = a.aggregate;
      r.sql = "(" + a.sql + (e.negated ? " IS NOT NULL)" : " IS NULL)");
      r.type = numberType();
      return r;
    }
    case K::Between: {
      TExpr a = expr(*e.args[0], b);
      TExpr lo = expr(*e.args[1], b);
      TExpr hi = expr(*e.args[2], b);
      noLong(a, *e.args[0]);
      noLong(lo, *e.args[1]);
      noLong(hi, *e.args[2]);
      TExpr a2 = a;
      unify(a, lo);
      unify(a2, hi);
      r.aggregate = a.aggregate || lo.aggregate || hi.aggregate;
      r.sql = std::string("(") + (e.negated ? "NOT " : "") + "(" + compareSql(a, ">=", lo) +
              " AND " + compareSql(a2, "<=", hi) + "))";
      r.type = numberType();
      return r;
    }
    case K::Like: {
      TExpr a = expr(*e.args[0], b);
      TExpr p = expr(*e.args[1], b);
      noLong(a, *e.args[0]);
      noLong(p, *e.args[1]);
      r.aggregate = a.aggregate || p.aggregate;
      std::string text = toText(a);
      if (p.isStringLiteral && e.args.size() < 3) {
        // A literal pattern becomes GLOB: case-sensitive like Oracle, and index-friendly.
        std::string g;
        for (char c : e.args[1]->text) {
          if (c == '%') g += '*';
          else if (c == '_') g += '?';
          else if (c == '*' || c == '?' || c == '[') g += std::string("[") + c + "]";
          else g += c;
        }
        r.sql = std::string("(") + (e.negated ? "NOT " : "") + "(" + text + " GLOB " +
                sqlString(g) + "))";
      } else {
        std::string esc = e.args.size() > 2 ? toText(expr(*e.args[2], b)) : "NULL";
        r.sql = std::string("(") + (e.negated ? "NOT " : "") + "osim_like(" + text + "," +
                toText(p) + "," + esc + "))";
      }
      r.type = numberType();
      return r;
    }
    case K::In: {
      if (e.args.size() > 1001) raise(1795, e.args[1001]->offset);  // at most 1000 in a list
      TExpr a = expr(*e.args[0], b);
      noLong(a, *e.args[0]);
      r.aggregate = a.aggregate;
      r.type = numberType();
      std::string no = e.negated ? " NOT IN " : " IN ";
      if (e.subquery) {
        std::vector<ColumnDesc> cols;
        size_t width = e.args[0]->kind == K::List ? e.args[0]->args.size() : 1;
        if (width == 1 && detaching(*e.subquery, 2)) {
          Detached d = detach(*e.subquery, b, &cols);
          if (cols.size() > 1) raise(913, e.subquery->offset);
          TExpr c;
          c.type = cols[0];
          c.sql = "x";
          TExpr l = a;
          unify(l, c);
          r.sql = std::string(e.negated ? "(NOT " : "(") + detachedFn("osim_in", d) + l.sql + "," + detachedCall(d) + "))";
          return r;
        }
        Nest in(nest_, 2);
        TExpr sq = subquery(*e.subquery, b, &cols);
        if (cols.size() > width) raise(913, e.subquery->offset);
        if (cols.size() < width) raise(947, e.subquery->offset);
        if (!e.negated && width == 1 && cols.size() == 1 && !a.xrSql.empty()) {
          // every slot of every row named, so that the row numbers are looked up, not scanned
          std::string slots = "VALUES(0)";
          for (int k = 1; k < a.rowSlots; ++k) slots += ",(" + std::to_string(k) + ")";
          r.sql = "(" + a.xrSql + " IN (SELECT " + xrOfRowid(a.rowidObject, "osim_q.c1") + " * " +
                  std::to_string(std::max(1, a.rowSlots)) + " + osim_s.column1 FROM " + sq.sql + " AS osim_q, (" +
                  slots + ") AS osim_s))";
          return r;
        }
        std::string left = a.sql;
        if (width == 1 && cols.size() == 1) {
          TExpr c;
          c.type = cols[0];
          c.sql = "x";
          TExpr l = a;
          unify(l, c);
          left = l.sql;
        }
        r.sql = "(" + left + no + sq.sql + ")";
        return r;
      }
      std::string list;
      if (!e.negated && !a.xrSql.empty()) {
        for (size_t i = 1; i < e.args.size(); ++i) {
          TExpr v = expr(*e.args[i], b);
          // every slot of the row: one lookup of the table for the whole list
          const std::string xr = xrOfRowid(a.rowidObject, v.sql);
          for (int k = 0; k < std::max(1, a.rowSlots); ++k)
            list += (list.empty() ? "" : ",") + (a.rowSlots > 1 ? xr + " * " + std::to_string(a.rowSlots) + " + " +
                                                                     std::to_string(k)
                                                                : xr);
        }
        r.sql = "(" + a.xrSql + " IN (" + list + "))";
        return r;
      }
      for (size_t i = 1; i < e.args.size(); ++i) {
        TExpr v = expr(*e.args[i], b);
        TExpr l = a;
        if (e.args[0]->kind != K::List) unify(l, v);
        list += (i > 1 ? "," : "") + v.sql;
        if (i == 1 && l.sql != a.sql) a.sql = l.sql;
      }
      r.sql = "(" + a.sql + no + "(" + list + "))";
      return r;
    }
    case K::Exists: {
      if (detaching(*e.subquery, 2)) {
        Detached d = detach(*e.subquery, b);
        r.sql = detachedFn("osim_exists", d) + detachedCall(d) + ")";
        r.type = numberType();
        return r;
      }
      Nest in(nest_, 2);
      TExpr sq = subquery(*e.subquery, b);
      r.sql = "EXISTS " + sq.sql;
      r.type = numberType();
      return r;
    }
    case K::Subquery: {
      std::vector<ColumnDesc> cols;
      if (detaching(*e.subquery, 6)) {
        Detached d = detach(*e.subquery, b, &cols);
        if (cols.size() != 1) raise(913, e.offset);
        r.sql = detachedFn("osim_scalar", d) + detachedCall(d) + ")";
        r.type = cols[0];
        r.type.name.clear();
        r.type.nullable = true;
        return r;
      }
      Nest in(nest_, 6);
      TExpr sq = subquery(*e.subquery, b, &cols);
      if (cols.size() != 1) raise(913, e.offset);
      // Oracle refuses a second row (ORA-01427); reading at most two keeps that cheap.
      r.sql = "(SELECT CASE WHEN count(*) > 1 THEN osim_raise(1427) ELSE max(c1) END FROM "
              "(SELECT * FROM " + sq.sql + " LIMIT 2))";
      r.type = cols[0];
      r.type.name.clear();
      r.type.nullable = true;
      return r;
    }
    case K::Function:
      return call(e, b);
    case K::Case: {
      r.sql = "CASE";
      TExpr operand;
      if (e.caseOperand) {
        operand = expr(*e.caseOperand, b);
        r.aggregate = operand.aggregate;
      }
      size_t pairs = (e.args.size() - (e.hasElse ? 1 : 0)) / 2;
      bool typed = false;
      for (size_t i = 0; i < pairs; ++i) {
        TExpr w = expr(*e.args[2 * i], b);
        if (e.caseOperand) {
          TExpr o = operand;
          unify(o, w);
          r.sql += " WHEN " + o.sql + " = " + w.sql;
        } else {
          r.sql += " WHEN " + w.sql;
        }
        TExpr t = expr(*e.args[2 * i + 1], b);
        r.aggregate |= w.aggregate || t.aggregate;
        if (!typed && !t.isNull) {
          r.type = t.type;
          typed = true;
        }
        r.sql += " THEN " + (typed ? convertTo(t, r.type) : t.sql);
        if (typed) r.type.size = std::max(r.type.size, t.type.size);
        if (typed) widenNumber(r, t);
      }
      if (e.hasElse) {
        TExpr el = expr(*e.args.back(), b);
        r.aggregate |= el.aggregate;
        if (!typed) r.type = el.type;
        r.sql += " ELSE " + convertTo(el, r.type);
        r.type.size = std::max(r.type.size, el.type.size);
        widenNumber(r, el);
      }
      r.sql += " END";
      if (r.type.type == OraType::Char) r.type.type = OraType::Varchar2;
      r.type.nullable = true;
      r.type.name.clear();
      return r;
    }
    case K::Prior: {
      if (!b || !b->hierarchical) raise(976, e.offset);
      RefMode saved = b->mode;
      b->mode = RefMode::Prior;
      b->sawPrior = true;
      TExpr a = expr(*e.args[0], b);
      b->mode = saved;
      return a;
    }
    case K::Pseudo: {
      if (e.text == "ROWNUM") {
        if (b && b->rownumNumbered) r.sql = b->wrapAlias + ".osim_rownum";
        else raise(976, e.offset);
        r.type = numberType();
        r.type.nullable = false;
        return r;
      }
      if (e.text == "LEVEL") {
        if (!b || !b->hierarchical) raise(1788, e.offset);
        b->sawLevel = true;
        r.sql = b->mode == RefMode::Prior ? std::string("osim_h.osim_level")
                : b->levelSql.empty()     ? b->wrapAlias + ".osim_level"
                                          : b->levelSql;
        r.type = numberType();
        return r;
      }
      if (e.text == "ROWID") {
        for (Block* blk = b; blk; blk = blk->parent) {
          for (const Source& s : blk->sources) {
            if (!e.parts.empty() && !sourceMatches(s, e.parts)) continue;
            if (e.parts.empty() && blk->sources.size() > 1) raise(918, e.offset);
            if (s.rs.rowidSql.empty()) raise(1445, e.offset);
            r.sql = crossRef(b, blk, rowidRef(*blk, s));
            if (blk->mode == RefMode::Direct && !s.rs.xrSql.empty() && r.sql == rowidRef(*blk, s)) {
              r.xrSql = s.alias + "." + s.rs.xrSql;
              r.rowidObject = s.rs.rowidObject;
              r.rowSlots = s.rs.rowSlots;
            }
            r.type = textType(18);
            r.type.type = OraType::Rowid;
            r.type.nullable = s.outer;
            return r;
          }
        }
        raise(904, e.offset);
      }
      if (e.text == "USER") {
        r.sql = "osim_user()";
        r.type = textType(30);
        return r;
      }
      if (e.text == "UID") {
        r.sql = "osim_uid()";
        r.type = numberType();
        return r;
      }
      if (e.text == "SYSDATE") {
        r.sql = "osim_sysdate()";
        r.type = dateType();
        r.type.nullable = false;
        return r;
      }
      raise(904, e.offset);
    }
    case K::Sequence: {
      std::string schema = e.parts.size() > 1 ? e.parts[0] : std::string();
      auto seq = cat_.sequence(schema, e.parts.back());
      if (!seq) raise(2289, e.offset);
      // Not in ORDER BY nor inside an aggregate.
      if (noSequence_ || (b && b->inAggregate)) raise(2287, e.offset);
      // A row advances the sequence once, however often it names NEXTVAL: the first one
      // advances it, the others read what it gave.
      bool next = e.text == "NEXTVAL" && nextvalDone_.insert(seq->owner + "." + seq->name).second;
      r.sql = std::string(next ? "osim_nextval(" : "osim_currval(") +
              sqlString(seq->owner) + "," + sqlString(seq->name) + ")";
      r.type = numberType();
      return r;
    }
    case K::List: {
      r.sql = "(";
      for (size_t i = 0; i < e.args.size(); ++i) r.sql += (i ? "," : "") + expr(*e.args[i], b).sql;
      r.sql += ")";
      r.type = numberType();
      return r;
    }
    case K::Attribute:
      if (scope_) {
        Expr n;
        n.kind = K::Name;
        n.parts = e.parts;
        n.parts.push_back("%" + e.text);
        if (resolveVariable(n, r)) return r;
      }
      raise(904, e.offset);
  }
  raise(936, e.offset);
}

TExpr Translator::call(const Expr& e, Block* b) {
  TExpr r;
  std::string fn = e.parts.size() == 1 ? e.parts[0] : std::string();
  auto args = [&](size_t i) { return expr(*e.args[i], b); };
  auto argc = e.args.size();
  auto wrongArgs = [&]() { raise(909, e.offset); };

  if (aggregates().count(fn)) {
    if (!b || !b->aggregatesAllowed) raise(934, e.offset);
    if (b->inAggregate) raise(937, e.offset);
    r.aggregate = true;
    r.type = numberType();
    if (fn == "COUNT" && e.star) {
      r.sql = "count(*)";
      r.type.nullable = false;
      return r;
    }
    if (argc != 1) wrongArgs();
    b->inAggregate = true;
    const int own = b->ownRefs, outer = b->outerRefs;
    TExpr a = args(0);
    b->inAggregate = false;
    noLong(a, *e.args[0]);
    if (b->ownRefs == own && b->outerRefs != outer && !b->sources.empty() &&
        !b->sources[0].rs.columns.empty()) {
      // Oracle aggregates over the rows of the query the call stands in, even when its argument
      // reads only columns of a query around it; SQLite would give such a call to the outer
      // query. A dead reference to a column of this query keeps it here.
      a.sql = "CASE WHEN 0 THEN " + colRef(*b, b->sources[0], 0) + " ELSE " + a.sql + " END";
    }
    if (isLobType(a.type.type)) raise(932, e.args[0]->offset);  // no aggregate takes a LOB
    std::string d = e.distinct ? "DISTINCT " : "";
    if (fn == "COUNT") {
      r.sql = "count(" + d + a.sql + ")";
      r.type.nullable = false;
    } else if (fn == "SUM") {
      r.sql = "osim_nsum(" + d + toNumber(a) + ")";
    } else if (fn == "AVG") {
      r.sql = "osim_navg(" + d + toNumber(a) + ")";
    } else if (fn == "MIN" || fn == "MAX") {
      if (isNumber(a.type) && !fitsNative(a))
        r.sql = (fn == "MIN" ? "osim_nmin(" : "osim_nmax(") + d + a.sql + ")";
      else
        r.sql = (fn == "MIN" ? "min(" : "max(") + d + a.sql + ")";
      r.type = a.type;
      r.type.name.clear();
      r.type.nullable = true;
    } else {
      r.sql = (fn == "STDDEV" ? "osim_stddev(" : "osim_variance(") + d + toNumber(a) + ")";
    }
    return r;
  }

  std::vector<TExpr> a;
  int lo = 0, hi = 0;
  bool builtIn = sqlFunctionArity(fn, lo, hi) || fn == "CONCAT";
  for (size_t i = 0; i < argc; ++i) {
    a.push_back(args(i));
    r.aggregate |= a.back().aggregate;
    if (builtIn) noLong(a.back(), *e.args[i]);
  }

  if (fn == "DECODE") {
    if (argc < 3) wrongArgs();
    r.sql = "CASE";
    size_t pairs = (argc - 1) / 2;
    bool typed = false;
    for (size_t i = 0; i < pairs; ++i) {
      TExpr x = a[0];
      TExpr s = a[1 + 2 * i];
      unify(x, s);
      const TExpr& res = a[2 + 2 * i];
      if (!typed && !res.isNull) {
        r.type = res.type;
        typed = true;
      }
      r.sql += " WHEN " + x.sql + " IS " + s.sql + " THEN " +
               (typed ? convertTo(res, r.type) : res.sql);
      if (typed) r.type.size = std::max(r.type.size, res.type.size);
      if (typed) widenNumber(r, res);
    }
    if (argc % 2 == 0) {
      const TExpr& d = a.back();
      if (!typed) r.type = d.type;
      r.sql += " ELSE " + convertTo(d, r.type);
      r.type.size = std::max(r.type.size, d.type.size);
      widenNumber(r, d);
    }
    r.sql += " END";
    if (r.type.type == OraType::Char) r.type.type = OraType::Varchar2;
    r.type.nullable = true;
    r.type.name.clear();
    return r;
  }
  if (fn == "NVL") {
    if (argc != 2) wrongArgs();
    r.type = a[0].isNull ? a[1].type : a[0].type;
    r.sql = "coalesce(" + a[0].sql + "," + convertTo(a[1], r.type) + ")";
    if (r.type.type == OraType::Char) r.type.type = OraType::Varchar2;
    r.type.size = std::max(a[0].type.size, a[1].type.size);
    r.type.nullable = a[1].type.nullable;
    r.type.name.clear();
    widenNumber(r, a[1]);
    return r;
  }
  if (fn == "NVL2") {
    if (argc != 3) wrongArgs();
    r.type = a[1].isNull ? a[2].type : a[1].type;
    r.sql = "CASE WHEN " + a[0].sql + " IS NOT NULL THEN " + a[1].sql + " ELSE " +
            convertTo(a[2], r.type) + " END";
    r.type.name.clear();
    widenNumber(r, a[1]);
    widenNumber(r, a[2]);
    return r;
  }
  if (fn == "GREATEST" || fn == "LEAST") {
    if (argc < 1) wrongArgs();
    r.type = a[0].type;
    if (r.type.type == OraType::Char) r.type.type = OraType::Varchar2;
    std::string s;
    for (size_t i = 0; i < argc; ++i) s += (i ? "," : "") + convertTo(a[i], r.type);
    r.sql = argc == 1 ? s : (fn == "GREATEST" ? "osim_greatest(" : "osim_least(") + s + ")";
    r.type.name.clear();
    for (size_t i = 1; i < argc; ++i) widenNumber(r, a[i]);
    return r;
  }
  if (fn == "TO_CHAR") {
    if (argc < 1 || argc > 3) wrongArgs();
    std::string fmt = argc > 1 ? toText(a[1]) : "NULL";
    std::string nls = argc > 2 ? toText(a[2]) : "NULL";
    // decimal and group characters of the session or the NLS argument
    auto numeric = [&](const std::string& x) {
      return "osim_nls_num_out(osim_to_char_num(" + x + "," + fmt + ")," + fmt + "," + nls + ")";
    };
    if (isDate(a[0].type)) {
      r.sql = "osim_to_char_date(" + a[0].sql + "," + fmt + "," + nls + ")";
      r.type = textType(75);
    } else if (isNumber(a[0].type)) {
      r.sql = numeric(a[0].sql);
      r.type = textType(40);
    } else if (argc > 1 && (a[0].type.type == OraType::Varchar2 || a[0].type.type == OraType::Char)) {
      // With a format, a character argument is read as a number (ORA-01722 when it is not one).
      r.sql = numeric("osim_nls_num_in(" + a[0].sql + "," + fmt + "," + nls + ")");
      r.type = textType(40);
    } else {
      r.sql = a[0].sql;
      r.type = a[0].type;
      if (r.type.type == OraType::Char) r.type.type = OraType::Varchar2;
    }
    r.type.name.clear();
    return r;
  }
  if (fn == "ROUND" || fn == "TRUNC") {
    if (argc < 1 || argc > 2) wrongArgs();
    std::string low = fn == "ROUND" ? "round" : "trunc";
    if (isDate(a[0].type)) {
      r.sql = "osim_" + low + "_date(" + a[0].sql + "," + (argc > 1 ? toText(a[1]) : "NULL") +
              ")";
      r.type = dateType();
    } else {
      r.sql = "osim_" + low + "(" + toNumber(a[0]) + "," + (argc > 1 ? toNumber(a[1]) : "0") +
              ")";
      r.type = numberType();
    }
    return r;
  }
  if (fn == "TO_DATE" && argc >= 1 && isDate(a[0].type)) {
    // already a date: kept whole (Oracle would round-trip it through the session format)
    r.sql = a[0].sql;
    r.type = dateType();
    return r;
  }
  if ((fn == "EMPTY_CLOB" || fn == "EMPTY_BLOB" || fn == "BFILENAME") && cat_.oracle7()) raise(904, e.offset);
  if ((fn == "EMPTY_CLOB" || fn == "EMPTY_BLOB") && argc == 0) {
    // An empty LOB is not NULL: a zero-length BLOB in the row.
    r.sql = "x''";
    r.type.type = fn == "EMPTY_CLOB" ? OraType::Clob : OraType::Blob;
    r.type.size = 4000;
    r.type.nullable = true;
    r.type.name.clear();
    return r;
  }
  if (fn == "BFILENAME") {
    if (argc != 2) wrongArgs();
    r.sql = "(" + toText(a[0]) + " || char(31) || " + toText(a[1]) + ")";
    r.type.type = OraType::Bfile;
    r.type.size = 530;
    r.type.nullable = true;
    r.type.name.clear();
    return r;
  }
  if (fn == "SYSDATE" && argc == 0) {
    r.sql = "osim_sysdate()";
    r.type = dateType();
    return r;
  }

  for (const FunctionSpec& f : kFunctions) {
    if (fn != f.name) continue;
    if (static_cast<int>(argc) < f.minArgs || static_cast<int>(argc) > f.maxArgs) wrongArgs();
    std::string s;
    // Argument types: D date, N number, T text (the rest repeat the last letter).
    static const std::map<std::string, std::string>& kinds = *new std::map<std::string, std::string>{
        {"SUBSTR", "TNN"}, {"INSTR", "TTNN"}, {"LPAD", "TNT"}, {"RPAD", "TNT"},
        {"SUBSTRB", "TNN"}, {"INSTRB", "TTNN"}, {"BITAND", "N"}, {"DUMP", "TNNN"},
        {"ADD_MONTHS", "DN"}, {"MONTHS_BETWEEN", "DD"}, {"LAST_DAY", "D"}, {"NEXT_DAY", "DT"},
        {"MOD", "N"}, {"ABS", "N"}, {"SIGN", "N"}, {"CEIL", "N"}, {"FLOOR", "N"},
        {"POWER", "N"}, {"SQRT", "N"}, {"CHR", "N"}, {"EXP", "N"}, {"LN", "N"}, {"LOG", "N"},
        {"SIN", "N"}, {"COS", "N"}, {"TAN", "N"}};
    auto kit = kinds.find(fn);
    std::string k = kit == kinds.end() ? "T" : kit->second;
    for (size_t i = 0; i < argc; ++i) {
      char kind = i < k.size() ? k[i] : k.back();
      std::string v = kind == 'D' ? toDate(a[i]) : kind == 'N' ? toNumber(a[i]) : toText(a[i]);
      s += (i ? "," : "") + v;
    }
    static const std::set<std::string>& numFns = *new std::set<std::string>{"MOD", "ABS", "SIGN", "CEIL", "FLOOR", "POWER",
                                                 "SQRT", "CHR", "EXP", "LN", "LOG", "SIN",
                                                 "COS", "TAN"};
    r.sql = std::string(f.sqlite) + "(" + s + ")";
    if (fn == "VSIZE" || fn == "DUMP") {  // the stored form depends on the Oracle type
      int typ = static_cast<int>(a[0].type.type);
      // A date computed by the statement (SYSDATE, TO_DATE, date arithmetic) is Oracle's
      // in-memory date, type 13; what a column or a bind holds is the stored form, type 12.
      const Expr& arg = *e.args[0];
      const bool held = arg.kind == Expr::Kind::Name || arg.kind == Expr::Kind::Bind ||
                        arg.kind == Expr::Kind::Subquery ||
                        (arg.kind == Expr::Kind::Function && arg.parts.size() == 1 &&
                         (arg.parts[0] == "MIN" || arg.parts[0] == "MAX"));
      if (fn == "DUMP" && isDate(a[0].type) && !held) typ = 13;
      r.sql = std::string(f.sqlite) + "(" + a[0].sql + "," + std::to_string(typ);
      for (size_t i = 1; i < argc; ++i) r.sql += "," + toNumber(a[i]);
      r.sql += ")";
    }
    // RAWTOHEX takes bytes: a RAW as it is, text as the hex it spells (HEXTORAW implied).
    if (fn == "RAWTOHEX") {
      const Expr& arg = *e.args[0];
      const bool bytes = isRaw(a[0].type) || a[0].isNull ||
                         (arg.kind == Expr::Kind::Function && arg.parts.size() == 1 &&
                          arg.parts[0] == "HEXTORAW");
      r.sql = bytes ? "osim_rawtohex(" + a[0].sql + ")" : "osim_rawtohex(osim_hextoraw(" + toText(a[0]) + "))";
    }
    if (fn == "TO_DATE" && argc == 1) r.sql = "osim_to_date(" + s + ",NULL)";
    if (fn == "TO_NUMBER") {
      std::string fmt = argc > 1 ? toText(a[1]) : "NULL";
      r.sql = "osim_to_number(osim_nls_num_in(" + toText(a[0]) + "," + fmt + "," +
              (argc > 2 ? toText(a[2]) : "NULL") + ")" + (argc > 1 ? "," + fmt : "") + ")";
    }
    // Result types
    if (numFns.count(fn) && fn != "CHR") r.type = numberType();
    else if (fn == "INSTR" || fn == "LENGTH" || fn == "ASCII" || fn == "MONTHS_BETWEEN" ||
             fn == "VSIZE" || fn == "TO_NUMBER" || fn == "LENGTHB" || fn == "INSTRB" || fn == "BITAND")
      r.type = numberType();
    else if (fn == "ADD_MONTHS" || fn == "LAST_DAY" || fn == "NEXT_DAY" || fn == "TO_DATE")
      r.type = dateType();
    else if (fn == "CHR") r.type = textType(1);
    else if (fn == "USERENV") {
      std::string p = e.args[0]->kind == Expr::Kind::String ? e.args[0]->text : "";
      for (auto& ch : p) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      r.type = (p == "SESSIONID" || p == "ENTRYID") ? numberType() : textType(64);
    } else if (fn == "LPAD" || fn == "RPAD") {
      int n = e.args[1]->kind == Expr::Kind::Number ? std::atoi(e.args[1]->text.c_str()) : 4000;
      r.type = textType(std::max(1, std::min(4000, n)));
    } else if (fn == "DUMP") r.type = textType(4000);
    else {
      r.type = isText(a[0].type) ? a[0].type : textType(a[0].type.size ? 40 : 40);
      if (r.type.type == OraType::Char && fn != "UPPER" && fn != "LOWER") r.type.type = OraType::Varchar2;
      if (fn == "REPLACE" || fn == "TRANSLATE") r.type.size = std::min(4000, std::max(r.type.size, 1) * (fn == "REPLACE" ? 2 : 1));
      if (r.type.size == 0) r.type.size = 1;
    }
    r.type.nullable = true;
    r.type.name.clear();
    return r;
  }

  // Stored functions
  if (auto f = cat_.function(e.parts)) {
    r.sql = "osim_call(" + sqlString(f->owner) + "," + sqlString(f->package) + "," +
            sqlString(f->name);
    for (auto& x : a) r.sql += "," + x.sql;
    r.sql += ")";
    r.type = f->result;
    r.type.name.clear();
    return r;
  }
  raise(904, e.offset);
}

TExpr Translator::subquery(const Query& q, Block* b, std::vector<ColumnDesc>* cols) {
  ++viewDepth_;
  struct Leave {
    int& d;
    ~Leave() { --d; }
  } leave{viewDepth_};
  Output o = query(q, b, true);
  TExpr r;
  r.sql = "(" + o.sql + ")";
  if (cols) *cols = o.columns;
  return r;
}

void Translator::addSource(Block& b, const TableRef& r) {
  Source s;
  s.alias = "t" + std::to_string(++counter_);
  if (r.subquery) {
    const bool apart = hoist_ && viewDepth_ >= kHoistDepth;
    ++viewDepth_;
    struct Leave {
      int& d;
      ~Leave() { --d; }
    } leave{viewDepth_};
    // a view set apart stands at the top of the statement
    Nest in(nest_, apart ? 2 - nest_ : 2);
    Output o = query(*r.subquery, apart ? nullptr : b.parent, false);
    s.name = r.alias;
    s.rs.sql = "(" + o.sql + ")";
    if (apart) {
      std::string cte = "osim_v" + std::to_string(ctes_.size() + 1);
      ctes_.push_back(cte + " AS " + s.rs.sql);
      s.rs.sql = cte;
    }
    for (size_t i = 0; i < o.columns.size(); ++i) {
      CatalogColumn c;
      c.name = o.columns[i].name;
      c.sqlName = quoteSqliteName(o.columns[i].name);
      c.type = o.columns[i].type;
      c.size = o.columns[i].size;
      c.precision = o.columns[i].precision;
      c.scale = o.columns[i].scale;
      c.nullable = o.columns[i].nullable;
      c.nchar = o.columns[i].nchar;
      s.rs.columns.push_back(c);
    }
  } else {
    auto rs = cat_.table(r.schema, r.name, r.dblink);
    if (!rs) raise(942, r.offset);
    s.rs = *rs;
    s.name = r.alias.empty() ? r.name : r.alias;
    s.table = r.name;
    s.schema = r.schema;
  }
  for (const Source& other : b.sources)
    if (other.name == s.name && !s.name.empty()) {
      // Oracle allows the same name twice only through aliases; a clash makes columns ambiguous
      break;
    }
  s.from = s.rs.sql + " AS " + s.alias;
  b.sources.push_back(std::move(s));
}

std::string Translator::orderBy(const Query& q, Block* b, const std::vector<ColumnDesc>& cols,
                                const std::vector<SelectItem>* items,
                                const std::vector<std::string>* selected, bool* keyed) {
  if (q.orderBy.empty()) return "";
  struct NoSequence {
    int& n;
    explicit NoSequence(int& v) : n(v) { ++n; }
    ~NoSequence() { --n; }
  } noSeq(noSequence_);
  std::string out = " ORDER BY ";
  for (size_t i = 0; i < q.orderBy.size(); ++i) {
    const OrderItem& it = q.orderBy[i];
    std::string term;
    const Expr& e = *it.expr;
    if (e.kind == Expr::Kind::Number) {
      int pos = std::atoi(e.text.c_str());
      if (pos < 1 || pos > static_cast<int>(cols.size()) ||
          e.text.find('.') != std::string::npos)
        raise(1785, e.offset);
      term = std::to_string(pos);
    } else {
      int pos = 0;
      if (e.kind == Expr::Kind::Name && e.parts.size() == 1 && items) {
        // a bare name means a select-list item first (alias or selected column), as on Oracle
        int matches = 0;
        size_t k = 0;
        for (const SelectItem& it : *items) {
          if (it.expr->kind == Expr::Kind::Star) {
            k = cols.size();  // positions after a * are not tracked; names resolve below
            break;
          }
          bool named = it.hasAlias ? it.alias == e.parts[0]
                                   : it.expr->kind == Expr::Kind::Name &&
                                         it.expr->parts.back() == e.parts[0];
          if (named) {
            if (!matches) pos = static_cast<int>(k) + 1;
            ++matches;
          }
          ++k;
        }
        if (matches > 1) raise(960, e.offset);
      }
      if (pos) {
        term = std::to_string(pos);
      } else if (!b) {
        // ORDER BY of a set operation names a column of the first branch
        if (e.kind == Expr::Kind::Name) {
          for (size_t k = 0; k < cols.size() && !pos; ++k)
            if (cols[k].name == e.parts.back()) pos = static_cast<int>(k) + 1;
        }
        if (!pos) raise(1785, e.offset);
        term = std::to_string(pos);
      } else {
        TExpr t = expr(e, b);
        noLong(t, e);
        if (isLobType(t.type.type)) raise(932, e.offset);  // LOBs do not sort
        term = mayBeExact(t) ? numberKey(t.sql) : t.sql;
      }
    }
    if (!term.empty() && term.find_first_not_of("0123456789") == std::string::npos) {
      size_t pos = static_cast<size_t>(std::stoi(term));
      if (pos >= 1 && pos <= cols.size() &&
          (cols[pos - 1].type == OraType::Long || cols[pos - 1].type == OraType::LongRaw))
        raise(997, e.offset);
      if (pos >= 1 && pos <= cols.size() && isLobType(cols[pos - 1].type)) raise(932, e.offset);
      if (pos >= 1 && pos <= cols.size() && mayBeExact(cols[pos - 1])) {
        if (selected && pos <= selected->size()) {
          term = numberKey((*selected)[pos - 1]);
        } else if (!b && keyed) {
          term = numberKey("k" + std::to_string(pos));
          *keyed = true;
        }
      }
    }
    // Oracle sorts NULLs as the highest value
    out += (i ? ", " : "") + term + (it.descending ? " DESC NULLS FIRST" : " NULLS LAST");
  }
  return out;
}

Translator::Output Translator::query(const Query& q, Block* parent, bool positional, bool top) {
  if (q.kind == Query::Kind::Core) return core(q, *q.core, parent, positional, top);
  Output left = query(*q.left, parent, positional);
  Output right = query(*q.right, parent, positional);
  if (left.columns.size() != right.columns.size()) raise(1789, q.right->offset);
  for (size_t i = 0; i < left.columns.size(); ++i) {
    const ColumnDesc& a = left.columns[i];
    const ColumnDesc& c = right.columns[i];
    for (const ColumnDesc* x : {&a, &c}) {
      if (x->type == OraType::Long || x->type == OraType::LongRaw) raise(997, q.offset);
      // all but UNION ALL compare rows, and LOBs do not compare
      if (isLobType(x->type) && q.kind != Query::Kind::UnionAll) raise(932, q.offset);
    }
    bool at = isText(a) || a.type == OraType::Char, ct = isText(c) || c.type == OraType::Char;
    bool nullish = (a.size == 0 && at) || (c.size == 0 && ct);
    if (!nullish && (at != ct || isDate(a) != isDate(c) || isNumber(a) != isNumber(c)))
      raise(1790, q.right->offset);
  }
  const char* op = q.kind == Query::Kind::Union      ? " UNION "
                   : q.kind == Query::Kind::UnionAll ? " UNION ALL "
                   : q.kind == Query::Kind::Intersect ? " INTERSECT "
                                                      : " EXCEPT ";
  auto member = [](const Query& m, const Output& o) {
    // SQLite wants compound members bare; a nested set operation or an ordered member goes into
    // a subquery.
    if (m.kind != Query::Kind::Core || !m.orderBy.empty()) return "SELECT * FROM (" + o.sql + ")";
    return o.sql;
  };
  Output out;
  out.columns = left.columns;
  for (size_t i = 0; i < out.columns.size(); ++i) {
    const ColumnDesc& c = right.columns[i];
    out.columns[i].size = std::max(out.columns[i].size, c.size);
    if (out.columns[i].size == 0 && isText(out.columns[i])) out.columns[i] = c;
    // a column one branch may give in the exact form is a plain NUMBER, whatever the other says
    if (isNumber(out.columns[i]) && mayBeExact(c) && !mayBeExact(out.columns[i])) {
      out.columns[i].precision = 0;
      out.columns[i].scale = -127;
    }
    out.columns[i].name = left.columns[i].name;
  }
  out.sql = member(*q.left, left) + op + member(*q.right, right);
  bool keyed = false;
  const std::string order = orderBy(q, nullptr, out.columns, nullptr, nullptr, &keyed);
  if (keyed) {
    // A set operation orders by result columns only: for a number sort key it goes inside a
    // query that can, whose columns an empty first branch names k1, k2 ... (and the names
    // the operation gives them come back outside).
    std::string names, outer;
    for (size_t i = 0; i < out.columns.size(); ++i) {
      const std::string k = "k" + std::to_string(i + 1);
      names += (i ? ", NULL AS " : "NULL AS ") + k;
      outer += (i ? ", " : "") + k + " AS " +
               quoteSqliteName(positional ? "c" + std::to_string(i + 1) : out.columns[i].name);
    }
    out.sql = "SELECT " + outer + " FROM (SELECT " + names + " WHERE 0 UNION ALL " + out.sql + ")" + order;
  } else {
    out.sql += order;
  }
  return out;
}

Translator::Output Translator::core(const Query& q, const SelectCore& c, Block* parent,
                                    bool positional, bool top) {
  Block b;
  b.parent = parent;
  b.items = &c.items;
  b.outerArgs = detachNext_;
  detachNext_ = nullptr;
  for (const TableRef& r : c.from) addSource(b, r);

  // (+) markers: a WHERE conjunct whose marked columns belong to one source joins it outer.
  std::vector<const Expr*> conds;
  conjuncts(c.where.get(), conds);
  std::vector<const Expr*> whereConds;
  std::vector<std::pair<size_t, const Expr*>> onConds;
  for (const Expr* cond : conds) {
    std::vector<const Expr*> marks;
    collectOuterMarks(*cond, marks);
    if (marks.empty()) {
      whereConds.push_back(cond);
      continue;
    }
    std::function<bool(const Expr&)> markedUnderOr = [&](const Expr& e) {
      if (e.kind == Expr::Kind::Or || e.kind == Expr::Kind::In) {
        std::vector<const Expr*> inner;
        collectOuterMarks(e, inner);
        if (!inner.empty()) return true;
      }
      for (auto& a : e.args)
        if (a && markedUnderOr(*a)) return true;
      return false;
    };
    if (markedUnderOr(*cond)) raise(1719, marks[0]->offset);
    int target = -1;
    for (const Expr* m : marks) {
      TExpr tmp;
      const Source* s = nullptr;
      Block probe;
      probe.sources = std::move(b.sources);
      bool ok = resolveColumn(&probe, *m, tmp, &s);
      int idx = ok && s ? static_cast<int>(s - probe.sources.data()) : -1;
      b.sources = std::move(probe.sources);
      if (idx < 0) raise(904, m->offset);
      if (target >= 0 && target != idx) raise(1468, m->offset);
      target = idx;
    }
    b.sources[static_cast<size_t>(target)].outer = true;
    onConds.emplace_back(static_cast<size_t>(target), cond);
  }

  // With no plain source left, (+) means nothing: the first source drives and its
  // conditions filter as usual.
  bool anyInner = false;
  for (const Source& s : b.sources) anyInner |= !s.outer;
  if (!anyInner && !b.sources.empty()) {
    b.sources[0].outer = false;
    for (auto it = onConds.begin(); it != onConds.end();) {
      if (it->first == 0) {
        whereConds.push_back(it->second);
        it = onConds.erase(it);
      } else {
        ++it;
      }
    }
  }

  bool hasAgg = !c.groupBy.empty() || c.having;
  for (const SelectItem& it : c.items)
    if (it.expr->kind != Expr::Kind::Star && containsAggregate(*it.expr)) hasAgg = true;

  bool usesRownum = false, rownumOutsideWhere = false;
  for (const Expr* w : whereConds) usesRownum |= containsRownum(*w);
  for (const SelectItem& it : c.items)
    if (it.expr->kind != Expr::Kind::Star) rownumOutsideWhere |= containsRownum(*it.expr);
  for (const OrderItem& o : q.orderBy) rownumOutsideWhere |= containsRownum(*o.expr);
  if (c.having) rownumOutsideWhere |= containsRownum(*c.having);
  usesRownum |= rownumOutsideWhere;
  std::string tailLimit;  // LIMIT for a query whose only ROWNUM use is a bound
  bool hierarchical = static_cast<bool>(c.connectBy);
  if (hierarchical && b.sources.size() > 1) raise(1437, c.from[1].offset);

  // The FROM ... WHERE part in SQLite.
  auto fromClause = [&]() {
    std::string from;
    bool first = true;
    for (size_t i = 0; i < b.sources.size(); ++i) {
      if (b.sources[i].outer) continue;
      from += (first ? "" : ", ") + b.sources[i].from;
      first = false;
    }
    for (size_t i = 0; i < b.sources.size(); ++i) {
      if (!b.sources[i].outer) continue;
      std::string on;
      for (auto& [idx, cond] : onConds)
        if (idx == i) on += (on.empty() ? "" : " AND ") + condition(*cond, &b);
      from += " LEFT JOIN " + b.sources[i].from + " ON " + (on.empty() ? "1" : on);
    }
    return from;
  };

  std::vector<const Expr*> rownumConds, plainConds;
  for (const Expr* w : whereConds) (containsRownum(*w) ? rownumConds : plainConds).push_back(w);

  std::string fromSql, whereSql;
  auto joinConds = [&](const std::vector<const Expr*>& cs) {
    std::string s;
    for (const Expr* w : cs) s += (s.empty() ? "" : " AND ") + condition(*w, &b);
    return s;
  };

  bool wrapped = usesRownum || hierarchical;
  std::string limit;
  if (wrapped) {
    // Inner query: every column of every source under a stable name, numbered in scan order.
    std::string cols;
    for (const Source& s : b.sources) {
      for (size_t i = 0; i < s.rs.columns.size(); ++i)
        cols += (cols.empty() ? "" : ", ") + s.alias + "." + s.rs.columns[i].sqlName + " AS " +
                quoteSqliteName(s.alias + "_" + std::to_string(i));
      if (!s.rs.rowidSql.empty())
        cols += (cols.empty() ? "" : ", ") + s.alias + "." + s.rs.rowidSql + " AS " +
                quoteSqliteName(s.alias + "_rowid");
    }
    if (cols.empty()) cols = "1 AS osim_dummy";
    std::string inner;
    b.wrapAlias = "q" + std::to_string(++counter_);
    if (hierarchical) {
      b.hierarchical = true;
      const Source& s = b.sources[0];
      b.levelSql = "1";
      std::string startWith = c.startWith ? condition(*c.startWith, &b) : "1";
      std::string anchor = "SELECT " + cols + ", 1 AS osim_level FROM " + s.from + " WHERE " +
                           startWith;
      b.levelSql = "(osim_h.osim_level + 1)";
      b.sawLevel = false;
      std::string connect = condition(*c.connectBy, &b);
      b.levelSql.clear();
      // Without PRIOR every row is a child of every row. A condition on LEVEL bounds that walk
      // (a row generator), so it is not a loop and has no depth guard; one without LEVEL could
      // only repeat the same rows: only the roots.
      std::string guard = " WHERE osim_connect_guard(osim_h.osim_level)";
      if (!b.sawPrior) {
        if (b.sawLevel) guard.clear();
        else connect = "0";
      }
      std::string rec = "SELECT " + cols + ", osim_h.osim_level + 1 FROM osim_h JOIN " + s.from +
                        " ON " + connect + guard + " ORDER BY 1 DESC";
      // ORDER BY the level makes SQLite's queue a stack: a depth-first walk, parent first.
      rec.replace(rec.rfind("ORDER BY 1 DESC"), 15, "ORDER BY osim_level DESC");
      std::string plain = joinConds(plainConds);
      b.mode = RefMode::Wrapped;
      inner = "WITH RECURSIVE osim_h AS (" + anchor + " UNION ALL " + rec + ") SELECT *" +
              (usesRownum ? ", row_number() OVER () AS osim_rownum" : "") + " FROM osim_h";
      b.rownumNumbered = usesRownum;
      if (!plain.empty()) {
        // WHERE of a hierarchical query filters after the walk; its names now read the walk.
        b.mode = RefMode::Wrapped;
        std::string inWrapped = joinConds(plainConds);
        fromSql = "(" + inner + ") AS " + b.wrapAlias;
        whereSql = inWrapped;
      } else {
        fromSql = "(" + inner + ") AS " + b.wrapAlias;
      }
    } else {
      std::string from = fromClause();
      std::string plain = joinConds(plainConds);
      // A bare upper bound on ROWNUM is a LIMIT on the numbered rows.
      std::string innerLimit;
      std::vector<const Expr*> rest;
      for (const Expr* w : rownumConds) {
        bool simple = false;
        if (w->kind == Expr::Kind::Compare && w->quantifier == Expr::Quantifier::None) {
          const Expr* l = w->args[0].get();
          const Expr* r = w->args[1].get();
          std::string op = w->op;
          if (r->kind == Expr::Kind::Pseudo && r->text == "ROWNUM") {
            std::swap(l, r);
            op = op == "<" ? ">" : op == ">" ? "<" : op == "<=" ? ">=" : op == ">=" ? "<=" : op;
          }
          if (l->kind == Expr::Kind::Pseudo && l->text == "ROWNUM" && !containsRownum(*r) &&
              (r->kind == Expr::Kind::Number || r->kind == Expr::Kind::Bind)) {
            Block none;
            TExpr n = expr(*r, &none);
            if (op == "<=") { innerLimit = "osim_num(" + n.sql + ")"; simple = true; }
            else if (op == "<") { innerLimit = "osim_num(" + n.sql + ")-1"; simple = true; }
            else if (op == "=" && r->kind == Expr::Kind::Number && r->text == "1") {
              innerLimit = "1";
              simple = true;
            } else if (r->kind == Expr::Kind::Number && (op == "=" || op == ">" || op == ">=")) {
              // ROWNUM only grows past 1 once a row is accepted: a lower bound above 1 accepts
              // nothing, one at or below 1 accepts everything.
              double n = std::atof(r->text.c_str());
              bool never = (op == "=" && n != 1) || (op == ">" && n >= 1) || (op == ">=" && n > 1);
              if (never) innerLimit = "0";
              simple = true;
            }
          }
        }
        if (!simple) rest.push_back(w);
      }
      bool onlyBound = rest.empty() && !rownumOutsideWhere && !innerLimit.empty();
      if (onlyBound && !hasAgg && !c.distinct && q.orderBy.empty()) {
        // the common "WHERE ROWNUM <= n": a plain LIMIT, no numbering, the planner untouched
        fromSql = from;
        whereSql = plain;
        tailLimit = " LIMIT max(0, " + innerLimit + ")";
      } else {
        // the numbering also keeps SQLite from folding the inner LIMIT into the outer query
        inner = "SELECT " + cols + ", row_number() OVER () AS osim_rownum FROM " + from +
                (plain.empty() ? "" : " WHERE " + plain) +
                (innerLimit.empty() ? "" : " LIMIT max(0, " + innerLimit + ")");
        b.mode = RefMode::Wrapped;
        b.rownumNumbered = true;
        fromSql = "(" + inner + ") AS " + b.wrapAlias;
        whereSql = joinConds(rest);
      }
    }
  } else {
    fromSql = fromClause();
    whereSql = joinConds(plainConds);
  }

  // Select list
  b.aggregatesAllowed = true;
  Output out;
  std::string select;
  std::vector<std::string> itemSql;
  std::vector<TExpr> itemExprs;
  std::vector<std::pair<const Expr*, TExpr>> checked;
  std::vector<std::string> selectedSql;
  auto addColumn = [&](const std::string& sql, ColumnDesc d) {
    selectedSql.push_back(sql);
    std::string alias = positional ? "c" + std::to_string(out.columns.size() + 1) : d.name;
    select += (select.empty() ? "" : ", ") + sql + " AS " + quoteSqliteName(alias);
    out.columns.push_back(std::move(d));
  };
  if (c.items.size() > 1000) raise(1792, c.items[1000].expr->offset);
  for (const SelectItem& it : c.items) {
    const Expr& e = *it.expr;
    if (e.kind == Expr::Kind::Star) {
      bool any = false;
      for (const Source& s : b.sources) {
        if (!e.parts.empty() && !sourceMatches(s, e.parts)) continue;
        any = true;
        for (size_t i = 0; i < s.rs.columns.size(); ++i) {
          ColumnDesc d = descOf(s.rs.columns[i]);
          if (s.outer) d.nullable = true;
          addColumn(colRef(b, s, static_cast<int>(i)), d);
          itemExprs.push_back(TExpr{});
        }
      }
      if (!any) raise(904, e.offset);
      if (hasAgg) raise(!c.groupBy.empty() ? 979 : 937, e.offset);
      continue;
    }
    TExpr t = expr(e, &b);
    ColumnDesc d = t.type;
    if (it.hasAlias) d.name = it.alias;
    else if (e.kind == Expr::Kind::Name) d.name = e.parts.back();
    else if (e.kind == Expr::Kind::Pseudo && e.text == "ROWID") d.name = "ROWID";
    else d.name = describeName(it.text, 0, static_cast<int>(it.text.size()));
    addColumn(t.sql, d);
    itemExprs.push_back(t);
    checked.emplace_back(&e, t);
  }

  // GROUP BY checks: what is selected must be grouped or aggregated.
  std::vector<std::string> groupSql;
  std::vector<bool> groupExact;
  b.aggregatesAllowed = false;
  for (const ExprPtr& g : c.groupBy) {
    TExpr gt = expr(*g, &b);
    noLong(gt, *g);
    if (isLobType(gt.type.type)) raise(932, g->offset);
    std::string t = gt.sql;
    // SQLite reads a bare integer as a select-list position; Oracle groups by the constant
    if (g->kind == Expr::Kind::Number) t = "(" + t + ")+0";
    groupSql.push_back(t);
    groupExact.push_back(mayBeExact(gt));
  }
  b.aggregatesAllowed = true;
  if (hasAgg) {
    std::function<void(const Expr&)> check = [&](const Expr& e) {
      if (e.kind == Expr::Kind::Function && e.parts.size() == 1 && aggregates().count(e.parts[0]))
        return;
      if (e.kind == Expr::Kind::Subquery || e.kind == Expr::Kind::Exists) return;
      if (e.kind == Expr::Kind::Name || e.kind == Expr::Kind::Pseudo || !e.args.empty() ||
          e.caseOperand) {
        TExpr t = expr(e, &b);
        if (std::find(groupSql.begin(), groupSql.end(), t.sql) != groupSql.end()) return;
        if (e.kind == Expr::Kind::Name ||
            (e.kind == Expr::Kind::Pseudo && e.text != "USER" && e.text != "UID" &&
             e.text != "SYSDATE")) {
          TExpr probe;
          const Source* src = nullptr;
          bool isColumn = e.kind != Expr::Kind::Name || resolveColumn(&b, e, probe, &src);
          // a column of an enclosing query is one value for the whole group
          bool outerColumn = src && std::none_of(b.sources.begin(), b.sources.end(),
                                                 [&](const Source& s) { return &s == src; });
          if (isColumn && !outerColumn) raise(c.groupBy.empty() ? 937 : 979, e.offset);
          return;
        }
        if (e.caseOperand) check(*e.caseOperand);
        for (auto& a : e.args) check(*a);
      }
    };
    for (auto& [e, t] : checked) check(*e);
    for (const OrderItem& o : q.orderBy) {
      bool isPos = o.expr->kind == Expr::Kind::Number;
      bool isAlias = false;
      if (o.expr->kind == Expr::Kind::Name && o.expr->parts.size() == 1)
        for (const SelectItem& it : c.items)
          if (it.hasAlias && it.alias == o.expr->parts[0]) isAlias = true;
      if (!isPos && !isAlias) check(*o.expr);
    }
  }

  if (c.distinct)
    for (size_t k = 0; k < out.columns.size() && k < c.items.size(); ++k)
      if (out.columns[k].type == OraType::Long || out.columns[k].type == OraType::LongRaw)
        raise(997, c.items[k].expr->offset);
  if (c.distinct)
    for (size_t k = 0; k < out.columns.size(); ++k)
      if (isLobType(out.columns[k].type))
        raise(932, c.items[std::min(k, c.items.size() - 1)].expr->offset);
  if (c.distinct) {
    // with DISTINCT only what is selected can order the rows
    for (const OrderItem& o : q.orderBy) {
      const Expr& e = *o.expr;
      if (e.kind == Expr::Kind::Number) continue;
      if (e.kind == Expr::Kind::Name && e.parts.size() == 1) {
        bool named = false;
        for (size_t k = 0; k < out.columns.size(); ++k) named |= out.columns[k].name == e.parts[0];
        if (named) continue;
      }
      std::string t = expr(e, &b).sql;
      if (std::find(selectedSql.begin(), selectedSql.end(), t) == selectedSql.end())
        raise(1791, e.offset);
    }
  }
  out.sql = "SELECT " + std::string(c.distinct ? "DISTINCT " : "") + select;
  // FOR UPDATE: the ROWIDs of the rows to lock ride along as hidden columns.
  if (top && q.forUpdate) {
    std::vector<const Source*> targets;
    if (q.forUpdateOf.empty()) {
      for (const Source& s : b.sources) targets.push_back(&s);
    } else {
      for (const ExprPtr& n : q.forUpdateOf) {
        TExpr tmp;
        const Source* s = nullptr;
        if (!resolveColumn(&b, *n, tmp, &s) || !s) raise(904, n->offset);
        if (std::find(targets.begin(), targets.end(), s) == targets.end()) targets.push_back(s);
      }
    }
    for (const Source* s : targets) {
      if (s->rs.rowidSql.empty()) raise(2014, c.offset);
      LockTarget lt;
      lt.owner = s->rs.owner;
      lt.name = s->rs.name;
      lt.column = static_cast<int>(out.columns.size()) + out.hidden;
      out.locks.push_back(lt);
      out.sql += ", " + rowidRef(b, *s) + " AS " + quoteSqliteName("osim_lock" + std::to_string(out.hidden));
      ++out.hidden;
    }
  }
  out.sql += " FROM " + fromSql;
  if (!whereSql.empty()) out.sql += " WHERE " + whereSql;
  if (!groupSql.empty()) {
    out.sql += " GROUP BY ";
    for (size_t i = 0; i < groupSql.size(); ++i) out.sql += (i ? ", " : "") + groupSql[i];
  } else if (hasAgg && c.having) {
    // HAVING without GROUP BY: one group
  }
  if (c.having) out.sql += " HAVING " + condition(*c.having, &b);
  if (!hasAgg && !c.distinct) {
    // Oracle allows ORDER BY on columns not selected; SQLite does too.
  }
  out.sql += orderBy(q, &b, out.columns, &c.items, &selectedSql);
  if (top && q.orderBy.empty() && !groupSql.empty() && tailLimit.empty()) {
    // Groups come out of the server's sort in ascending key order, nulls last.
    out.sql += " ORDER BY ";
    for (size_t i = 0; i < groupSql.size(); ++i)
      out.sql += (i ? ", " : "") + (groupExact[i] ? numberKey(groupSql[i]) : groupSql[i]) + " NULLS LAST";
  }
  out.sql += tailLimit;
  (void)limit;
  return out;
}

// Type checks and conversion of a value stored into a column.
std::string storeValue(const std::string& sql, const CatalogColumn& c, const RowSource& t,
                       bool update) {
  std::string label = "\"" + t.owner + "\".\"" + t.name + "\".\"" + c.name + "\"";
  return "osim_store(" + sql + "," + std::to_string(static_cast<int>(c.type)) + "," +
         std::to_string(c.size) + "," + std::to_string(c.precision) + "," +
         std::to_string(c.scale) + "," + (c.nullable ? "1" : "0") + "," +
         (update ? "1" : "0") + "," + sqlString(label) + ")";
}

}  // namespace

std::string bindParameter(size_t i) { return ":b" + std::to_string(i + 1); }

std::string quoteSqliteName(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string describeName(const std::string& sql, int begin, int end) {
  std::string out;
  bool inString = false, inQuoted = false;
  for (int i = begin; i < end && i < static_cast<int>(sql.size()); ++i) {
    char c = sql[static_cast<size_t>(i)];
    if (inString) {
      out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (c == '\'') inString = false;
      continue;
    }
    if (inQuoted) {
      if (c == '"') inQuoted = false;
      else out += c;
      continue;
    }
    if (c == '\'') {
      inString = true;
      out += c;
    } else if (c == '"') {
      inQuoted = true;
    } else if (std::isspace(static_cast<unsigned char>(c))) {
      continue;
    } else {
      out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
  }
  return out;
}

CompiledQuery compileQuery(const Query& query, Catalog& catalog, VariableScope* scope) {
  Translator t(catalog, scope);
  t.hoist_ = true;
  Translator::Output o = t.query(query, nullptr, false, true);
  CompiledQuery cq;
  cq.sql = o.sql;
  cq.sql = Translator::withCtes(t.ctes_, o.sql);
  cq.binds = t.binds_;
  cq.variables = t.vars_;
  cq.columns = o.columns;
  cq.hiddenColumns = o.hidden;
  cq.locks = o.locks;
  cq.forUpdate = query.forUpdate;
  cq.nowait = query.nowait;
  return cq;
}

CompiledQuery compileQuery(const SelectStmt& stmt, Catalog& catalog, VariableScope* scope) {
  CompiledQuery cq = compileQuery(*stmt.query, catalog, scope);
  if (stmt.query->kind == Query::Kind::Core && !stmt.query->core->into.empty())
    cq.into = &stmt.query->core->into;
  return cq;
}

namespace {

RowSource dmlTarget(Catalog& catalog, const TableRef& t) {
  if (t.subquery) raise(1732, t.offset);
  auto rs = catalog.table(t.schema, t.name, t.dblink);
  if (!rs) raise(942, t.offset);
  if (!rs->updatable || rs->rowidSql.empty()) raise(1732, t.offset);
  return *rs;
}

void returningPart(Translator& tr, Block& b, const Returning& r, CompiledDml& out) {
  if (r.exprs.empty()) return;
  if (r.exprs.size() != r.into.size())
    raise(r.exprs.size() > r.into.size() ? 947 : 913, r.into.empty() ? 0 : r.into[0]->offset);
  std::string sel;
  b.aggregatesAllowed = false;
  for (size_t i = 0; i < r.exprs.size(); ++i) {
    TExpr e = tr.expr(*r.exprs[i], &b);
    ColumnDesc d = e.type;
    d.name = "c" + std::to_string(i + 1);
    sel += (i ? ", " : "") + e.sql + " AS " + quoteSqliteName(d.name);
    out.returningColumns.push_back(d);
  }
  const Source& s = b.sources[0];
  out.returningSql = "SELECT " + sel + " FROM " + s.from + " WHERE " + rowidEquals(s.alias, s.rs, ":r_rowid");
  for (const ExprPtr& into : r.into) {
    if (into->kind == Expr::Kind::Bind) {
      out.returningInto.push_back(into->text);
      out.returningIntoIsVariable.push_back(false);
    } else {
      TExpr v;
      if (!tr.resolveVariable(*into, v)) raise(904, into->offset);
      out.returningInto.push_back(v.sql);
      out.returningIntoIsVariable.push_back(true);
    }
  }
}

// WHERE of UPDATE / DELETE: ROWNUM may only bound the number of rows there (a LIMIT).
std::string dmlWhere(Translator& tr, Block& b, const Expr* where) {
  std::vector<const Expr*> conds;
  conjuncts(where, conds);
  std::string sql, limit;
  for (const Expr* w : conds) {
    if (containsRownum(*w)) {
      const Expr* l = w->kind == Expr::Kind::Compare ? w->args[0].get() : nullptr;
      const Expr* r = l ? w->args[1].get() : nullptr;
      bool ok = l && w->quantifier == Expr::Quantifier::None && l->kind == Expr::Kind::Pseudo &&
                l->text == "ROWNUM" && !containsRownum(*r) &&
                (r->kind == Expr::Kind::Number || r->kind == Expr::Kind::Bind) &&
                (w->op == "<=" || w->op == "<" || (w->op == "=" && r->text == "1"));
      if (!ok) raise(976, w->offset);
      Block none;
      std::string n = "osim_num(" + tr.expr(*r, &none).sql + ")";
      limit = w->op == "<" ? n + "-1" : w->op == "=" ? "1" : n;
      continue;
    }
    sql += (sql.empty() ? "" : " AND ") + tr.condition(*w, &b);
  }
  std::string out = sql.empty() ? "" : " WHERE " + sql;
  if (!limit.empty()) out += " LIMIT max(0, " + limit + ")";
  return out;
}

Source targetSource(Translator& tr, const RowSource& rs, const TableRef& t) {
  Source s;
  s.rs = rs;
  s.alias = "t" + std::to_string(++tr.counter_);
  s.name = t.alias.empty() ? t.name : t.alias;
  s.table = t.name;
  s.schema = t.schema;
  s.from = rs.sql + " AS " + s.alias;
  return s;
}

}  // namespace

CompiledDml compileDml(const Statement& stmt, Catalog& catalog, VariableScope* scope) {
  Translator tr(catalog, scope);
  CompiledDml out;
  out.kind = stmt.kind;
  if (stmt.kind == StmtKind::Insert) {
    const auto& s = static_cast<const InsertStmt&>(stmt);
    out.singleRow = !s.query;
    out.target = dmlTarget(catalog, s.table);
    const auto& cols = out.target.columns;
    // Position in the value list of each table column (-1: not named, takes its default).
    std::vector<int> valueOf(cols.size(), -1);
    size_t named = s.columns.empty() ? cols.size() : s.columns.size();
    if (s.columns.empty()) {
      for (size_t i = 0; i < cols.size(); ++i) valueOf[i] = static_cast<int>(i);
    } else {
      for (size_t k = 0; k < s.columns.size(); ++k) {
        int idx = -1;
        for (size_t i = 0; i < cols.size(); ++i)
          if (cols[i].name == s.columns[k]) idx = static_cast<int>(i);
        if (idx < 0) raise(904, s.columnOffsets[k]);
        if (valueOf[static_cast<size_t>(idx)] >= 0) raise(957, s.columnOffsets[k]);
        valueOf[static_cast<size_t>(idx)] = static_cast<int>(k);
      }
    }
    Block b;
    b.sources.push_back(targetSource(tr, out.target, s.table));
    Block none;
    auto defaultOf = [&](const CatalogColumn& c) {
      if (c.defaultText.empty()) return std::string("NULL");
      ExprPtr d = parseExpression(c.defaultText);
      TExpr t = tr.expr(*d, &none);
      return t.sql;
    };
    std::string select;
    if (s.query) {
      Translator::Output q = tr.query(*s.query, nullptr, true);
      if (q.columns.size() > named) raise(913, s.query->offset);
      if (q.columns.size() < named) raise(947, s.query->offset);
      for (size_t i = 0; i < cols.size(); ++i) {
        std::string v = valueOf[i] >= 0 ? "osim_src.c" + std::to_string(valueOf[i] + 1)
                                        : defaultOf(cols[i]);
        select += (i ? ", " : "") + storeValue(v, cols[i], out.target, false);
      }
      out.sql = "SELECT " + select + " FROM (" + q.sql + ") AS osim_src";
    } else {
      if (s.values.size() > named) raise(913, s.values[named]->offset);
      if (s.values.size() < named) raise(947, s.values.empty() ? s.offset : s.values.back()->end);
      for (size_t i = 0; i < cols.size(); ++i) {
        std::string v;
        if (valueOf[i] < 0) {
          v = defaultOf(cols[i]);
        } else {
          const Expr& e = *s.values[static_cast<size_t>(valueOf[i])];
          if (e.kind == Expr::Kind::Name && e.parts.size() == 1 && e.parts[0] == "DEFAULT") {
            v = defaultOf(cols[i]);
          } else {
            none.aggregatesAllowed = false;
            TExpr t = tr.expr(e, &none);
            v = Translator::convertTo(t, Translator::descOf(cols[i]));
          }
        }
        select += (i ? ", " : "") + storeValue(v, cols[i], out.target, false);
      }
      out.sql = "SELECT " + select;
    }
    returningPart(tr, b, s.returning, out);
  } else if (stmt.kind == StmtKind::Update) {
    const auto& s = static_cast<const UpdateStmt&>(stmt);
    out.target = dmlTarget(catalog, s.table);
    Block b;
    b.sources.push_back(targetSource(tr, out.target, s.table));
    const Source& src = b.sources[0];
    std::string select = src.alias + "." + out.target.rowidSql;
    for (const SetClause& sc : s.sets) {
      std::vector<int> idxs;
      for (size_t k = 0; k < sc.columns.size(); ++k) {
        int idx = -1;
        for (size_t i = 0; i < out.target.columns.size(); ++i)
          if (out.target.columns[i].name == sc.columns[k]) idx = static_cast<int>(i);
        if (idx < 0) raise(904, sc.columnOffsets[k]);
        if (std::find(out.setColumns.begin(), out.setColumns.end(), idx) != out.setColumns.end())
          raise(957, sc.columnOffsets[k]);
        idxs.push_back(idx);
      }
      if (sc.columns.size() > 1) {
        std::vector<ColumnDesc> qcols;
        TExpr sq = tr.subquery(*sc.value->subquery, &b, &qcols);
        if (qcols.size() > sc.columns.size()) raise(913, sc.value->offset);
        if (qcols.size() < sc.columns.size()) raise(947, sc.value->offset);
        for (size_t k = 0; k < idxs.size(); ++k) {
          const CatalogColumn& c = out.target.columns[static_cast<size_t>(idxs[k])];
          select += ", " + storeValue("(SELECT c" + std::to_string(k + 1) + " FROM " + sq.sql + ")",
                                      c, out.target, true);
          out.setColumns.push_back(idxs[k]);
        }
        continue;
      }
      const CatalogColumn& c = out.target.columns[static_cast<size_t>(idxs[0])];
      std::string v;
      if (sc.value->kind == Expr::Kind::Name && sc.value->parts.size() == 1 &&
          sc.value->parts[0] == "DEFAULT") {
        if (c.defaultText.empty()) {
          v = "NULL";
        } else {
          Block none;
          v = tr.expr(*parseExpression(c.defaultText), &none).sql;
        }
      } else {
        b.aggregatesAllowed = false;
        TExpr t = tr.expr(*sc.value, &b);
        v = Translator::convertTo(t, Translator::descOf(c));
      }
      select += ", " + storeValue(v, c, out.target, true);
      out.setColumns.push_back(idxs[0]);
    }
    out.sql = "SELECT " + select + " FROM " + src.from;
    if (s.where) out.sql += dmlWhere(tr, b, s.where.get());
    if (!s.currentOf.empty())
      out.sql += " WHERE " + rowidEquals(src.alias, out.target, ":r_current");
    returningPart(tr, b, s.returning, out);
  } else if (stmt.kind == StmtKind::Delete) {
    const auto& s = static_cast<const DeleteStmt&>(stmt);
    out.target = dmlTarget(catalog, s.table);
    Block b;
    b.sources.push_back(targetSource(tr, out.target, s.table));
    const Source& src = b.sources[0];
    out.sql = "SELECT " + src.alias + "." + out.target.rowidSql + " FROM " + src.from;
    if (s.where) out.sql += dmlWhere(tr, b, s.where.get());
    if (!s.currentOf.empty())
      out.sql += " WHERE " + rowidEquals(src.alias, out.target, ":r_current");
    returningPart(tr, b, s.returning, out);
  } else {
    raise(900, stmt.offset);
  }
  out.binds = tr.binds_;
  out.variables = tr.vars_;
  return out;
}

CompiledExpr compileExpression(const Expr& expr, Catalog& catalog, VariableScope* scope) {
  Translator tr(catalog, scope);
  Block none;
  TExpr t = tr.expr(expr, &none);
  CompiledExpr out;
  out.sql = "SELECT " + t.sql;
  out.binds = tr.binds_;
  out.variables = tr.vars_;
  out.type = t.type;
  return out;
}

}  // namespace osim::sql
