// The completion context at the caret and the candidates offered, without a server.
#include "controls/SqlCompletion.h"

#include <gtest/gtest.h>

using namespace qm::completion;

namespace {

// The caret is where "|" stands.
Context at(const QString& marked) {
  const int caret = marked.indexOf('|');
  QString text = marked;
  text.remove(caret, 1);
  return analyze(text, caret);
}

const char* kindName(Kind k) {
  switch (k) {
    case Kind::None: return "None";
    case Kind::Plain: return "Plain";
    case Kind::Qualified: return "Qualified";
    case Kind::Columns: return "Columns";
  }
  return "?";
}

}  // namespace

TEST(CompletionContext, OwnerAliasTableAndPlainWords) {
  struct Case {
    const char* text;
    Kind kind;
    const char* prefix;
    bool fromItem;
    const char* owner;  // owner of the columns, or the owner whose objects are wanted
    const char* table;
  };
  const Case cases[] = {
      // "owner." with no FROM item of that name: the owner's objects.
      {"select * from scott.|", Kind::Qualified, "", false, "SCOTT", ""},
      {"select * from scott.em|", Kind::Qualified, "em", false, "SCOTT", ""},
      {"select * from \"Mixed\".t|", Kind::Qualified, "t", false, "Mixed", ""},
      // An alias, before or after its FROM, in any letter case.
      {"select e.| from scott.emp e", Kind::Qualified, "", true, "SCOTT", "EMP"},
      {"select E.en| from scott.emp e, dept d where", Kind::Qualified, "en", true, "SCOTT", "EMP"},
      {"select * from emp e, dept d where d.|", Kind::Qualified, "", true, "", "DEPT"},
      {"select * from emp e, dept d where d.lo| and e.deptno = d.deptno", Kind::Qualified, "lo", true, "", "DEPT"},
      {"select * from scott.emp as x where x.|", Kind::Qualified, "", true, "SCOTT", "EMP"},
      // A table's own name, with and without its owner.
      {"select emp.| from emp", Kind::Qualified, "", true, "", "EMP"},
      {"select emp.| from scott.emp", Kind::Qualified, "", true, "SCOTT", "EMP"},
      {"update scott.emp x set x.s|", Kind::Qualified, "s", true, "SCOTT", "EMP"},
      {"delete from scott.emp x where x.|", Kind::Qualified, "", true, "SCOTT", "EMP"},
      {"insert into scott.bonus b (b.|", Kind::Qualified, "", true, "SCOTT", "BONUS"},
      // Items inside a subquery, and after one.
      {"select * from (select * from dept) v, emp e where e.|", Kind::Qualified, "", true, "", "EMP"},
      {"select * from dept d where exists (select 1 from emp e where e.deptno = d.|)", Kind::Qualified, "",
       true, "", "DEPT"},
      // Only the statement at the caret counts.
      {"select * from emp e;\nselect e.| from dept", Kind::Qualified, "", false, "E", ""},
      {"select * from emp e\n/\nselect e.| from dept", Kind::Qualified, "", false, "E", ""},
      // owner.table.: that table's columns.
      {"select scott.emp.| from scott.emp", Kind::Columns, "", false, "SCOTT", "EMP"},
      // Plain words.
      {"sel|", Kind::Plain, "sel", false, "", ""},
      {"select to_c|", Kind::Plain, "to_c", false, "", ""},
      {"select |", Kind::Plain, "", false, "", ""},
      // Inside a literal or a comment nothing is offered.
      {"select 'scott.|' from dual", Kind::None, "", false, "", ""},
      {"select * -- scott.|\nfrom dual", Kind::None, "", false, "", ""},
      {"select /* scott.| */ * from dual", Kind::None, "", false, "", ""},
      {"select 1.5|", Kind::None, "5", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Context got = at(QString::fromUtf8(c.text));
    EXPECT_STREQ(kindName(got.kind), kindName(c.kind));
    if (c.kind == Kind::None) continue;
    EXPECT_EQ(got.prefix.toStdString(), c.prefix);
    if (c.kind == Kind::Plain) continue;
    EXPECT_EQ(got.fromItem, c.fromItem);
    if (c.kind == Kind::Qualified && !c.fromItem) {
      EXPECT_EQ(got.ownerName.toStdString(), c.owner);
    } else {
      EXPECT_EQ(got.owner.toStdString(), c.owner);
      EXPECT_EQ(got.table.toStdString(), c.table);
    }
  }
}

TEST(CompletionCandidates, FollowTheLetterCaseTypedAndQuoteWhatNeedsIt) {
  const QStringList names = {"EMPNO", "ENAME", "EMP", "DEPTNO", "Mixed Case", "lower", "EMP"};
  struct Case {
    const char* prefix;
    const char* reference;
    QStringList want;
  };
  const Case cases[] = {
      {"em", "", {"emp", "empno"}},
      {"Em", "", {"Emp", "Empno"}},
      {"EM", "", {"EMP", "EMPNO"}},
      {"eM", "", {"EMP", "EMPNO"}},
      // Nothing typed yet: the qualifier's case, else the dictionary's.
      {"", "scott", {"\"lower\"", "\"Mixed Case\"", "deptno", "emp", "empno", "ename"}},
      {"", "", {"\"lower\"", "\"Mixed Case\"", "DEPTNO", "EMP", "EMPNO", "ENAME"}},
      // A quoted start matches the exact spelling.
      {"\"Mi", "", {"\"Mixed Case\""}},
      {"\"mi", "", {}},
      {"x", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefix);
    EXPECT_EQ(candidates(names, c.prefix, c.reference), c.want);
  }
}

TEST(CompletionCandidates, BuiltInFunctionsAreOffered) {
  const QStringList got = candidates(builtinFunctions(), "to_");
  for (const char* f : {"to_char", "to_date", "to_number"}) EXPECT_TRUE(got.contains(f)) << f;
  EXPECT_EQ(candidates(builtinFunctions(), "Nv"), QStringList({"Nvl"}));
}
