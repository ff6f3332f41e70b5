// Oracle's messages for the codes this server raises: the project's error table plus Oracle's
// texts for the name, type and conversion errors of the translator and functions.
#include <cstdio>
#include <map>

#include "sql/Parser.h"

namespace osim::sql {

namespace {

// Lookup tables of the server are never destroyed: the job queue's threads may still use them
// while the process exits.
const std::map<int, const char*>& table() {
  static const std::map<int, const char*>& t = *new std::map<int, const char*>{
      {1, "unique constraint (%s.%s) violated"},
      {28, "your session has been killed"},
      {51, "timeout occurred while waiting for a resource"},
      {54, "resource busy and acquire with NOWAIT specified"},
      {61, "another instance has a different DML_LOCKS setting"},
      {600, "internal error code, arguments: [%s]"},
      {900, "invalid SQL statement"},
      {901, "invalid CREATE command"},
      {902, "invalid datatype"},
      {903, "invalid table name"},
      {904, "invalid column name"},
      {905, "missing keyword"},
      {906, "missing left parenthesis"},
      {907, "missing right parenthesis"},
      {908, "missing NULL keyword"},
      {909, "invalid number of arguments"},
      {911, "invalid character"},
      {913, "too many values"},
      {917, "missing comma"},
      {918, "column ambiguously defined"},
      {920, "invalid relational operator"},
      {921, "unexpected end of SQL command"},
      {922, "missing or invalid option"},
      {923, "FROM keyword not found where expected"},
      {924, "missing BY keyword"},
      {925, "missing INTO keyword"},
      {926, "missing VALUES keyword"},
      {927, "missing equal sign"},
      {928, "missing SELECT keyword"},
      {931, "missing identifier"},
      {932, "inconsistent datatypes"},
      {933, "SQL command not properly ended"},
      {934, "group function is not allowed here"},
      {936, "missing expression"},
      {937, "not a single-group group function"},
      {940, "invalid ALTER command"},
      {942, "table or view does not exist"},
      {947, "not enough values"},
      {950, "invalid DROP option"},
      {955, "name is already used by an existing object"},
      {957, "duplicate column name"},
      {960, "ambiguous column naming in select list"},
      {969, "missing ON keyword"},
      {971, "missing SET keyword"},
      {972, "identifier is too long"},
      {975, "date + date not allowed"},
      {976, "LEVEL, PRIOR, or ROWNUM not allowed here"},
      {979, "not a GROUP BY expression"},
      {997, "illegal use of LONG datatype"},
      {1000, "maximum open cursors exceeded"},
      {1001, "invalid cursor"},
      {1002, "fetch out of sequence"},
      {1003, "no statement parsed"},
      {1006, "bind variable does not exist"},
      {1007, "variable not in select list"},
      {1008, "not all variables bound"},
      {1013, "user requested cancel of current operation"},
      {1017, "invalid username/password; logon denied"},
      {1031, "insufficient privileges"},
      {1036, "illegal variable name/number"},
      {1086, "savepoint '%s' never established"},
      {1400, "cannot insert NULL into (%s)"},
      {1401, "inserted value too large for column"},
      {1403, "no data found"},
      {1410, "invalid ROWID"},
      {1418, "specified index does not exist"},
      {1422, "exact fetch returns more than requested number of rows"},
      {1427, "single-row subquery returns more than one row"},
      {1424, "missing or illegal character following the escape character"},
      {1425, "escape character must be character string of length 1"},
      {1426, "numeric overflow"},
      {1428, "argument '%s' is out of range"},
      {1436, "CONNECT BY loop in user data"},
      {1407, "cannot update (%s) to NULL"},
      {1417, "a table may be outer joined to at most one other table"},
      {1437, "cannot have join with CONNECT BY"},
      {1438, "value larger than specified precision allows for this column"},
      {1445, "cannot select ROWID from a join view without a key-preserved table"},
      {1465, "invalid hex number"},
      {1468, "a predicate may reference only one outer-joined table"},
      {1476, "divisor is equal to zero"},
      {1481, "invalid number format model"},
      {1719, "outer join operator (+) not allowed in operand of OR or IN"},
      {1704, "string literal too long"},
      {1722, "invalid number"},
      {1750, "UPDATE/REFERENCES may only be REVOKEd from the whole table, not by column"},
      {1740, "missing double quote in identifier"},
      {1741, "illegal zero-length identifier"},
      {1747, "invalid user.table.column, table.column, or column specification"},
      {1754, "a table may contain only one column of type LONG"},
      {1756, "quoted string not properly terminated"},
      {1732, "data manipulation operation not legal on this view"},
      {1785, "ORDER BY item must be the number of a SELECT-list expression"},
      {1792, "maximum number of columns in a table or view is 1000"},
      {1795, "maximum number of expressions in a list is 1000"},
      {1789, "query block has incorrect number of result columns"},
      {1788, "CONNECT BY clause required in this query block"},
      {1790, "expression must have same datatype as corresponding expression"},
      {1791, "not a SELECT'ed expression"},
      {1821, "date format not recognized"},
      {1830, "date format picture ends before converting entire input string"},
      {1839, "date not valid for month specified"},
      {1840, "input value not long enough for date format"},
      {1841, "(full) year must be between -4713 and +9999, and not be 0"},
      {1843, "not a valid month"},
      {1846, "not a valid day of the week"},
      {1847, "day of month must be between 1 and last day of month"},
      {1848, "day of year must be between 1 and 365 (366 for leap year)"},
      {1849, "hour must be between 1 and 12"},
      {1850, "hour must be between 0 and 23"},
      {1851, "minutes must be between 0 and 59"},
      {1852, "seconds must be between 0 and 59"},
      {1853, "seconds in day must be between 0 and 86399"},
      {1854, "julian date must be between 1 and 5373484"},
      {1855, "AM/A.M. or PM/P.M. required"},
      {1856, "BC/B.C. or AD/A.D. required"},
      {1858, "a non-numeric character was found where a numeric was expected"},
      {1861, "literal does not match format string"},
      {1918, "user '%s' does not exist"},
      {1920, "user name '%s' conflicts with another user or role name"},
      {1940, "cannot drop a user that is currently connected"},
      {2003, "invalid USERENV parameter"},
      {2014, "cannot select FOR UPDATE from view with DISTINCT, GROUP BY, etc."},
      {2287, "sequence number not allowed here"},
      {2289, "sequence does not exist"},
      {2011, "duplicate database link name"},
      {2019, "connection description for remote database not found"},
      {2024, "database link not found"},
      {2291, "integrity constraint (%s.%s) violated - parent key not found"},
      {2292, "integrity constraint (%s.%s) violated - child record found"},
      {12702, "invalid NLS parameter string used in SQL function"},
      {12705, "invalid or unknown NLS parameter value specified"},
      {12000, "a snapshot log already exists on table '%s'"},
      {12002, "there is no snapshot log on table \"%s\".\"%s\""},
      {12003, "snapshot \"%s\".\"%s\" does not exist"},
      {12004, "REFRESH FAST cannot be used for snapshot \"%s\".\"%s\""},
      {23401, "snapshot \"%s\".\"%s\" does not exist"},
      {23413, "table \"%s\".\"%s\" does not have a snapshot log"},
      {3113, "end-of-file on communication channel"},
      {3114, "not connected to ORACLE"},
      {4043, "object %s does not exist"},
      {4061, "existing state of %s has been invalidated"},
      {4065, "not executed, altered or dropped %s"},
      {4068, "existing state of packages has been discarded"},
      {4088, "error during execution of trigger '%s'"},
      {4091, "table %s is mutating, trigger/function may not see it"},
      {4092, "cannot %s in a trigger"},
      {6500, "PL/SQL: storage error"},
      {6501, "PL/SQL: program error"},
      {6503, "PL/SQL: Function returned without value"},
      {6504, "PL/SQL: Return types of Result Set variables or query do not match"},
      {6508, "PL/SQL: could not find program unit being called"},
      {6511, "PL/SQL: cursor already open"},
      {6530, "Reference to uninitialized composite"},
      {6531, "Reference to uninitialized collection"},
      {6532, "Subscript outside of limit"},
      {6533, "Subscript beyond count"},
      {21000, "error number argument to raise_application_error of %s is out of range"},
      {6502, "PL/SQL: numeric or value error"},
      {6550, "line %s, column %s:\n%s"},
      {8002, "sequence %s.CURRVAL is not yet defined in this session"},
      {24343, "user defined callback error"},
      {28001, "the password has expired"},
      {28002, "the password will expire within %s days"},
  };
  return t;
}

}  // namespace

std::string oraMessage(int code, const std::vector<std::string>& args) {
  auto it = table().find(code);
  std::string fmt = it == table().end() ? "unknown error" : it->second;
  std::string body;
  size_t a = 0;
  for (size_t i = 0; i < fmt.size(); ++i) {
    if (fmt[i] == '%' && i + 1 < fmt.size() && fmt[i + 1] == 's') {
      body += a < args.size() ? args[a++] : std::string();
      ++i;
    } else {
      body += fmt[i];
    }
  }
  char head[16];
  std::snprintf(head, sizeof head, "ORA-%05d: ", code);
  return head + body;
}

}  // namespace osim::sql
