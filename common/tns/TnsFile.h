// Reading tnsnames.ora files, shared by the client's alias list and the simulated server's name
// resolution. A file holds top-level entries "name[, name...] = value", where the value is a
// balanced parenthesised description or (for IFILE) the rest of the line; '#' starts a comment
// wherever it stands on a line (outside quotes). "IFILE = path" (path optionally in quotes,
// relative to the including file's folder) includes another file in place. Every file is read
// once, by its canonical path, so files that include each other (or themselves) end at once;
// only regular files are opened, and at most kMaxTnsFileBytes of each is read.
#pragma once

#include <sys/stat.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace qmtns {

constexpr size_t kMaxTnsFileBytes = 4u << 20;
constexpr int kMaxTnsDepth = 32;

struct Entry {
  std::vector<std::string> names;  // as written, trimmed
  std::string value;               // the description, or the IFILE path (quotes removed)
  bool ifile = false;
  std::string folder;              // folder of the file that holds the entry ("." if none)
  std::string file;                // the file that holds it (empty for text parsed alone)
  int line = 0;                    // line of its first name, from 1
};

// A fault found while reading: the file, its line (from 1; 0 when it concerns the whole file)
// and what is wrong there.
struct Issue {
  std::string file;
  int line = 0;
  std::string message;
};

inline std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n\f\v");
  if (b == std::string::npos) return std::string();
  return s.substr(b, s.find_last_not_of(" \t\r\n\f\v") - b + 1);
}

inline std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The name an alias is known by: upper case, without a trailing ".WORLD" domain.
inline std::string aliasKey(const std::string& name) {
  std::string u = upper(trim(name));
  if (u.size() > 6 && u.compare(u.size() - 6, 6, ".WORLD") == 0) u.resize(u.size() - 6);
  return u;
}

// The text without its comments; quoted text keeps a '#'.
inline std::string withoutComments(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  char quote = 0;
  bool comment = false;
  for (char c : text) {
    if (c == '\n') {
      comment = false;
      quote = 0;  // a quote never runs past its line
      out += c;
      continue;
    }
    if (comment) continue;
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '#') {
      comment = true;
      continue;
    }
    out += c;
  }
  return out;
}

inline std::string unquote(std::string v) {
  v = trim(v);
  if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) v = v.substr(1, v.size() - 2);
  return v;
}

// The entries of one file's text, in order. With ISSUES, every piece of text that is skipped
// is reported there by line, under the name FILE.
inline std::vector<Entry> parseText(const std::string& raw, const std::string& folder = ".",
                                    std::vector<Issue>* issues = nullptr,
                                    const std::string& file = std::string()) {
  const std::string text = withoutComments(raw);
  std::vector<Entry> out;
  const size_t n = text.size();
  // Line of an offset; offsets only grow, so the count goes on from the last one.
  size_t countedTo = 0;
  int countedLine = 1;
  auto lineAt = [&](size_t pos) {
    if (pos < countedTo) {
      countedTo = 0;
      countedLine = 1;
    }
    for (; countedTo < pos && countedTo < n; ++countedTo)
      if (text[countedTo] == '\n') ++countedLine;
    return countedLine;
  };
  auto report = [&](size_t pos, const std::string& message) {
    if (issues) issues->push_back({file, lineAt(pos), message});
  };
  auto snippet = [&](size_t from) {
    size_t to = from;
    while (to < n && text[to] != '\n' && to - from < 40) ++to;
    return trim(text.substr(from, to - from));
  };
  size_t i = 0;
  while (i < n) {
    while (i < n && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i >= n) break;
    // A stray closing parenthesis or text without '=' on its line: skip the line.
    size_t eq = i;
    while (eq < n && text[eq] != '=' && text[eq] != '\n' && text[eq] != '(' && text[eq] != ')') ++eq;
    if (eq >= n || text[eq] != '=') {
      if (eq < n && text[eq] == '(') {
        // A description without a name: skip it whole.
        report(i, "a description without a name (\"NAME =\" missing before \"(\")");
        int level = 0;
        for (; eq < n; ++eq) {
          if (text[eq] == '(') ++level;
          else if (text[eq] == ')' && --level == 0) break;
        }
      } else {
        if (eq < n && text[eq] == ')') report(eq, "\")\" without a matching \"(\"");
        else report(i, "\"" + snippet(i) + "\" is not an entry (no \"=\")");
        while (eq < n && text[eq] != '\n') ++eq;
      }
      i = eq + 1;
      continue;
    }
    Entry e;
    e.folder = folder;
    e.file = file;
    e.line = lineAt(i);
    std::string names = text.substr(i, eq - i);
    size_t from = 0;
    while (from <= names.size()) {
      size_t comma = names.find(',', from);
      if (comma == std::string::npos) comma = names.size();
      std::string one = trim(names.substr(from, comma - from));
      if (!one.empty()) e.names.push_back(one);
      from = comma + 1;
    }
    const bool ifile = e.names.size() == 1 && upper(e.names[0]) == "IFILE";
    // A description may start on a later line; an IFILE's path too. Any other value ends with
    // its line, so an entry left without one does not swallow the next.
    size_t v = eq + 1;
    while (v < n && (text[v] == ' ' || text[v] == '\t' || text[v] == '\r')) ++v;
    if (v < n && text[v] == '\n') {
      size_t w = v;
      while (w < n && std::isspace(static_cast<unsigned char>(text[w]))) ++w;
      if (ifile || (w < n && text[w] == '(')) v = w;
    }
    size_t end = v;
    if (v < n && text[v] == '(') {
      int level = 0;
      for (; end < n; ++end) {
        if (text[end] == '(') ++level;
        else if (text[end] == ')' && --level == 0) {
          ++end;
          break;
        }
      }
      if (level > 0) report(v, "\"(\" is never closed; the entry runs to the end of the file");
      e.value = text.substr(v, end - v);
    } else {
      end = text.find('\n', v);
      if (end == std::string::npos) end = n;
      e.value = unquote(text.substr(v, end - v));
      if (e.value.empty() && !e.names.empty()) report(i, e.names[0] + " has no value");
    }
    i = end;
    e.ifile = ifile;
    if (!e.names.empty()) out.push_back(std::move(e));
  }
  return out;
}

