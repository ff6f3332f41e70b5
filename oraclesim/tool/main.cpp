// oraclesim: makes demo databases, runs statements against one, lists the demo accounts.
#include <cstring>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "oci/Convert.h"
#include "seed/Seed.h"

namespace {

int usage() {
  std::cerr << "usage: oraclesim create PATH [--oracle7]\n"
               "       oraclesim exec PATH USER/PASSWORD [--bind NAME=VALUE ...] < statements\n"
               "       oraclesim help\n";
  return 2;
}

struct Account { const char* user; const char* password; const char* purpose; };
const Account kAccounts[] = {
    {"SYS", "CHANGE_ON_INSTALL", "owner of the dictionary; SYSDBA"},
    {"SYSTEM", "MANAGER", "DBA account of a fresh installation"},
    {"SCOTT", "TIGER", "classic demo schema: EMP, DEPT, BONUS, SALGRADE"},
    {"OMS", "OMS", "order management and inventory application schema (28 tables, views, sequences)"},
    {"DBADMIN", "DBADMIN", "a DBA (granted the DBA role)"},
    {"OPERATOR", "OPERATOR", "DBA only through the role OPS_ADMIN"},
    {"AUDITOR", "AUDITOR", "SELECT ANY TABLE, but not a DBA"},
    {"CLERK", "CLERK", "plain user: neither DBA nor SELECT ANY TABLE; a few object grants"},
    {"NEWHIRE", "WELCOME", "password expired: logon fails with ORA-28001 until it is changed"},
    {"TEMPCON", "TEMPCON", "password about to expire: logon warns with ORA-28002 (for 7 days, then expired)"},
    {"OPS$ORACLE", "(external)", "empty user name and password as OS user oracle; also OPS$ of the creating user"},
};

int help() {
  std::cout << "Demo accounts of a database made by 'oraclesim create':\n\n";
  std::cout << "USER\tPASSWORD\tFOR\n";
  for (const Account& a : kAccounts) std::cout << a.user << '\t' << a.password << '\t' << a.purpose << '\n';
  std::cout << "\nexec reads statements from standard input, each ended by a line holding only \"/\".\n"
               "Queries print a header line and one tab-separated line per row; other statements\n"
               "print the number of rows processed; errors print the message and the line and\n"
               "column of the input where it was found. The exit status is 1 if any failed.\n"
               "USER/PASSWORD may end in \" as sysdba\" or \" as sysoper\" (one argument, quoted).\n";
  return 0;
}

int create(const std::string& path, bool oracle7) {
  try {
    osim::CreateOptions options;
    options.oracle7 = oracle7;
    osim::createDatabase(path, options);
    std::shared_ptr<osim::Database> db = osim::openFile(path);
    osimseed::load(*db, std::cout);
  } catch (const std::exception& e) {
    std::cerr << "oraclesim create: " << e.what() << '\n';
    return 1;
  }
  return 0;
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

int exec(const std::string& path, const std::string& credentials, const std::map<std::string, std::string>& binds) {
  osim::LogonInfo info;
  std::string cred = credentials;
  std::string up = upper(cred);
  for (const char* m : {" AS SYSDBA", " AS SYSOPER"}) {
    size_t at = up.find(m);
    if (at != std::string::npos) {
      info.mode = std::strcmp(m, " AS SYSDBA") == 0 ? osim::ConnectMode::SysDba : osim::ConnectMode::SysOper;
      cred = cred.substr(0, at);
    }
  }
  size_t slash = cred.find('/');
  info.user = cred.substr(0, slash);
  info.password = slash == std::string::npos ? std::string() : cred.substr(slash + 1);
  info.program = "oraclesim";
  if (!std::filesystem::exists(path)) {
    std::cerr << "ORA-01034: ORACLE not available\n";
    return 1;
  }
  std::unique_ptr<osim::Session> session;
  std::shared_ptr<osim::Database> db;
  try {
    db = osim::openFile(path);
    session = db->logon(info);
    if (!session->logonWarning().empty()) std::cerr << session->logonWarning() << '\n';
  } catch (const std::exception& e) {
    std::cerr << e.what() << '\n';
    return 1;
  }
  std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  bool failed = false;
  for (const osimseed::Piece& p : osimseed::splitSlashTerminated(input)) {
    try {
      std::unique_ptr<osim::Statement> st = session->prepare(p.text);
      for (const std::string& name : st->bindNames()) {
        auto it = binds.find(name);
        if (it != binds.end()) st->bind(name, it->second.empty() ? osim::Value::null() : osim::Value::text(it->second));
      }
      st->execute(false);
      if (st->type() == osim::StmtType::Select) {
        const auto& cols = st->columns();
        for (size_t i = 0; i < cols.size(); ++i) std::cout << (i ? "\t" : "") << cols[i].name;
        std::cout << '\n';
        std::vector<osim::Value> row;
        while (st->fetch(row)) {
          for (size_t i = 0; i < row.size(); ++i) {
            std::string t = row[i].kind == osim::Value::Kind::Date ? session->dateText(row[i].date) : "";
            std::cout << (i ? "\t" : "") << (t.empty() ? ocisim::valueText(row[i]) : t);
          }
          std::cout << '\n';
        }
      } else {
        std::cout << st->rowCount() << '\n';
      }
      if (int w = st->warningCode()) std::cerr << ocisim::oraMessage(w) << '\n';
    } catch (const osim::OraError& e) {
      int line = 1, column = 1;
      osimseed::lineAndColumn(p.text, e.parseOffset, line, column);
      std::cout.flush();
      std::cerr << e.what() << " (line " << p.line + line - 1 << ", column " << column << ")\n";
      failed = true;
    } catch (const std::exception& e) {
      std::cerr << e.what() << '\n';
      failed = true;
    }
  }
  try {
    session->end();
  } catch (const std::exception& e) {
    std::cerr << e.what() << '\n';
    failed = true;
  }
  return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return usage();
  if (args[0] == "help" || args[0] == "--help") return help();
  if (args[0] == "create") {
    if (args.size() < 2) return usage();
    bool oracle7 = false;
    for (size_t i = 2; i < args.size(); ++i) {
      if (args[i] == "--oracle7") oracle7 = true;
      else return usage();
    }
    return create(args[1], oracle7);
  }
  if (args[0] == "exec") {
    if (args.size() < 3) return usage();
    std::map<std::string, std::string> binds;
    for (size_t i = 3; i < args.size(); ++i) {
      if (args[i] != "--bind" || i + 1 >= args.size()) return usage();
      const std::string& b = args[++i];
      size_t eq = b.find('=');
      if (eq == std::string::npos || eq == 0) return usage();
      std::string name = upper(b.substr(0, eq));
      if (name[0] == ':') name.erase(0, 1);
      binds[name] = b.substr(eq + 1);
    }
    return exec(args[1], args[2], binds);
  }
  return usage();
}
