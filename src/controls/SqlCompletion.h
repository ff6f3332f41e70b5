// What the word at the caret can become: the context of the caret in the statement around it
// (after "owner.", after a FROM item's alias or name and a dot, or a plain word) and the
// candidates for it, cased the way the user types.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace qm::completion {

// One table reference of a statement: [owner.]name [alias].
struct FromItem {
  QString owner;  // as the dictionary spells it (unquoted names upper-cased); may be empty
  QString name;
  QString alias;  // as written, empty when none
  int start = 0, end = 0;  // character offsets of [owner.]name
};

enum class Kind {
  None,        // inside a literal or a comment: nothing to offer
  Plain,       // keywords and built-in functions
  Qualified,   // after "word.": the owner's objects, or a FROM item's columns
  Columns,     // after "owner.table.": that table's columns
};

struct Context {
  Kind kind = Kind::None;
  QString prefix;       // the part of the word already typed (a leading quote kept)
  int prefixStart = 0;  // character offset where it starts
  QString qualifier;    // the word before the dot, as typed
  // For Qualified: the FROM item the qualifier names (by alias or name), when one does.
  bool fromItem = false;
  QString owner, table;  // dictionary spelling of the object whose columns are wanted
  QString ownerName;     // for Qualified without a FROM item: the owner, dictionary spelling
};

// The context at character offset CARET of TEXT.
Context analyze(const QString& text, int caret);

// The table references of the statement around CARET.
QVector<FromItem> fromItems(const QString& text, int caret);

// A name as the dictionary stores it, from a word as typed: quoted words keep their letters,
// others are upper-cased.
QString dictionaryName(const QString& typed);

// NAME (dictionary spelling) as it should be inserted: a name that needs quotes gets them;
// other names follow the letter case of TYPED (all lower, capitalised, else upper), or of
// REFERENCE when TYPED has no letters.
QString caseLike(const QString& name, const QString& typed, const QString& reference = QString());

// The names that start with PREFIX (case-insensitive unless PREFIX opens a quote), cased with
// caseLike, sorted case-insensitively, without duplicates.
QStringList candidates(const QStringList& names, const QString& prefix, const QString& reference = QString());

// SQL functions of Oracle 7 and 8.
const QStringList& builtinFunctions();

}  // namespace qm::completion
