// National language pieces of the server: the date languages it knows, numbers spelled in
// words, and the characters of the database's single-byte character set (WE8ISO8859P1).
//
// Text reaches the server as UTF-8 and is kept so; every character a client can store is one
// byte of the database character set, so lengths and positions count UTF-8 characters, and the
// database bytes of a text are its characters' Latin-1 codes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace osim::sql {

// Month and day names of one NLS_DATE_LANGUAGE, upper case, in UTF-8.
struct DateLanguage {
  const char* name;
  const char* months[12];
  const char* monthAbbr[12];
  const char* days[7];      // Sunday first
  const char* dayAbbr[7];
};

// The language of NAME (case-insensitive; AMERICAN, ENGLISH, GERMAN, FRENCH, SPANISH, ITALIAN),
// or null when the server does not know it.
const DateLanguage* findDateLanguage(const std::string& name);
const DateLanguage& americanLanguage();

// N in English words, upper case: 21 -> "TWENTY-ONE", 1999 -> "ONE THOUSAND NINE HUNDRED
// NINETY-NINE". ORDINAL: "TWENTY-FIRST".
std::string spellNumber(int64_t n, bool ordinal = false);
// The year as Oracle's YEAR element says it: 1999 -> "NINETEEN NINETY-NINE".
std::string spellYear(int year);
// "ST", "ND", "RD" or "TH" for N.
const char* ordinalSuffix(int64_t n);

// Case of a text of the database character set: MODE 0 upper, 1 each word capitalised (after
// any character that is not a letter or digit, as INITCAP), 2 lower.
std::string nlsCase(const std::string& utf8, int mode);

// Characters of a UTF-8 text (bytes of the database character set).
int64_t charLength(const std::string& utf8);
// Byte offset in UTF8 of character number CHARS (0-based); the size when past the end.
size_t charOffset(const std::string& utf8, int64_t chars);
// The text's bytes in the database character set (a character outside it becomes '?', 63).
std::vector<int> databaseBytes(const std::string& utf8);

// The value of NAME in a function's NLS argument such as "NLS_DATE_LANGUAGE = German" or
// "NLS_NUMERIC_CHARACTERS = ',.'"; empty when the argument does not set it. An argument that
// is no such setting: OraError 12702.
std::string nlsArgument(const std::string& arg, const std::string& name);

// Whether V may be NLS_NUMERIC_CHARACTERS: two different characters, neither a digit, a sign,
// '<' or '>'.
bool validNumericCharacters(const std::string& v);

}  // namespace osim::sql
