// DBMS_SQL's routines for the built-in package dispatch (Packages.cpp).
#pragma once

#include "plsql/Interpreter.h"

#include <string>
#include <vector>

namespace osim {

class SessionHost;

// Whether NAME is a DBMS_SQL routine (or constant: NATIVE, V6, V7); fills R.
bool isDbmsSqlRoutine(const std::string& name, BuiltinRoutine& r);
// Whether argument INDEX (0-based) of procedure NAME is an OUT parameter.
bool dbmsSqlOutParameter(const std::string& name, size_t index);
Value callDbmsSqlFunction(SessionHost& s, const std::string& name, const std::vector<Value>& args);
// OUT has one slot per argument; the OUT parameters' values land there.
void callDbmsSqlProcedure(SessionHost& s, const std::string& name, const std::vector<Value>& args,
                          std::vector<Value>& out);

}  // namespace osim
