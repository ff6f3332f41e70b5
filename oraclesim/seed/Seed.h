// Loading the demo content into a new database, and the script splitting that the tool's
// exec command shares.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/Engine.h"

namespace osimseed {

struct Script {
  const char* name;
  const char* text;
};

// The seed scripts, in the order they run (compiled in from oraclesim/seed/*.sql).
const std::vector<Script>& scripts();

// One statement of a script, with the line it starts on (1-based).
struct Piece {
  std::string text;
  int line = 1;
  bool connect = false;   // a CONNECT user/password line
  std::string user, password;
};

// Splits a seed script: a statement ends at a line holding only "/", or at a ';' ending a line
// when it is plain SQL (PL/SQL blocks and stored units end only at "/"). "--" comment lines
// between statements are skipped; "CONNECT user/password" switches the session.
std::vector<Piece> splitScript(const std::string& text);

// Splits the tool's exec input: statements each ended by a line holding only "/". A trailing
// ';' of plain SQL is dropped, as SQL*Plus does.
std::vector<Piece> splitSlashTerminated(const std::string& text);

// True for texts that are PL/SQL (blocks, CREATE [OR REPLACE] PROCEDURE/FUNCTION/PACKAGE/
// TRIGGER/TYPE), whose semicolons belong to the text.
bool isPlsql(const std::string& text);

// Line and column (1-based) of a byte offset in TEXT, as the client computes ErrorLine and
// ErrorPosition.
void lineAndColumn(const std::string& text, int offset, int& line, int& column);

// Runs the seed scripts and the row generator on DB. Throws osim::OraError (with a note on the
// script and line in the message) when a statement fails.
void load(osim::Database& db, std::ostream& log);

// Inserts the order-management rows through SESSION (owner OMS). Returns the rows inserted.
size_t generateOms(osim::Session& session);

// The demo jobs (DBMS_JOB), in the session of the last script (SCOTT after 06_storage.sql).
void seedDemoJobs(osim::Session& session);

}  // namespace osimseed
