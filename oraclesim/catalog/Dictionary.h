// The data dictionary and dynamic performance views: their columns (as the Oracle version
// documents them) and their content as SQLite text over the internal tables.
#pragma once

#include "sql/Catalog.h"

#include <optional>
#include <string>
#include <vector>

namespace osim {

class SessionHost;

// Columns of dictionary view NAME ("ALL_OBJECTS", "V$SESSION") for the server version.
// Empty when NAME is not a dictionary view.
std::vector<sql::CatalogColumn> dictionaryColumns(const std::string& name, bool oracle7);

// Every view the dictionary answers for (as V$ names; SYS.V_$ names map to them).
std::vector<std::string> dictionaryViewNames();

// The row source of dictionary view NAME as session S sees it; nullopt when NAME is not one.
// Access rules are the caller's (CatalogImpl).
std::optional<sql::RowSource> dictionaryView(const std::string& name, SessionHost& s);

// Parses an Oracle column type as the dictionary spells it ("VARCHAR2(30)", "NUMBER(38)").
sql::CatalogColumn columnOfType(const std::string& name, const std::string& type);

// SQL CASE expression mapping an OBJ$ type number in EXPR to its OBJECT_TYPE text.
std::string objectTypeCase(const std::string& expr);

}  // namespace osim
