// The semantic pass of the PL/SQL compiler: what a unit or block names must exist, be visible and
// fit where it is used, before any of it runs. Finds Oracle's PLS- errors (and the ORA- errors of
// its static SQL) with the places the compiler reports them, and what the unit depends on.
#pragma once

#include "sql/Ast.h"

#include <cstdint>
#include <string>
#include <vector>

namespace osim {

class SessionHost;

// One error: the byte offset in the parsed text and the text ALL_ERRORS shows.
struct PlDiagnostic {
  int offset = 0;
  std::string text;
};

// An object the unit refers to (ALL_DEPENDENCIES): TYPE as DBA_OBJECTS names it.
struct PlReference {
  std::string owner, name, type;
};

struct PlCheck {
  std::vector<PlDiagnostic> errors;  // a unit's by place; a block's as its error stack
  std::vector<PlReference> refs;
};

// A stored unit (object OBJ) as parsed from TEXT ("CREATE " + its source); OWNER is its schema.
PlCheck checkUnit(SessionHost& s, const sql::CreateUnitStmt& unit, const std::string& owner,
                  const std::string& text, int64_t obj);
// An anonymous block as the client sent it.
PlCheck checkBlock(SessionHost& s, const sql::PlBlock& block, const std::string& text);

// The ORA-06550 error of an anonymous block that does not compile (every error, in order).
[[noreturn]] void failCompilation(const PlCheck& c, const std::string& text);

}  // namespace osim
