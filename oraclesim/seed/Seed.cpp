#include "seed/Seed.h"

#include <memory>

namespace osimseed {

namespace {

void runScript(osim::Database& db, const Script& script, std::unique_ptr<osim::Session>& session,
               std::ostream& log) {
  for (const Piece& p : splitScript(script.text)) {
    if (p.connect) {
      if (session) session->end();
      osim::LogonInfo info;
      info.user = p.user;
      info.password = p.password;
      info.program = "oraclesim";
      session = db.logon(info);
      continue;
    }
    if (!session) throw osim::OraError(1012, "ORA-01012: not logged on");
    try {
      std::unique_ptr<osim::Statement> st = session->prepare(p.text);
      st->execute(false);
      if (st->type() == osim::StmtType::Select)
        while (true) {
          std::vector<osim::Value> row;
          if (!st->fetch(row)) break;
        }
    } catch (const osim::OraError& e) {
      int line = 0, column = 0;
      lineAndColumn(p.text, e.parseOffset, line, column);
      throw osim::OraError(e.code, std::string(e.what()) + " (" + script.name + " line " +
                                       std::to_string(p.line + line - 1) + ")",
                           e.parseOffset);
    }
  }
  (void)log;
}

}  // namespace

void load(osim::Database& db, std::ostream& log) {
  std::unique_ptr<osim::Session> session;
  const auto& all = scripts();
  for (const Script& s : all) {
    runScript(db, s, session, log);
    if (std::string(s.name) == "03_oms_tables.sql") {
      size_t rows = generateOms(*session);
      log << "order management rows: " << rows << "\n";
    }
  }
  if (session) session->end();
}

}  // namespace osimseed
