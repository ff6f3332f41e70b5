#include "sql/Lift.h"

#include "sql/Number.h"

namespace osim::sql {

bool numberLiteralValue(const std::string& text, LiftedLiteral& out) {
  std::string t = text;
  if (t[0] == '.') t = "0" + t;
  if (t.size() > 1 && t[0] == '-' && t[1] == '.') t = "-0" + t.substr(1);
  if (t.back() == '.') t += "0";
  out.value = t;
  // Plain digits, with or without a point, short enough for an int64 or a double: no need to
  // take the exact value apart.
  size_t digits = 0, point = std::string::npos;
  bool plain = !t.empty();
  for (size_t i = 0; i < t.size() && plain; ++i) {
    if (t[i] >= '0' && t[i] <= '9') ++digits;
    else if (t[i] == '.' && point == std::string::npos) point = i;
    else plain = false;
  }
  if (plain && point == std::string::npos && digits <= 18) {
    out.kind = LiftedLiteral::Kind::Integer;
    out.i = std::stoll(t);
    return true;
  }
  if (plain && point != std::string::npos && digits <= 15 && t.find_first_not_of('0', point + 1) != std::string::npos) {
    out.kind = LiftedLiteral::Kind::Real;
    return true;
  }
  numbers::Decimal d;
  if (!numbers::Decimal::parse(t, d)) return false;
  if (d.toInt64(out.i)) {
    out.kind = LiftedLiteral::Kind::Integer;
  } else if (d.fitsDouble()) {
    out.kind = LiftedLiteral::Kind::Real;
  } else {
    out.kind = LiftedLiteral::Kind::Exact;
    out.value = std::string("\0N", 2) + d.oracleBytes();
  }
  return true;
}

namespace {

char markOf(LiftedLiteral::Kind kind) { return kind == LiftedLiteral::Kind::Text ? '\x02' : '\x01'; }

}  // namespace

bool insertLiteralShape(const std::string& sql, const std::vector<Token>& tokens, LiteralShape& out) {
  out = {};
  if (tokens.empty() || !tokens[0].isWord("INSERT") || sql.find_first_of("\x01\x02") != std::string::npos)
    return false;
  size_t i = 1;
  while (i < tokens.size() && !tokens[i].isWord("VALUES")) ++i;
  if (i + 1 >= tokens.size() || !tokens[i + 1].isOp("(")) return false;
  int depth = 0;
  size_t from = 0;
  for (size_t k = i + 1; k < tokens.size(); ++k) {
    const Token& t = tokens[k];
    if (t.isOp("(")) ++depth;
    if (t.isOp(")") && --depth == 0) break;
    if (depth != 1 || (t.kind != Tok::Number && t.kind != Tok::String)) continue;
    const Token& before = tokens[k - 1];
    const Token& after = tokens[k + 1];
    if (!(before.isOp("(") || before.isOp(",")) || !(after.isOp(",") || after.isOp(")"))) continue;
    LiftedLiteral lit;
    lit.offset = t.offset;
    if (t.kind == Tok::String) {
      // '' is NULL, N'...' another type, and an over-long literal an error: all stay as written.
      if (t.text.empty() || t.text.size() > 4000 || sql[static_cast<size_t>(t.offset)] != '\'') continue;
      lit.kind = LiftedLiteral::Kind::Text;
      lit.value = t.text;
    } else if (!numberLiteralValue(t.text, lit)) {
      return false;
    }
    out.key.append(sql, from, static_cast<size_t>(t.offset) - from);
    out.key += markOf(lit.kind);
    from = static_cast<size_t>(t.offset + t.length);
    out.values.push_back(std::move(lit));
  }
  if (out.values.empty()) return false;
  out.key.append(sql, from, std::string::npos);
  return true;
}

std::string liftedName(size_t k, LiftedLiteral::Kind kind) {
  return std::string(1, markOf(kind)) + std::to_string(k);
}

bool isLiftedName(const std::string& name, size_t& k, LiftedLiteral::Kind& kind) {
  if (name.size() < 2 || (name[0] != '\x01' && name[0] != '\x02')) return false;
  kind = name[0] == '\x02' ? LiftedLiteral::Kind::Text : LiftedLiteral::Kind::Real;
  k = static_cast<size_t>(std::stoul(name.substr(1)));
  return true;
}

bool bindLiftedLiterals(Statement& stmt, const LiteralShape& shape) {
  if (stmt.kind != StmtKind::Insert) return false;
  auto& ins = static_cast<InsertStmt&>(stmt);
  if (ins.query || ins.values.empty()) return false;
  std::vector<Expr*> found(shape.values.size(), nullptr);
  for (auto& v : ins.values) {
    for (size_t k = 0; k < shape.values.size(); ++k) {
      if (v->offset != shape.values[k].offset) continue;
      const bool text = shape.values[k].kind == LiftedLiteral::Kind::Text;
      if (v->kind != (text ? Expr::Kind::String : Expr::Kind::Number) || found[k]) return false;
      found[k] = v.get();
    }
  }
  for (Expr* e : found)
    if (!e) return false;
  for (size_t k = 0; k < found.size(); ++k) {
    found[k]->kind = Expr::Kind::Bind;
    found[k]->text = liftedName(k, shape.values[k].kind);
  }
  return true;
}

}  // namespace osim::sql