inline std::string folderOf(const std::string& file) {
  size_t slash = file.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : file.substr(0, slash);
}

inline std::string relativeTo(const std::string& folder, const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  return folder == "/" ? "/" + path : folder + "/" + path;
}

// Value of "(KEY = value)" anywhere inside the description DESC (KEY in upper case), or empty.
inline std::string findKey(const std::string& desc, const std::string& key) {
  const std::string u = upper(desc);
  size_t pos = 0;
  while ((pos = u.find('(', pos)) != std::string::npos) {
    size_t k = pos + 1;
    while (k < u.size() && std::isspace(static_cast<unsigned char>(u[k]))) ++k;
    if (u.compare(k, key.size(), key) == 0) {
      size_t e = k + key.size();
      while (e < u.size() && std::isspace(static_cast<unsigned char>(u[e]))) ++e;
      if (e < u.size() && u[e] == '=') {
        const size_t close = desc.find_first_of("()", e);
        if (close == std::string::npos || desc[close] == '(') return std::string();
        return unquote(desc.substr(e + 1, close - e - 1));
      }
    }
    ++pos;
  }
  return std::string();
}

// One file as it was reached: the first one, or through an IFILE at LINE of INCLUDEDFROM.
struct FileRead {
  std::string file;
  std::string includedFrom;
  int line = 0;
  int depth = 0;
  bool read = false;  // false: missing, unreadable, a loop or too deep
  std::string why;    // why it was not read, when it exists
};

struct Files {
  std::vector<Entry> entries;         // every file's entries, includes in place (IFILEs dropped)
  std::vector<std::string> problems;  // includes not followed: loops, unreadable files
  std::vector<FileRead> chain;        // every file reached, in reading order
  std::vector<Issue> issues;          // parse faults and includes not followed, by file and line
};

namespace detail {

inline bool readRegular(const std::string& file, std::string& text) {
  struct stat st{};
  if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  text.resize(static_cast<size_t>(st.st_size) < kMaxTnsFileBytes ? static_cast<size_t>(st.st_size) : kMaxTnsFileBytes);
  in.read(&text[0], static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  return true;
}

inline void read(const std::string& file, Files& out, std::set<std::string>& seen, int depth, bool top,
                 const std::string& from = std::string(), int fromLine = 0) {
  // A fault of an include belongs to the IFILE line that names it.
  out.chain.push_back({file.substr(0, file.find('\0')), from, fromLine, depth, false, std::string()});
  const size_t at = out.chain.size() - 1;
  auto fault = [&](const std::string& problem) {
    out.problems.push_back(problem);
    out.issues.push_back({top ? file : from, top ? 0 : fromLine, problem});
    out.chain[at].why = problem;
  };
  if (file.find('\0') != std::string::npos) {
    fault("IFILE names no file: " + file.substr(0, file.find('\0')));
    return;
  }
  char resolved[PATH_MAX];
  const std::string canonical = ::realpath(file.c_str(), resolved) ? std::string(resolved) : std::string();
  if (canonical.empty()) {
    if (!top) fault("cannot read " + file);
    return;
  }
  if (!seen.insert(canonical).second) {
    fault(file + " is included again (IFILE loop); not read twice");
    return;
  }
  if (depth > kMaxTnsDepth) {
    fault(file + " is included too deeply; not read");
    return;
  }
  std::string text;
  if (!readRegular(canonical, text)) {
    fault(file + " is not a regular file; not read");
    return;
  }
  out.chain[at].read = true;
  for (Entry& e : parseText(text, folderOf(file), &out.issues, file)) {
    if (e.ifile) {
      if (!e.value.empty())
        read(relativeTo(e.folder, e.value), out, seen, depth + 1, false, file, e.line);
      continue;
    }
    out.entries.push_back(std::move(e));
  }
}

}  // namespace detail

// FILE and everything it includes.
inline Files readFiles(const std::string& file) {
  Files out;
  std::set<std::string> seen;
  detail::read(file, out, seen, 0, true);
  return out;
}

enum class Lookup { NotFound, Found, NoFile };

// The database FILE of ALIAS (NAME and NAME.WORLD match each other, case-insensitively): the
// first entry of that name in FILES; a relative FILE is taken from its entry's folder.
inline Lookup findFileKey(const Files& files, const std::string& alias, std::string& path) {
  const std::string wanted = aliasKey(alias);
  for (const Entry& e : files.entries)
    for (const std::string& name : e.names) {
      if (aliasKey(name) != wanted) continue;
      const std::string file = findKey(e.value, "FILE");
      if (file.empty()) return Lookup::NoFile;
      path = relativeTo(e.folder, file);
      return Lookup::Found;
    }
  return Lookup::NotFound;
}

}  // namespace qmtns
