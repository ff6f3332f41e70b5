#include "seed/Seed.h"

#include <cctype>
#include <cstdlib>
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

// An identifier as a statement needs it: plain names as they are, others in double quotes.
std::string quotedName(const std::string& name) {
  bool plain = !name.empty() && std::isalpha(static_cast<unsigned char>(name[0]));
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '$' && c != '#') plain = false;
  if (plain) return name;
  std::string q = "\"";
  for (char c : name) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

// The externally identified account of the operating-system user who makes the database, so
// that a logon with empty user name and password works for them as it does on a server.
void addExternalAccount(osim::Session& system) {
  const char* u = std::getenv("USER");
  if (!u || !*u) return;
  std::string name = "OPS$";
  for (const char* p = u; *p; ++p) name += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  if (name == "OPS$ORACLE") return;
  const std::string q = quotedName(name);
  for (const std::string& sql :
       {"CREATE USER " + q + " IDENTIFIED EXTERNALLY DEFAULT TABLESPACE USERS TEMPORARY TABLESPACE TEMP",
        "GRANT CONNECT, RESOURCE TO " + q}) {
    std::unique_ptr<osim::Statement> st = system.prepare(sql);
    st->execute(false);
  }
}

// A unit compiled from a file saved with CR LF line ends keeps them in its stored source.
void addDosSource(osim::Session& session) {
  const char* text =
      "CREATE OR REPLACE FUNCTION overdue_count return number is\r\n"
      "  n number;\r\n"
      "begin\r\n"
      "  select count(*) into n from ledger where posted < sysdate - 30;\r\n"
      "  return n;\r\n"
      "end;";
  session.prepare(text)->execute(false);
}

}  // namespace

void load(osim::Database& db, std::ostream& log) {
  std::unique_ptr<osim::Session> session;
  const auto& all = scripts();
  for (const Script& s : all) {
    runScript(db, s, session, log);
    if (std::string(s.name) == "01_accounts.sql") addExternalAccount(*session);
    if (std::string(s.name) == "06_storage.sql") seedDemoJobs(*session);
    if (std::string(s.name) == "07_schema_objects.sql") addDosSource(*session);  // as ACCOUNTS_RECEIVABLE_APP
    if (std::string(s.name) == "03_oms_tables.sql") {
      size_t rows = generateOms(*session);
      log << "order management rows: " << rows << "\n";
    }
  }
  if (session) session->end();
}

}  // namespace osimseed
