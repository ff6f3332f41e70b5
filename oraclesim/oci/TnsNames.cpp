#include "oci/TnsNames.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/Engine.h"
#include "oci/Convert.h"

namespace ocisim {

namespace {

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string stripWorld(const std::string& name) {
  std::string u = upper(name);
  if (u.size() > 6 && u.compare(u.size() - 6, 6, ".WORLD") == 0) u.resize(u.size() - 6);
  return u;
}

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return std::string();
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

std::string folderOf(const std::string& file) {
  size_t slash = file.rfind('/');
  return slash == std::string::npos ? std::string(".") : file.substr(0, slash);
}

std::string relativeTo(const std::string& folder, const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  return folder + "/" + path;
}

// Text of the file without comments (a '#' up to the end of its line).
bool readClean(const std::string& file, std::string& out) {
  std::ifstream in(file);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    out += line;
    out += '\n';
  }
  return true;
}

// Value of "(KEY = value)" anywhere inside DESC, or empty.
std::string findKey(const std::string& desc, const std::string& key) {
  std::string u = upper(desc);
  size_t pos = 0;
  while ((pos = u.find('(', pos)) != std::string::npos) {
    size_t k = pos + 1;
    while (k < u.size() && std::isspace(static_cast<unsigned char>(u[k]))) ++k;
    if (u.compare(k, key.size(), key) == 0) {
      size_t e = k + key.size();
      while (e < u.size() && std::isspace(static_cast<unsigned char>(u[e]))) ++e;
      if (e < u.size() && u[e] == '=') {
        size_t close = desc.find(')', e);
        if (close == std::string::npos) return std::string();
        return trim(desc.substr(e + 1, close - e - 1));
      }
    }
    ++pos;
  }
  return std::string();
}

enum class Found { No, Yes, NoFile };

Found search(const std::string& file, const std::string& wanted, std::string& path, int depth) {
  if (depth > 8) return Found::No;
  std::string text;
  if (!readClean(file, text)) return Found::No;
  const std::string folder = folderOf(file);
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    // One top-level "names = value" item.
    while (i < n && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i >= n) break;
    size_t eq = text.find('=', i);
    if (eq == std::string::npos) break;
    std::string names = text.substr(i, eq - i);
    size_t v = eq + 1;
    while (v < n && std::isspace(static_cast<unsigned char>(text[v]))) ++v;
    std::string value;
    if (v < n && text[v] == '(') {
      int level = 0;
      size_t e = v;
      for (; e < n; ++e) {
        if (text[e] == '(') ++level;
        else if (text[e] == ')' && --level == 0) { ++e; break; }
      }
      value = text.substr(v, e - v);
      i = e;
    } else {
      size_t e = text.find('\n', v);
      if (e == std::string::npos) e = n;
      value = trim(text.substr(v, e - v));
      i = e;
    }
    std::stringstream list(names);
    std::string name;
    while (std::getline(list, name, ',')) {
      name = trim(name);
      if (name.empty()) continue;
      if (upper(name) == "IFILE") {
        Found f = search(relativeTo(folder, value), wanted, path, depth + 1);
        if (f != Found::No) return f;
        continue;
      }
      if (stripWorld(name) != wanted) continue;
      std::string dbfile = findKey(value, "FILE");
      if (dbfile.empty()) return Found::NoFile;
      path = relativeTo(folder, dbfile);
      return Found::Yes;
    }
  }
  return Found::No;
}

}  // namespace

std::string resolveAliasIn(const std::string& tnsFile, const std::string& alias) {
  std::string path;
  switch (search(tnsFile, stripWorld(trim(alias)), path, 0)) {
    case Found::Yes: return path;
    case Found::NoFile: throw osim::OraError(12541, oraMessage(12541));
    case Found::No: break;
  }
  throw osim::OraError(12154, oraMessage(12154));
}

std::string resolveAlias(const std::string& alias) {
  if (trim(alias).empty()) {
    const char* db = std::getenv("ORACLESIM_DB");
    if (!db || !*db) throw osim::OraError(12154, oraMessage(12154));
    return db;
  }
  std::string dir;
  if (const char* t = std::getenv("TNS_ADMIN"); t && *t) dir = t;
  else if (const char* h = std::getenv("ORACLE_HOME"); h && *h) dir = std::string(h) + "/network/admin";
  else throw osim::OraError(12154, oraMessage(12154));
  return resolveAliasIn(dir + "/tnsnames.ora", alias);
}

}  // namespace ocisim
