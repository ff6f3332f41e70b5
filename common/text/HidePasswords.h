// Statement texts with their passwords hidden, as a server's shared SQL area and a script's echo
// show them: the word (or quoted name) after IDENTIFIED BY, the old one after REPLACE, and the
// string after IDENTIFIED BY VALUES become "*". Strings, quoted names and comments are read as
// such, so "identified by" inside them hides nothing.
#pragma once

#include <algorithm>
#include <cctype>
#include <string>

namespace qmtext {

inline bool passwordWordChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#';
}

inline std::string hidePasswords(const std::string& text) {
  if (text.find_first_of("yY") == std::string::npos) return text;  // no "BY"
  std::string out;
  out.reserve(text.size());
  std::string prev1, prev2;  // the last two words, upper case
  bool hideNext = false, hideString = false;
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    const char c = text[i];
    if (c == '-' && i + 1 < n && text[i + 1] == '-') {
      size_t e = text.find('\n', i);
      if (e == std::string::npos) e = n;
      out.append(text, i, e - i);
      i = e;
      continue;
    }
    if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      size_t e = text.find("*/", i + 2);
      e = e == std::string::npos ? n : e + 2;
      out.append(text, i, e - i);
      i = e;
      continue;
    }
    if (c == '\'' || c == '"' || passwordWordChar(c)) {
      size_t e = i + 1;
      if (c == '\'' || c == '"') {
        for (;;) {
          while (e < n && text[e] != c) ++e;
          if (e + 1 < n && text[e + 1] == c) { e += 2; continue; }
          break;
        }
        e = std::min(n, e + 1);
      } else {
        while (e < n && passwordWordChar(text[e])) ++e;
      }
      std::string word = text.substr(i, e - i);
      std::string up = word;
      for (char& ch : up) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      const bool isString = c == '\'';
      if ((hideNext && (isString || up != "VALUES")) || (hideString && isString)) {
        out += '*';
        hideNext = hideString = false;
        prev2 = prev1;
        prev1 = "*";
        // REPLACE old_password follows the new one.
        i = e;
        continue;
      }
      hideString = hideNext && up == "VALUES";
      hideNext = false;
      out += word;
      prev2 = prev1;
      prev1 = isString ? std::string("'") : up;
      if ((prev2 == "IDENTIFIED" && prev1 == "BY") || (prev2 == "*" && prev1 == "REPLACE")) hideNext = true;
      i = e;
      continue;
    }
    out += c;
    ++i;
  }
  return out;
}


}  // namespace qmtext
