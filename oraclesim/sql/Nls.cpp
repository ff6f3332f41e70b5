#include "sql/Nls.h"

#include <cctype>
#include <cstring>

#include "sql/Parser.h"

namespace osim::sql {

namespace {

const DateLanguage kLanguages[] = {
    {"AMERICAN",
     {"JANUARY", "FEBRUARY", "MARCH", "APRIL", "MAY", "JUNE", "JULY", "AUGUST", "SEPTEMBER",
      "OCTOBER", "NOVEMBER", "DECEMBER"},
     {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"},
     {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"},
     {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"}},
    {"GERMAN",
     {"JANUAR", "FEBRUAR", "M\u00c4RZ", "APRIL", "MAI", "JUNI", "JULI", "AUGUST", "SEPTEMBER",
      "OKTOBER", "NOVEMBER", "DEZEMBER"},
     {"JAN", "FEB", "M\u00c4R", "APR", "MAI", "JUN", "JUL", "AUG", "SEP", "OKT", "NOV", "DEZ"},
     {"SONNTAG", "MONTAG", "DIENSTAG", "MITTWOCH", "DONNERSTAG", "FREITAG", "SAMSTAG"},
     {"SO", "MO", "DI", "MI", "DO", "FR", "SA"}},
    {"FRENCH",
     {"JANVIER", "F\u00c9VRIER", "MARS", "AVRIL", "MAI", "JUIN", "JUILLET", "AO\u00dbT",
      "SEPTEMBRE", "OCTOBRE", "NOVEMBRE", "D\u00c9CEMBRE"},
     {"JANV.", "F\u00c9VR.", "MARS", "AVR.", "MAI", "JUIN", "JUIL.", "AO\u00dbT", "SEPT.", "OCT.",
      "NOV.", "D\u00c9C."},
     {"DIMANCHE", "LUNDI", "MARDI", "MERCREDI", "JEUDI", "VENDREDI", "SAMEDI"},
     {"DIM.", "LUN.", "MAR.", "MER.", "JEU.", "VEN.", "SAM."}},
    {"SPANISH",
     {"ENERO", "FEBRERO", "MARZO", "ABRIL", "MAYO", "JUNIO", "JULIO", "AGOSTO", "SEPTIEMBRE",
      "OCTUBRE", "NOVIEMBRE", "DICIEMBRE"},
     {"ENE", "FEB", "MAR", "ABR", "MAY", "JUN", "JUL", "AGO", "SEP", "OCT", "NOV", "DIC"},
     {"DOMINGO", "LUNES", "MARTES", "MI\u00c9RCOLES", "JUEVES", "VIERNES", "S\u00c1BADO"},
     {"DOM", "LUN", "MAR", "MI\u00c9", "JUE", "VIE", "S\u00c1B"}},
    {"ITALIAN",
     {"GENNAIO", "FEBBRAIO", "MARZO", "APRILE", "MAGGIO", "GIUGNO", "LUGLIO", "AGOSTO",
      "SETTEMBRE", "OTTOBRE", "NOVEMBRE", "DICEMBRE"},
     {"GEN", "FEB", "MAR", "APR", "MAG", "GIU", "LUG", "AGO", "SET", "OTT", "NOV", "DIC"},
     {"DOMENICA", "LUNED\u00cc", "MARTED\u00cc", "MERCOLED\u00cc", "GIOVED\u00cc", "VENERD\u00cc",
      "SABATO"},
     {"DOM", "LUN", "MAR", "MER", "GIO", "VEN", "SAB"}},
};

const char* kOnes[] = {"ZERO", "ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX", "SEVEN", "EIGHT",
                       "NINE", "TEN", "ELEVEN", "TWELVE", "THIRTEEN", "FOURTEEN", "FIFTEEN",
                       "SIXTEEN", "SEVENTEEN", "EIGHTEEN", "NINETEEN"};
const char* kTens[] = {"", "", "TWENTY", "THIRTY", "FORTY", "FIFTY", "SIXTY", "SEVENTY",
                       "EIGHTY", "NINETY"};

std::string below1000(int n) {
  std::string s;
  if (n >= 100) {
    s = std::string(kOnes[n / 100]) + " HUNDRED";
    n %= 100;
    if (n == 0) return s;
    s += " ";
  }
  if (n < 20) return s + kOnes[n];
  s += kTens[n / 10];
  if (n % 10) s += std::string("-") + kOnes[n % 10];
  return s;
}

std::string ordinalWord(const std::string& w) {
  static const struct { const char* word; const char* ord; } kIrregular[] = {
      {"ONE", "FIRST"}, {"TWO", "SECOND"}, {"THREE", "THIRD"}, {"FIVE", "FIFTH"},
      {"EIGHT", "EIGHTH"}, {"NINE", "NINTH"}, {"TWELVE", "TWELFTH"}};
  for (auto& i : kIrregular)
    if (w == i.word) return i.ord;
  if (!w.empty() && w.back() == 'Y') return w.substr(0, w.size() - 1) + "IETH";
  return w + "TH";
}

bool isUtf8Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

const DateLanguage& americanLanguage() { return kLanguages[0]; }

const DateLanguage* findDateLanguage(const std::string& nameIn) {
  std::string name;
  for (char c : nameIn)
    if (!std::isspace(static_cast<unsigned char>(c)))
      name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (name == "ENGLISH") return &kLanguages[0];
  for (const DateLanguage& l : kLanguages)
    if (name == l.name) return &l;
  return nullptr;
}

std::string spellNumber(int64_t n, bool ordinal) {
  std::string s;
  if (n < 0) {
    s = "MINUS ";
    n = -n;
  }
  if (n == 0) {
    s += kOnes[0];
  } else {
    static const struct { int64_t unit; const char* name; } kScales[] = {
        {1000000000000LL, "TRILLION"}, {1000000000LL, "BILLION"}, {1000000, "MILLION"},
        {1000, "THOUSAND"}};
    std::string words;
    for (auto& sc : kScales) {
      if (n >= sc.unit) {
        words += (words.empty() ? "" : " ") + spellNumber(n / sc.unit) + " " + sc.name;
        n %= sc.unit;
      }
    }
    if (n) words += (words.empty() ? "" : " ") + below1000(static_cast<int>(n));
    s += words;
  }
  if (!ordinal) return s;
  size_t cut = s.find_last_of(" -");
  size_t at = cut == std::string::npos ? 0 : cut + 1;
  return s.substr(0, at) + ordinalWord(s.substr(at));
}

std::string spellYear(int year) {
  int y = year < 0 ? -year : year;
  int century = y / 100, rest = y % 100;
  if (century == 0) return spellNumber(rest);
  if (rest == 0) return century % 10 == 0 ? spellNumber(y) : spellNumber(century) + " HUNDRED";
  if (century % 10 == 0 && rest < 10) return spellNumber(y);  // TWO THOUSAND FIVE
  return spellNumber(century) + " " + spellNumber(rest);
}

const char* ordinalSuffix(int64_t n) {
  int64_t a = n < 0 ? -n : n;
  if (a % 100 >= 11 && a % 100 <= 13) return "TH";
  switch (a % 10) {
    case 1: return "ST";
    case 2: return "ND";
    case 3: return "RD";
    default: return "TH";
  }
}

std::string nlsCase(const std::string& s, int mode) {
  std::string out = s;
  bool wordStart = true;
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    bool up = mode == 0 || (mode == 1 && wordStart);
    if (c == 0xC3 && i + 1 < out.size()) {
      // Latin-1 letters U+00C0..U+00FE: upper and lower differ by 0x20 in the second byte
      unsigned char& n = reinterpret_cast<unsigned char&>(out[i + 1]);
      bool letter = n != 0x97 && n != 0xB7 && n >= 0x80 && n <= 0xBE && n != 0x9F;
      if (letter) {
        if (up && n >= 0xA0) n = static_cast<unsigned char>(n - 0x20);
        else if (!up && n < 0xA0) n = static_cast<unsigned char>(n + 0x20);
      }
      wordStart = !letter;
      ++i;
      continue;
    }
    if (c >= 0x80) {
      wordStart = false;
      continue;
    }
    if (std::isalnum(c)) {
      out[i] = static_cast<char>(up ? std::toupper(c) : std::tolower(c));
      wordStart = false;
    } else {
      wordStart = true;
    }
  }
  return out;
}

int64_t charLength(const std::string& s) {
  int64_t n = 0;
  for (unsigned char c : s)
    if (!isUtf8Continuation(c)) ++n;
  return n;
}

size_t charOffset(const std::string& s, int64_t chars) {
  size_t i = 0;
  while (i < s.size() && chars > 0) {
    ++i;
    while (i < s.size() && isUtf8Continuation(static_cast<unsigned char>(s[i]))) ++i;
    --chars;
  }
  return i;
}

std::vector<int> databaseBytes(const std::string& s) {
  std::vector<int> out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out.push_back(c);
      ++i;
      continue;
    }
    size_t n = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
    if (n == 2 && i + 1 < s.size() && isUtf8Continuation(static_cast<unsigned char>(s[i + 1]))) {
      int cp = ((c & 0x1F) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3F);
      out.push_back(cp <= 0xFF ? cp : 63);
    } else {
      out.push_back(n == 1 ? c : 63);  // a stray byte stands for itself
    }
    ++i;
    while (n > 1 && i < s.size() && isUtf8Continuation(static_cast<unsigned char>(s[i]))) {
      ++i;
      --n;
    }
  }
  return out;
}

std::string nlsArgument(const std::string& arg, const std::string& name) {
  // NAME = value, one or more, where value may be quoted ('...' with '' for a quote) or a word
  size_t i = 0;
  auto blanks = [&] {
    while (i < arg.size() && std::isspace(static_cast<unsigned char>(arg[i]))) ++i;
  };
  auto bad = [] { throw OraError(12702, oraMessage(12702)); };
  std::string found;
  blanks();
  if (i == arg.size()) bad();
  while (i < arg.size()) {
    size_t s = i;
    while (i < arg.size() && (std::isalnum(static_cast<unsigned char>(arg[i])) || arg[i] == '_')) ++i;
    std::string key;
    for (size_t k = s; k < i; ++k) key += static_cast<char>(std::toupper(static_cast<unsigned char>(arg[k])));
    blanks();
    if (key.compare(0, 4, "NLS_") != 0 || i >= arg.size() || arg[i] != '=') bad();
    ++i;
    blanks();
    std::string value;
    if (i < arg.size() && arg[i] == '\'') {
      ++i;
      for (;; ++i) {
        if (i >= arg.size()) bad();
        if (arg[i] == '\'') {
          if (i + 1 < arg.size() && arg[i + 1] == '\'') {
            value += '\'';
            ++i;
            continue;
          }
          ++i;
          break;
        }
        value += arg[i];
      }
    } else {
      while (i < arg.size() && !std::isspace(static_cast<unsigned char>(arg[i]))) value += arg[i++];
    }
    if (value.empty()) bad();
    if (key == name) found = value;
    blanks();
  }
  return found;
}

bool validNumericCharacters(const std::string& v) {
  if (v.size() != 2 || v[0] == v[1]) return false;
  for (char c : v)
    if (std::isdigit(static_cast<unsigned char>(c)) || std::strchr("+-<>", c) ||
        static_cast<unsigned char>(c) >= 0x80 || std::isspace(static_cast<unsigned char>(c)))
      return false;
  return true;
}

}  // namespace osim::sql
