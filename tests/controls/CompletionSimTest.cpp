// Completion against the dictionary of the simulated server, as SCOTT: owner., alias., a
// synonym's columns, plain words, the pause and Ctrl+Space, and names read again after DDL.
#include <QApplication>
#include <QTest>

#include "Shots.h"
#include "WindowTest.h"
#include "controls/DictionaryCache.h"
#include "controls/SqlEditor.h"
#include "dbaccess/OracleQuery.h"
#include "dbaccess/OracleSession.h"

namespace {

class Completion : public qmtest::WindowTest {
protected:
  QString mainUser() const override { return QStringLiteral("SCOTT"); }
  QString mainPassword() const override { return QStringLiteral("TIGER"); }

  void SetUp() override {
    WindowTest::SetUp();
    editor = std::make_unique<qm::SqlEditor>();
    editor->resize(640, 360);
    TOracleSession* s = main_.get();
    editor->setCompletionSession([s] { return s; });
    editor->show();
    editor->activateWindow();
    editor->setFocus();
  }
  void TearDown() override {
    editor.reset();
    WindowTest::TearDown();
  }

  // The list shown for the text with the caret at "|", asked for as Ctrl+Space asks.
  QStringList listAt(const QString& marked) {
    const int caret = marked.indexOf('|');
    QString text = marked;
    text.remove(caret, 1);
    editor->setText(text);
    editor->SendScintilla(QsciScintillaBase::SCI_AUTOCCANCEL);
    editor->setCaret(0, 0);
    editor->SendScintilla(QsciScintillaBase::SCI_GOTOPOS,
                          static_cast<unsigned long>(text.left(caret).toUtf8().size()));
    QStringList shown;
    bool seen = false;
    auto c = QObject::connect(editor.get(), &qm::SqlEditor::completionShown,
                              [&](const QStringList& l) { shown = l; seen = true; });
    QTest::keyClick(editor.get(), Qt::Key_Space, Qt::ControlModifier);
    waitFor([&] { return seen; }, 10000);
    QObject::disconnect(c);
    return shown;
  }

  std::unique_ptr<qm::SqlEditor> editor;
};

}  // namespace

TEST_F(Completion, OwnerAliasSynonymAndPlainWords) {
  struct Case {
    const char* text;
    QStringList want;
  };
  const Case cases[] = {
      // The owner's tables, views, synonyms, sequences and stored units; no index or trigger.
      {"select * from scott.emp|",
       {"emp", "emp$old", "employees", "emps", "empxhist", "emp_dept_v", "emp_hist", "emp_projects", "emp_seq"}},
      {"select * from SCOTT.R|", {"RAISE_SALARY"}},
      {"select * from scott.d|", {"dept", "dept_2", "dept_seq", "dept_total"}},
      {"begin Scott.Pr|", {"Project_expenses", "Project_hours"}},
      {"begin scott.pk|", {"pkg"}},
      // A FROM item's columns, through its alias or its name.
      {"select e.| from scott.emp e",
       {"comm", "deptno", "empno", "ename", "hiredate", "job", "mgr", "sal"}},
      {"select D.| from dept D", {"DEPTNO", "DNAME", "LOC"}},
      {"select emp.e| from emp", {"empno", "ename"}},
      {"select x.l| from emps x", {"last_name"}},
      // Plain words: keywords and built-in functions.
      {"sel|", {"select"}},
      {"select To_ch|", {"To_char"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(listAt(QString::fromUtf8(c.text)), c.want);
  }
  // Choosing an entry puts it in place of what was typed.
  listAt("select * from scott.salg|");
  ASSERT_TRUE(editor->completionListActive());
  QTest::keyClick(editor.get(), Qt::Key_Return);
  EXPECT_EQ(editor->text(), "select * from scott.salgrade");

  auto cache = qm::DictionaryCache::of(main_.get());
  EXPECT_FALSE(cache->readOnGuiThread());
}

TEST_F(Completion, ShowsAfterAPauseAndNeverBlocksTyping) {
  editor->setText(QString());
  QStringList shown;
  QObject::connect(editor.get(), &qm::SqlEditor::completionShown, [&](const QStringList& l) { shown = l; });
  QTest::keyClicks(editor.get(), "select * from scott.");
  // Typing went on while the first read ran; the list comes once it is in.
  EXPECT_EQ(editor->text(), "select * from scott.");
  ASSERT_TRUE(waitFor([&] { return !shown.isEmpty(); }, 10000));
  EXPECT_TRUE(shown.contains("salgrade"));
  EXPECT_TRUE(editor->completionListActive());
  // Typing on narrows the list in place.
  QTest::keyClicks(editor.get(), "sa");
  EXPECT_TRUE(editor->completionListActive());
  EXPECT_EQ(editor->text(), "select * from scott.sa");
  qmtest::saveShotWithPopups(editor.get(), "completion-owner-scott");
}

TEST_F(Completion, NamesAreCachedAndReadAgainAfterDdl) {
  auto cache = qm::DictionaryCache::of(main_.get());
  const QStringList before = listAt("select * from scott.em|");
  ASSERT_FALSE(before.isEmpty());
  const int reads = cache->reads();
  EXPECT_EQ(listAt("select * from scott.em|"), before);
  EXPECT_EQ(cache->reads(), reads);  // cached: no statement ran
  run(main_.get(), "create table emp_notes (empno number(4), note varchar2(200))");
  EXPECT_EQ(listAt("select * from scott.emp_|"),
            QStringList({"emp_dept_v", "emp_hist", "emp_notes", "emp_projects", "emp_seq"}));
  EXPECT_GT(cache->reads(), reads);
  EXPECT_EQ(listAt("select n.| from emp_notes n"), QStringList({"empno", "note"}));
  run(main_.get(), "alter table emp_notes add (noted date)");
  EXPECT_EQ(listAt("select n.| from emp_notes n"), QStringList({"empno", "note", "noted"}));
}
