// Conversions between the engine's values and the external data types a client binds and
// defines (null-terminated strings, fixed and varying characters, integers, floats, the 7-byte
// DATE, the NUMBER formats, raw bytes).
#pragma once

#include <string>

#include "engine/Engine.h"
#include "oci/oci.h"

namespace ocisim {

// Oracle's default text form of a number: no exponent up to 40 characters, no leading zero
// before the decimal point (".5"), no trailing zeros.
std::string numberText(const osim::Value& v);
std::string formatDouble(double d);
// Default date text (NLS_DATE_FORMAT DD-MON-YY).
std::string dateText(const osim::OraDate& d);
// Text of any value as a character define or the tool prints it.
std::string valueText(const osim::Value& v);

// Oracle's internal NUMBER format (exponent byte + base-100 digits), as SQLT_NUM carries it.
std::string encodeNumber(const std::string& decimal);
std::string decodeNumber(const std::string& bytes);

void encodeDate(const osim::OraDate& d, unsigned char out[7]);
osim::OraDate decodeDate(const unsigned char in[7]);  // OraError 1858/1843/1847 on bad bytes

// Where one row's value goes: the user's buffer with its capacity and optional indicator,
// length and column return code.
struct Slot {
  void* buf = nullptr;
  sb4 size = 0;
  ub2 dty = SQLT_STR;
  sb2* ind = nullptr;
  ub2* len = nullptr;
  ub2* rcode = nullptr;
};

// Writes V into SLOT. Returns 0, 1405 (NULL; indicator set to -1 when there is one) or 1406
// (truncated; indicator set to the original length). Conversion errors throw osim::OraError.
int putValue(const osim::Value& v, const Slot& slot);
// The same for a cell in the statement's own storage, without a value of its own where the
// buffer's type takes the cell as it is.
int putCell(const osim::CellView& c, const Slot& slot);
osim::Value cellValue(const osim::CellView& c);

// Reads the value a client bound (IN part of a bind). LEN is the bind's alenp element, or null.
osim::Value getValue(ub2 dty, const void* buf, sb4 size, const sb2* ind, const ub2* len);

// OCI_ATTR_STMT_TYPE of a statement text, from its first keyword (comments, blanks and opening
// parentheses skipped): 1 SELECT/WITH ... 9 DECLARE, 0 for anything else.
ub2 statementType(const std::string& text);

// Message text of an error the client-library layer raises itself ("ORA-01406: ...").
std::string oraMessage(int code, const std::string& arg = std::string());

}  // namespace ocisim
