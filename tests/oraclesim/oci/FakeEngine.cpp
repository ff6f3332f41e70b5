#include "FakeEngine.h"

#include <algorithm>
#include <cctype>

namespace fake {

Engine& engine() {
  static Engine e;
  return e;
}

void Engine::reset() {
  std::lock_guard<std::mutex> g(lock);
  plan = Plan();
  users.clear();
  users["SCOTT"] = {"TIGER", User::Open};
  users["OLD"] = {"OLDPW", User::Expired};
  users["SOON"] = {"SOONPW", User::Grace};
  opened.clear();
  lastBinds.clear();
  commits = rollbacks = ends = executes = prepares = 0;
  executing = false;
}

namespace {

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

class Stmt : public osim::Statement {
public:
  Stmt(Plan p, bool* broken) : plan_(std::move(p)), broken_(broken) {}
  osim::StmtType type() const override { return plan_.type; }
  std::vector<std::string> bindNames() const override { return plan_.bindNames; }
  void bind(const std::string& name, const osim::Value& v) override {
    if (std::find(plan_.bindNames.begin(), plan_.bindNames.end(), name) == plan_.bindNames.end())
      throw osim::OraError(1036, "ORA-01036: illegal variable name/number");
    binds_[name] = v;
  }
  void execute(bool describeOnly) override {
    Engine& e = engine();
    std::unique_lock<std::mutex> g(e.lock);
    ++e.executes;
    e.lastBinds = binds_;
    if (plan_.blockUntilBroken) {
      e.executing = true;
      e.brokenCv.notify_all();
      e.brokenCv.wait(g, [&] { return *broken_; });
      e.executing = false;
      *broken_ = false;
      throw osim::OraError(1013, "ORA-01013: user requested cancel of current operation");
    }
    for (const auto& name : plan_.bindNames)
      if (!binds_.count(name)) throw osim::OraError(1008, "ORA-01008: not all variables bound");
    pos_ = 0;
    if (describeOnly) pos_ = plan_.rows.size();
    for (const auto& o : plan_.outputs) binds_[o.first] = o.second;
  }
  const std::vector<osim::ColumnDesc>& columns() const override { return plan_.columns; }
  bool fetch(std::vector<osim::Value>& row) override {
    if (pos_ >= plan_.rows.size()) return false;
    row = plan_.rows[pos_++];
    return true;
  }
  uint64_t rowCount() const override { return plan_.type == osim::StmtType::Select ? pos_ : plan_.rowCount; }
  int sqlFunctionCode() const override { return plan_.sqlFunctionCode; }
  osim::Value boundValue(const std::string& name) const override {
    auto it = binds_.find(name);
    return it == binds_.end() ? osim::Value::null() : it->second;
  }
  int warningCode() const override { return plan_.warning; }

private:
  Plan plan_;
  bool* broken_;
  std::map<std::string, osim::Value> binds_;
  size_t pos_ = 0;
};

class Session : public osim::Session {
public:
  Session(std::string user, std::string warning) : user_(std::move(user)), warning_(std::move(warning)) {}
  int sid() const override { return 7; }
  int serial() const override { return 11; }
  std::string user() const override { return user_; }
  std::unique_ptr<osim::Statement> prepare(const std::string&) override {
    Engine& e = engine();
    std::lock_guard<std::mutex> g(e.lock);
    ++e.prepares;
    if (e.plan.parseErrorCode)
      throw osim::OraError(e.plan.parseErrorCode, "ORA-00942: table or view does not exist", e.plan.parseOffset);
    return std::make_unique<Stmt>(e.plan, &broken_);
  }
  void commit() override { std::lock_guard<std::mutex> g(engine().lock); ++engine().commits; }
  void rollback() override { std::lock_guard<std::mutex> g(engine().lock); ++engine().rollbacks; }
  void breakCall() override {
    std::lock_guard<std::mutex> g(engine().lock);
    if (engine().executing) broken_ = true;
    engine().brokenCv.notify_all();
  }
  void changePassword(const std::string& oldPw, const std::string& newPw) override {
    engine().users[upper(user_)].password = newPw;
    (void)oldPw;
  }
  void end() override { std::lock_guard<std::mutex> g(engine().lock); ++engine().ends; }
  std::string logonWarning() const override { return warning_; }

private:
  std::string user_, warning_;
  bool broken_ = false;
};

class Database : public osim::Database {
public:
  std::string versionBanner() const override { return engine().banner; }
  std::unique_ptr<osim::Session> logon(const osim::LogonInfo& info) override {
    Engine& e = engine();
    auto it = e.users.find(upper(info.user));
    if (it == e.users.end() || upper(it->second.password) != upper(info.password))
      throw osim::OraError(1017, "ORA-01017: invalid username/password; logon denied");
    if (it->second.status == User::Expired) throw osim::OraError(28001, "ORA-28001: the password has expired");
    std::string warning;
    if (it->second.status == User::Grace) warning = "ORA-28002: the password will expire within 7 days";
    return std::make_unique<Session>(upper(info.user), warning);
  }
  void changePassword(const std::string& user, const std::string& oldPw, const std::string& newPw) override {
    Engine& e = engine();
    auto it = e.users.find(upper(user));
    if (it == e.users.end() || upper(it->second.password) != upper(oldPw))
      throw osim::OraError(1017, "ORA-01017: invalid username/password; logon denied");
    it->second = {newPw, User::Open};
  }
};

}  // namespace

}  // namespace fake

namespace osim {

std::shared_ptr<Database> openFile(const std::string& path) {
  fake::engine().opened.push_back(path);
  return std::make_shared<fake::Database>();
}
std::shared_ptr<Database> openByAlias(const std::string& alias) { return openFile(alias); }
void createDatabase(const std::string&, const CreateOptions&) {}
bool setFault(const std::string&) { return true; }
void setServiceResolver(std::function<std::string(const std::string&)>) {}

}  // namespace osim
