// Oracle's built-in functions as SQLite functions, and the value encoding of Catalog.h.
#pragma once

#include <string>

#include "sql/Catalog.h"
#include "sql/Number.h"

struct sqlite3;
struct sqlite3_stmt;

namespace osim::sql {

// Registers every function the translated SQL calls (osim_* helpers, DECODE, NVL, TO_CHAR, ...,
// the aggregates) on DB. HOST must outlive the connection; it may be null for a connection
// that never runs USER/SYSDATE/sequences (those then fail with ORA-00904).
void registerFunctions(sqlite3* db, FunctionHost* host);

// The error of a damaged database file (SQLite found it corrupt): an ORA- message
// naming the file, never SQLite's own words.
OraError damagedFileError(sqlite3* db);
bool isDamagedFileCode(int rc);

// An error from sqlite3_step/prepare on a translated statement as the OraError to report:
// errors our functions raise carry their ORA code; a damaged file is reported as above; anything
// else becomes ORA-00600-like text with code 600 and SQLite's message.
OraError sqliteError(sqlite3* db);

// Encoding of values (see Catalog.h).
double dateToJulian(const OraDate& d);
OraDate julianToDate(double julian);   // rounded to the second; outside 4712 BC..9999: 1841
// Binds VALUE to parameter INDEX of STMT: Date -> REAL julian day, '' -> NULL.
void bindValue(sqlite3_stmt* stmt, int index, const Value& value);
// Reads column COL of the current row as a value of Oracle type TYPE (DATE from REAL julian,
// NUMBER as Integer or Real, text as Text, RAW as Bytes).
Value columnValue(sqlite3_stmt* stmt, int col, OraType type);
// The same into OUT, reusing its text's storage: the fetch reads every cell this way.
void readColumn(sqlite3_stmt* stmt, int col, OraType type, Value& out);

// Formatting shared with the client-library surface (implicit conversions in defines).
// Oracle format model; month and day names in LANGUAGE (an NLS_DATE_LANGUAGE).
std::string formatDate(const OraDate& d, const std::string& format,
                       const std::string& language = "AMERICAN");
// Oracle format model; ORA-01861/01830/01843/01847 style errors as OraError.
OraDate parseDate(const std::string& text, const std::string& format,
                  const std::string& language = "AMERICAN");
// Oracle's text for a number without a format (0.5 -> ".5", 100, -1.25, 1E+21 ...).
std::string numberText(double v);
std::string numberText(int64_t v);
// TO_NUMBER of a string: ORA-01722 when it is not a number.
Value textToNumber(const std::string& text);
// A number as a Value: Integer when it fits, Real otherwise, with its exact digits in s when a
// double does not hold them. And back (ORA-01722 for text that is no number).
Value numberValue(const numbers::Decimal& d);
numbers::Decimal numberDecimal(const Value& v);
// Converts VALUE for storage in a column of that type: NUMBER(p,s) rounds to s and checks p
// (ORA-01438), VARCHAR2(n)/CHAR(n) check the length (ORA-01401) and CHAR pads, text to
// NUMBER/DATE converts (ORA-01722, date format errors).
Value coerceToColumn(const Value& value, const CatalogColumn& column,
                     const std::string& dateFormat = "DD-MON-YY",
                     const std::string& dateLanguage = "AMERICAN");

}  // namespace osim::sql
