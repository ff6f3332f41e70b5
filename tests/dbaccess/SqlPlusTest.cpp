// quillmark-script --sqlplus against the simulated server: small scripts and the exact text the
// classic line-mode client prints for each, with its exit status.
#include "SimFixture.h"

#include "SqlPlusRunner.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>

namespace {

struct CliRun {
  QString out;
  int status = -1;
};

class SqlPlusCli {
public:
  QTemporaryDir dir;
  QString write(const QString& name, const QString& text) {
    const QString path = dir.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text.toUtf8());
    return path;
  }
  QString read(const QString& name) {
    QFile f(dir.filePath(name));
    if (!f.open(QIODevice::ReadOnly)) return "(missing)";
    return QString::fromUtf8(f.readAll());
  }
  QStringList base() const {
    return {"--sqlplus", "OCIDLL=" + QString::fromStdString(qmtest::SimDb::clientLibrary())};
  }
  CliRun run(const QStringList& args, const QByteArray& input = QByteArray()) {
    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.start(QM_SCRIPT_TOOL, base() + args);
    p.waitForStarted();
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return {QString::fromUtf8(p.readAllStandardOutput()), p.exitCode()};
  }
  // A script as scott, silent.
  CliRun script(const QString& text, const QByteArray& input = QByteArray()) {
    write("main.sql", text);
    return run({"-S", "scott/tiger", "@main.sql"}, input);
  }
};

struct Case {
  const char* name;
  const char* script;
  const char* input;
  const char* expected;
  int status;
};

// Feedback lines sit between blank lines; queries open with NEWPAGE's blank line and close with
// one; terminal output has its trailing blanks trimmed (TRIMOUT ON).
const Case kCases[] = {
    {"feedback", "create table t1 (n number);\ninsert into t1 values (1);\nupdate t1 set n = 2;\n"
                 "delete from t1;\ncommit;\ndrop table t1;\n",
     "", "\nTable created.\n\n\n1 row created.\n\n\n1 row updated.\n\n\n1 row deleted.\n\n"
         "\nCommit complete.\n\n\nTable dropped.\n\n", 0},
    {"numbers in NUMWIDTH", "create table n1 (k number, n number);\n"
                            "insert into n1 values (1, 11704);\ninsert into n1 values (2, -0.5);\n"
                            "insert into n1 values (3, 12345678901);\ninsert into n1 values (4, null);\n"
                            "set feedback off\nselect n from n1 order by k;\n",
     "", "\nTable created.\n\n\n1 row created.\n\n\n1 row created.\n\n\n1 row created.\n\n\n1 row created.\n\n"
         "\n         N\n----------\n     11704\n       -.5\n1.2346E+10\n\n\n", 0},
    {"text and dates", "alter session set nls_date_format = 'DD-MON-YYYY';\n"
                       "select ename, hiredate from emp where empno = 7839;\n",
     "", "\nSession altered.\n\n\nENAME      HIREDATE\n---------- -----------\nKING       17-NOV-1981\n\n", 0},
    {"column formats", "column sal format 99,999.99 heading 'Salary'\ncolumn ename format a6 heading 'Name'\n"
                       "column empno format 99 heading E\n"
                       "select empno, ename, sal from emp where empno = 7839;\n",
     "", "\n  E Name       Salary\n--- ------ ----------\n### KING     5,000.00\n\n", 0},
    {"wrapped and truncated text", "column dname format a4\nselect dname from dept where deptno = 40;\n"
                                   "column dname truncated\nselect dname from dept where deptno = 40;\n",
     "", "\nDNAM\n----\nOPER\nATIO\nNS\n\n\nDNAM\n----\nOPER\n\n", 0},
    {"feedback threshold", "set feedback 2\nselect empno from emp where empno in (7369, 7499) order by 1;\n"
                           "select empno from emp where empno = 0;\nset feedback off\nselect empno from emp where empno = 0;\n",
     "", "\n     EMPNO\n----------\n      7369\n      7499\n\n2 rows selected.\n\n\nno rows selected\n\n", 0},
    {"page headings every PAGESIZE lines", "set pagesize 6 feedback off\n"
                                           "select empno from emp where empno < 7700 order by empno;\n",
     "", "\n     EMPNO\n----------\n      7369\n      7499\n      7521\n\n     EMPNO\n----------\n"
         "      7566\n      7654\n      7698\n\n", 0},
    {"script generation", "set pagesize 0 feedback off heading off\n"
                          "select 'x' from dual union all select 'y' from dual;\n",
     "", "x\ny\n", 0},
    {"substitution", "set verify off\ndefine tab = emp\nprompt &tab._list &tab..sql\n"
                     "select count(*) from &tab where deptno = &&dept and &dept > 0;\n"
                     "prompt dept is &dept\nundefine dept\nset define off\nprompt a&b\n",
     "10\n", "emp_list emp.sql\nEnter value for dept: \n  COUNT(*)\n----------\n         3\n\ndept is 10\na&b\n", 0},
    {"verify lines", "define x = 5\nselect &x n\n  from dual;\n",
     "", "old   1: select &x n\nnew   1: select 5 n\n\n         N\n----------\n         5\n\n", 0},
    {"define listing and prompt text kept whole", "define owner = 'SCOTT'\ndefine owner\ndefine nosuch\n"
                                                  "prompt -- keep 'this' -- too\n",
     "", "DEFINE OWNER           = \"SCOTT\" (CHAR)\nSP2-0135: symbol nosuch is UNDEFINED\n-- keep 'this' -- too\n", 0},
    {"accept", "accept who char prompt 'Name: ' default nobody\nprompt [&who]\n"
               "accept n number prompt 'N: '\nprompt &n\n",
     "\nabc\n12\n", "Name: [nobody]\nN: SP2-0425: \"abc\" is not a valid NUMBER\nN: 12\n", 0},
    {"bind variables", "variable n number\nvariable v varchar2(10)\nexec :n := 42\n"
                       "begin\n  :v := 'hi';\nend;\n/\nprint n v\nselect :n + 1 x from dual;\n",
     "", "\nPL/SQL procedure successfully completed.\n\n\nPL/SQL procedure successfully completed.\n\n"
         "\n         N\n----------\n        42\n\n\nV\n----------\nhi\n\n\n         X\n----------\n        43\n\n", 0},
    {"server output", "set serveroutput on\nexec dbms_output.put_line('hi')\n"
                      "begin\n  dbms_output.put_line('one');\n  dbms_output.put_line('two');\nend;\n/\n",
     "", "hi\n\nPL/SQL procedure successfully completed.\n\none\ntwo\n\nPL/SQL procedure successfully completed.\n\n", 0},
    {"error layout", "select empno,\n  nosuchcol\nfrom emp;\nselect * from nosuch;\n",
     "", "  nosuchcol\n  *\nERROR at line 2:\nORA-00904: invalid column name\n\n"
         "select * from nosuch\n              *\nERROR at line 1:\nORA-00942: table or view does not exist\n\n", 0},
    {"unknown commands are named, not skipped", "frobnicate the widgets\nprompt after\n",
     "", "SP2-0734: unknown command beginning \"frobnicate...\" - rest of line ignored.\nafter\n", 0},
    {"whenever sqlerror exit sql.sqlcode", "whenever sqlerror exit sql.sqlcode\nselect * from nosuch;\nprompt not here\n",
     "", "select * from nosuch\n              *\nERROR at line 1:\nORA-00942: table or view does not exist\n\n", 942 % 256},
    {"whenever sqlerror continue", "whenever sqlerror exit failure\nwhenever sqlerror continue\n"
                                   "select * from nosuch;\nprompt still here\n",
     "", "select * from nosuch\n              *\nERROR at line 1:\nORA-00942: table or view does not exist\n\nstill here\n", 0},
    {"whenever oserror", "whenever oserror exit 9\nspool nosuchdir/x.lst\nprompt not here\n",
     "", "SP2-0606: Cannot create SPOOL file \"nosuchdir/x.lst\"\n", 9},
    {"echo in a silent run", "set echo on feedback off\nselect 1 n\nfrom dual;\nprompt x\n",
     "", "select 1 n\nfrom dual;\n\n         N\n----------\n         1\n\nprompt x\nx\n", 0},
    {"server output formats", "set serveroutput on format word_wrapped linesize 20 feedback off\n"
                              "exec dbms_output.put_line('   indented words that run past the line')\n"
                              "set serveroutput on format wrapped\n"
                              "exec dbms_output.put_line('   indented words that run past')\n",
     "", "indented words that\nrun past the line\n   indented words th\nat run past\n", 0},
    {"exit n", "prompt one\nexit 3\nprompt two\n", "", "one\n", 3},
    {"exit failure", "exit failure\n", "", "", 1},
    {"quit", "quit\nprompt two\n", "", "", 0},
    {"end of input at a prompt", "prompt before\nprompt &missing\nprompt after\n", "", nullptr, 1},
    {"host refused", "host ls\n!ls\nprompt after\n", "",
     "SP2-0738: Restricted command \"HOST\" not available (run with --allow-host to allow it)\n"
     "SP2-0738: Restricted command \"HOST\" not available (run with --allow-host to allow it)\nafter\n", 0},
    {"show user and settings", "show user\nset pages 20 lin 100 feed off ver off\nshow pagesize\nshow linesize\n"
                               "show feedback\nshow verify\n",
     "", "USER is \"SCOTT\"\npagesize 20\nlinesize 100\nfeedback OFF\nverify OFF\n", 0},
    {"describe", "desc dept\n", "",
     " Name                                      Null?    Type\n"
     " ----------------------------------------- -------- ----------------------------\n"
     " DEPTNO                                    NOT NULL NUMBER(2)\n"
     " DNAME                                              VARCHAR2(14)\n"
     " LOC                                                VARCHAR2(13)\n", 0},
    {"break and compute on a group", "set pagesize 50\nbreak on deptno skip 1\ncompute sum of sal on deptno\n"
                                     "select deptno, ename, sal from emp where deptno in (10, 30) and sal > 1500 "
                                     "order by deptno, ename;\n",
     "", "\n    DEPTNO ENAME             SAL\n---------- ---------- ----------\n        10 CLARK            2450\n"
         "           KING             5000\n**********            ----------\nsum                         7450\n\n"
         "        30 ALLEN            1600\n           BLAKE            2850\n**********            ----------\n"
         "sum                         4450\n\n\n", 0},
    {"compute on report", "break on report\ncompute sum avg count of sal on report\n"
                          "select ename, sal from emp where deptno = 10 order by ename;\n"
                          "select count(*) n from dept;\n",
     "", "\nENAME             SAL\n---------- ----------\nCLARK            2450\nKING             5000\n"
         "MILLER           1300\n           ----------\nsum              8750\navg        2916.66667\n"
         "count               3\n\n\n         N\n----------\n         4\n\n", 0},
    {"top title", "set linesize 40\nttitle left 'Space' right 'Page ' format 99 sql.pno skip 2\n"
                  "select 'x' a from dual;\n",
     "", "\nSpace                           Page   1\n\nA\n-\nx\n\n", 0},
    {"bottom title closes the page", "set pagesize 8 feedback off\nbtitle center 'End'\nselect 'x' a from dual;\n",
     "", "\nA\n-\nx\n\n\n\n                                      End\n\n", 0},
    {"ref cursor from a block, closed once printed",
     "variable rc refcursor\nbegin\n  open :rc for select deptno, dname from dept where deptno <= 20 order by deptno;\n"
     "end;\n/\nprint rc\nprint rc\n",
     "", "\nPL/SQL procedure successfully completed.\n\n"
         "\n    DEPTNO DNAME\n---------- --------------\n        10 ACCOUNTING\n        20 RESEARCH\n\n"
         "ERROR:\nORA-24338: statement handle not executed\n\n\nSP2-0625: Error printing variable \"rc\"\n", 0},
    {"a block fetches from a bound ref cursor; PRINT shows the rest",
     "set serveroutput on feedback off\nvariable rc refcursor\n"
     "exec open :rc for select ename from emp where deptno = 10 order by ename\n"
     "declare\n  n varchar2(10);\nbegin\n  fetch :rc into n;\n  dbms_output.put_line('first ' || n);\nend;\n/\n"
     "print rc\n",
     "", "first CLARK\n\nENAME\n----------\nKING\nMILLER\n\n", 0},
    {"D and G follow the session's numeric characters",
     "set feedback off\ncolumn n format 9G999D99\ncolumn m format 9,999.99\n"
     "alter session set nls_numeric_characters = ',.';\nselect 1234.5 n, 1234.5 m from dual;\n",
     "", "\n        N         M\n--------- ---------\n 1.234,50  1,234.50\n\n", 0},
    {"a block reads a bound ref cursor to its end and closes it",
     "set serveroutput on feedback off\nvariable rc refcursor\n"
     "exec open :rc for select ename from emp where deptno = 10 order by ename\n"
     "declare\n  n varchar2(10);\nbegin\n  loop\n    fetch :rc into n;\n    exit when :rc%notfound;\n"
     "    dbms_output.put_line(n);\n  end loop;\n  dbms_output.put_line(:rc%rowcount || ' fetched');\n"
     "  close :rc;\nend;\n/\nprint rc\n",
     "", "CLARK\nKING\nMILLER\n3 fetched\n"
         "ERROR:\nORA-24338: statement handle not executed\n\n\nSP2-0625: Error printing variable \"rc\"\n", 0},
    {"ref cursor never opened", "var rc refcursor\nexec null\nprint :rc\n",
     "", "\nPL/SQL procedure successfully completed.\n\n"
         "ERROR:\nORA-24338: statement handle not executed\n\n\nSP2-0625: Error printing variable \"rc\"\n", 0},
    {"accept checks the type and the format and asks again",
     "accept code char format A3 prompt 'Code: '\naccept qty number format 999.99 prompt 'Qty: '\naccept d date format 'DD-MON-YYYY' prompt 'Day: '\naccept d2 date prompt 'Day2: '\naccept n number default 7 prompt 'N: '\nprompt &code &qty &d &d2 &n\n",
     "abcd\nabc\n1234\n12.345\nlots\n12.5\n31-FEB-2024\n29-feb-2024\nxx\n17-NOV-81\n\n",
     "Code: SP2-0598: \"abcd\" does not match input format \"A3\"\nCode: Qty: SP2-0598: \"1234\" does not match input format \"999.99\"\nQty: SP2-0598: \"12.345\" does not match input format \"999.99\"\nQty: SP2-0425: \"lots\" is not a valid NUMBER\nQty: Day: SP2-0685: The date \"31-FEB-2024\" is invalid or format mismatched \"DD-MON-YYYY\"\nDay: Day2: SP2-0685: The date \"xx\" is invalid or format mismatched \"DD-MON-YY\"\nDay2: N: abc 12.5 29-feb-2024 17-NOV-81 7\n", 0},
    {"wrap on: columns past LINESIZE go on the next line",
     "set linesize 24 feedback off\nselect empno, ename, job, sal from emp where empno = 7839;\n",
     "",
     "\n     EMPNO ENAME\n---------- ----------\nJOB              SAL\n--------- ----------\n      7839 KING\nPRESIDENT       5000\n\n", 0},
    {"wrap off: rows cut at LINESIZE",
     "set linesize 24 feedback off wrap off\nselect empno, ename, job, sal from emp where empno = 7839;\nshow wrap\nset wrap on\nshow wrap\n",
     "",
     "rows will be truncated\n\n\n     EMPNO ENAME      JO\n---------- ---------- --\n      7839 KING       PR\n\nwrap : lines will be truncated\nwrap : lines will be wrapped\n", 0},
    {"tab on: blanks to a tab stop become tabs",
     "set tab on\nprompt a       b\nset tab off\nprompt a       b\nshow tab\n",
     "",
     "a\tb\na       b\ntab OFF\n", 0},
    {"headsep splits headings; off keeps the bar",
     "column ename heading 'Emp|Name'\nselect ename from emp where empno = 7839;\nset headsep off\nselect ename from emp where empno = 7839;\n",
     "",
     "\nEmp\nName\n----------\nKING\n\n\nEmp|Name\n----------\nKING\n\n", 0},
    {"word_wrapped breaks between words",
     "column a format a18 word_wrapped\nselect 'An apple a day keeps the doctor away.' a from dual;\ncolumn a wrapped\nselect 'An apple a day keeps the doctor away.' a from dual;\n",
     "",
     "\nA\n------------------\nAn apple a day\nkeeps the doctor\naway.\n\n\nA\n------------------\nAn apple a day kee\nps the doctor away\n.\n\n", 0},
    {"set null, and a column's own null text first",
     "set null (none)\nselect loc, decode(deptno, 10, null, loc) other from dept where deptno in (10, 20) order by deptno;\ncolumn other null 'n/a'\nselect loc, decode(deptno, 10, null, loc) other from dept where deptno = 10;\nshow null\n",
     "",
     "\nLOC           OTHER\n------------- -------------\nNEW YORK      (none)\nDALLAS        DALLAS\n\n\nLOC           OTHER\n------------- -------------\nNEW YORK      n/a\n\nnull \"(none)\"\n", 0},
    {"autoprint shows a block's bind variables",
     "variable n number\nvariable rc refcursor\nset autoprint on\nexec :n := 7\nexec open :rc for select dname from dept where deptno = 10\n",
     "",
     "\nPL/SQL procedure successfully completed.\n\n\n         N\n----------\n         7\n\n\nPL/SQL procedure successfully completed.\n\n\nDNAME\n--------------\nACCOUNTING\n\n", 0},
    {"report header and footer once per report",
     "set linesize 30 pagesize 20 feedback off\nrepheader center 'Departments' skip 1\nrepfooter left 'End of report'\nttitle left 'Top'\nselect deptno from dept where deptno in (10, 20) order by 1;\n",
     "",
     "\nTop\n         Departments\n    DEPTNO\n----------\n        10\n        20\nEnd of report\n\n", 0},
    {"compute label and break duplicates",
     "set pagesize 50\nbreak on deptno dup skip 1\ncompute sum label 'Total' of sal on deptno\nselect deptno, ename, sal from emp where deptno = 10 order by ename;\n",
     "",
     "\n    DEPTNO ENAME             SAL\n---------- ---------- ----------\n        10 CLARK            2450\n        10 KING             5000\n        10 MILLER           1300\n**********            ----------\nTotal                       8750\n\n\n", 0},
    {"headings of fewer lines sit on the lowest",
     "column ename heading 'LAST|NAME'\ncolumn sal heading 'MONTHLY|SALARY'\ncolumn comm heading COMMISSION\nselect ename, sal, comm from emp where empno = 7499;\n",
     "",
     "\nLAST          MONTHLY\nNAME           SALARY COMMISSION\n---------- ---------- ----------\nALLEN            1600        300\n\n", 0},
    {"new_value", "column ename new_value boss noprint\nset feedback off\n"
                  "select ename, 'x' y from emp where empno = 7839;\nprompt boss is &boss\n",
     "", "\nY\n-\nx\n\nboss is KING\n", 0},
};

}  // namespace

TEST_F(SimTest, SqlPlusScriptsPrintWhatTheLineClientPrints) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SqlPlusCli cli;
    const CliRun r = cli.script(c.script, c.input);
    if (c.expected) {
      EXPECT_EQ(r.out.toStdString(), std::string(c.expected));
    }
    EXPECT_EQ(r.status, c.status) << r.out.toStdString();
    if (!c.expected) {
      EXPECT_FALSE(r.out.contains("after")) << r.out.toStdString();
    }
  }
}

TEST_F(SimTest, SqlPlusDescribesLobAndNationalColumns) {
  auto s = logon("scott", "tiger");
  exec(*s, "create table media (id number(4) not null, body clob, pic blob, note nclob, ext bfile, "
           "code nchar(3), label nvarchar2(20))");
  SqlPlusCli cli;
  const CliRun r = cli.script("desc media\n");
  EXPECT_EQ(r.out.toStdString(),
            " Name                                      Null?    Type\n"
            " ----------------------------------------- -------- ----------------------------\n"
            " ID                                        NOT NULL NUMBER(4)\n"
            " BODY                                               CLOB\n"
            " PIC                                                BLOB\n"
            " NOTE                                               NCLOB\n"
            " EXT                                                BINARY FILE LOB\n"
            " CODE                                               NCHAR(3)\n"
            " LABEL                                              NVARCHAR2(20)\n");
}

// DESCRIBE of stored code: the unit's kind and name, a function's return type, then each
// argument with its type, direction and whether it has a default; a package lists its
// subprograms by name, each overload under its own heading.
TEST_F(SimTest, SqlPlusDescribesProceduresFunctionsAndPackages) {
  auto s = logon("scott", "tiger");
  exec(*s, "create procedure raise_sal(p_empno in emp.empno%type, p_pct number default 10, p_new out number) "
           "is begin p_new := p_pct; end;");
  exec(*s, "create function name_of(p_empno number, p_upper in out boolean) return varchar2 is begin return null; end;");
  exec(*s, "create procedure tidy is begin null; end;");
  exec(*s, "create package wages is\n"
           "  type name_list is table of varchar2(30) index by binary_integer;\n"
           "  procedure put(n number);\n"
           "  function total return number;\n"
           "  procedure put(s varchar2, flag boolean default true);\n"
           "  procedure fill(l out name_list);\n"
           "  procedure reset;\n"
           "end;");
  exec(*s, "create synonym wg for wages");
  exec(*s, "grant execute on raise_sal to clerk");
  auto sys = logon("system", "manager");
  exec(*sys, "create public synonym raise_wage for scott.raise_sal");
  const QString heading = " Argument Name                  Type                    In/Out Default?\n"
                          " ------------------------------ ----------------------- ------ --------\n";
  SqlPlusCli cli;
  CliRun r = cli.script("desc raise_sal\ndescribe name_of\ndesc tidy\ndesc wg\ndesc wages.total\ndesc nosuch\n");
  EXPECT_EQ(r.out, "PROCEDURE raise_sal\n" + heading +
                       " P_EMPNO                        NUMBER(4)               IN\n"
                       " P_PCT                          NUMBER                  IN     DEFAULT\n"
                       " P_NEW                          NUMBER                  OUT\n"
                       "FUNCTION name_of RETURNS VARCHAR2\n" + heading +
                       " P_EMPNO                        NUMBER                  IN\n"
                       " P_UPPER                        BOOLEAN                 IN/OUT\n"
                       "PROCEDURE tidy\n"
                       "PROCEDURE FILL\n" + heading +
                       " L                              TABLE OF VARCHAR2(30)   OUT\n"
                       "PROCEDURE PUT\n" + heading +
                       " N                              NUMBER                  IN\n"
                       "PROCEDURE PUT\n" + heading +
                       " S                              VARCHAR2                IN\n"
                       " FLAG                           BOOLEAN                 IN     DEFAULT\n"
                       "PROCEDURE RESET\n"
                       "FUNCTION TOTAL RETURNS NUMBER\n"
                       "FUNCTION wages.total RETURNS NUMBER\n"
                       "ERROR:\nORA-04043: object nosuch does not exist\n\n");
  // Another user reaches it through the public synonym once allowed to run it, and sees it as
  // the owner's: a schema-qualified name works too.
  cli.write("clerk.sql", "desc raise_wage\ndesc scott.name_of\n");
  r = cli.run({"-S", "clerk/clerk", "@clerk.sql"});
  EXPECT_EQ(r.out, "PROCEDURE raise_wage\n" + heading +
                       " P_EMPNO                        NUMBER(4)               IN\n"
                       " P_PCT                          NUMBER                  IN     DEFAULT\n"
                       " P_NEW                          NUMBER                  OUT\n"
                       "ERROR:\nORA-04043: object scott.name_of does not exist\n\n");
  // The server's own packages describe the same way.
  r = cli.script("desc dbms_output\n");
  EXPECT_TRUE(r.out.startsWith("PROCEDURE DISABLE\nPROCEDURE ENABLE\n" + heading +
                               " BUFFER_SIZE                    NUMBER(38)              IN     DEFAULT\n"
                               "PROCEDURE GET_LINE\n" + heading +
                               " LINE                           VARCHAR2                OUT\n"
                               " STATUS                         NUMBER(38)              OUT\n"
                               "PROCEDURE GET_LINES\n" + heading +
                               " LINES                          TABLE OF VARCHAR2(255)  OUT\n"
                               " NUMLINES                       NUMBER(38)              IN/OUT\n"
                               "PROCEDURE NEW_LINE\nPROCEDURE PUT\n"))
      << r.out.toStdString();
}

TEST_F(SimTest, SqlPlusNestedScriptsTakeArgumentsRelativeToTheCaller) {
  SqlPlusCli cli;
  cli.write("sub/child.sql", "prompt child &1 &2\n@@grand\n");
  cli.write("sub/grand.sql", "prompt grand &1\n");
  cli.write("elsewhere.sql", "prompt from the current folder\n");
  const CliRun r = cli.script("@@sub/child one 'two words'\nprompt back &1\nstart elsewhere\n@nosuch\n");
  EXPECT_EQ(r.out, "child one two words\ngrand one\nback one\nfrom the current folder\n"
                   "SP2-0310: unable to open file \"nosuch.sql\"\n");
  EXPECT_EQ(r.status, 0);
  // A script that only calls others runs them, and the command line's arguments are &1...
  cli.write("only.sql", "@@sub/child &1 &2\n");
  const CliRun r2 = cli.run({"-S", "scott/tiger", "@only", "a", "b"});
  EXPECT_EQ(r2.out, "child a b\ngrand a\n");
}

TEST_F(SimTest, SqlPlusSpoolsGeneratedStatementsAndRunsThem) {
  SqlPlusCli cli;
  const CliRun r = cli.script(
      "spool plain\nselect 1 n, 'ab' a from dual;\nspool off\n"
      "set pagesize 0 feedback off heading off trimspool on verify off\n"
      "spool gen.sql\nselect 'prompt generated ' || ename from emp where empno = 7839;\nspool off\n"
      "@gen\nspool plain append\nprompt appended\nspool off\n");
  EXPECT_EQ(r.out, "\n         N A\n---------- --\n         1 ab\n\nprompt generated KING\ngenerated KING\nappended\n");
  // TRIMSPOOL is off by default: the spool keeps the padding the terminal loses.
  EXPECT_EQ(cli.read("plain.lst"), "\n         N A \n---------- --\n         1 ab\n\nappended\n");
  EXPECT_EQ(cli.read("gen.sql"), "prompt generated KING\n");
}

TEST_F(SimTest, SqlPlusSpoolKeepsPromptsAsTheTerminalShowsThem) {
  SqlPlusCli cli;
  const CliRun r = cli.script("spool acc\naccept who prompt 'Who: '\nprompt hello &who\n"
                              "select '&what' w from dual;\nspool off\n",
                              "bob\nx\n");
  const QString expected = "Who: hello bob\nEnter value for what: old   1: select '&what' w from dual\n"
                           "new   1: select 'x' w from dual\n\nW\n-\nx\n\n";
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(cli.read("acc.lst"), expected);
}

TEST_F(SimTest, SqlPlusOldFormTitles) {
  // One quoted text: the date left and the page right, the text centred ('|' a new line), a
  // blank line; at the bottom a blank line and the text centred.
  SqlPlusCli cli;
  const CliRun r = cli.script("set linesize 40 pagesize 12 feedback off\nttitle 'Space Report|by tablespace'\n"
                              "btitle End\nselect 'x' a from dual;\nselect 'x' a from dual;\n");
  const QString date = QLocale::c().toString(QDate::currentDate(), "ddd MMM dd");
  const QString first = date + QString(40 - date.size() - 9, ' ') + "page    1";
  const QString report = "\n" + first + "\n" + QString(14, ' ') + "Space Report\n" + QString(13, ' ') +
                         "by tablespace\n\nA\n-\nx\n\n\n\n" + QString(18, ' ') + "End\n\n";
  // Each query's report starts again on page 1.
  EXPECT_EQ(r.out, report + report);
}

TEST_F(SimTest, SqlPlusCompileErrorsAndShowErrors) {
  SqlPlusCli cli;
  const CliRun r = cli.script("create or replace procedure bad_p as\nbegin\n  nosuch_call;\nend;\n/\nshow errors\n"
                           "create or replace procedure good_p as\nbegin\n  null;\nend;\n/\n"
                           "show errors procedure good_p\n");
  EXPECT_TRUE(r.out.startsWith("\nWarning: Procedure created with compilation errors.\n\n"
                               "Errors for PROCEDURE BAD_P:\n\nLINE/COL ERROR\n-------- " + QString(65, '-') + "\n"))
      << r.out.toStdString();
  EXPECT_TRUE(r.out.contains("\n3/3      PLS-00201: identifier 'NOSUCH_CALL' must be declared\n"));
  EXPECT_TRUE(r.out.endsWith("\nProcedure created.\n\nNo errors.\n")) << r.out.toStdString();
}

TEST_F(SimTest, SqlPlusPrintsCursorsStoredProceduresOpen) {
  SqlPlusCli cli;
  // A procedure's OUT SYS_REFCURSOR, and an Oracle 8 package's own REF CURSOR type.
  const CliRun r = cli.script(
      "create or replace procedure emps_of(d number, c out sys_refcursor) as\nbegin\n"
      "  open c for select ename from emp where deptno = d order by ename;\nend;\n/\n"
      "create or replace package emp_rc as\n  type rc is ref cursor;\n"
      "  procedure by_dept(d in number, c in out rc);\nend;\n/\n"
      "create or replace package body emp_rc as\n  procedure by_dept(d in number, c in out rc) is\n"
      "  begin\n    open c for select ename, sal from emp where deptno = d and sal > 2000 order by ename;\n"
      "  end;\nend;\n/\n"
      "variable c refcursor\nvariable d refcursor\nset feedback 1\n"
      "exec emps_of(10, :c)\nexecute emp_rc.by_dept(20, :d)\nprint c d\n");
  EXPECT_EQ(r.out.toStdString(),
            "\nProcedure created.\n\n\nPackage created.\n\n\nPackage body created.\n\n"
            "\nPL/SQL procedure successfully completed.\n\n\nPL/SQL procedure successfully completed.\n\n"
            "\nENAME\n----------\nCLARK\nKING\nMILLER\n\n3 rows selected.\n\n"
            "\nENAME             SAL\n---------- ----------\nFORD             3000\nJONES            2975\n"
            "SCOTT            3000\n\n3 rows selected.\n\n");
  EXPECT_EQ(r.status, 0);
}

TEST_F(SimTest, SqlPlusWheneverRollsBackAndTheRowIsGone) {
  SqlPlusCli cli;
  const CliRun r = cli.script("create table wr (n number);\nwhenever sqlerror exit failure rollback\n"
                           "insert into wr values (1);\ninsert into nosuch values (1);\n");
  EXPECT_EQ(r.status, 1);
  const CliRun check = cli.script("set feedback off heading off pagesize 0\nselect count(*) from wr;\n");
  EXPECT_EQ(check.out, "         0\n");
  // Without WHENEVER the end of the script commits, as EXIT does.
  cli.script("insert into wr values (1);\n");
  EXPECT_EQ(cli.script("set feedback off heading off pagesize 0\nselect count(*) from wr;\n").out, "         1\n");
}

TEST_F(SimTest, SqlPlusCommandLineLogons) {
  SqlPlusCli cli;
  cli.write("u.sql", "show user\nexit\n");
  // A missing password is the first line of standard input when that is not a terminal.
  CliRun r = cli.run({"-S", "scott", "@u"}, "tiger\n");
  EXPECT_EQ(r.out, "Enter password: USER is \"SCOTT\"\n");
  EXPECT_EQ(r.status, 0);
  // AS SYSDBA as separate words or inside the logon, never taken for the alias.
  r = cli.run({"-S", "sys/change_on_install@SIMDB", "AS", "SYSDBA", "@u"});
  EXPECT_EQ(r.status, 0) << r.out.toStdString();
  EXPECT_FALSE(r.out.contains("ORA-")) << r.out.toStdString();
  // /nolog and CONNECT inside the script, with AS SYSDBA after the alias.
  cli.write("n.sql", "select 1 from dual;\nconnect scott/tiger\nshow user\n"
                     "connect sys/change_on_install@SIMDB as sysdba\nexit\n");
  r = cli.run({"-S", "/nolog", "@n"});
  EXPECT_EQ(r.out, "SP2-0640: Not connected\nConnected.\nUSER is \"SCOTT\"\nConnected.\n");
  // -L: one try, then status 1.
  r = cli.run({"-S", "-L", "scott/wrong", "@u"});
  EXPECT_EQ(r.out, "ERROR:\nORA-01017: invalid username/password; logon denied\n\n"
                   "SP2-0751: Unable to connect to Oracle.  Exiting\n");
  EXPECT_EQ(r.status, 1);
  // Without -L it asks again; end of input ends with status 1.
  r = cli.run({"-S", "scott/wrong", "@u"});
  EXPECT_TRUE(r.out.contains("Enter user-name: ")) << r.out.toStdString();
  EXPECT_EQ(r.status, 1);
  // HOST runs only when allowed.
  cli.write("h.sql", "host echo from the shell\nexit\n");
  r = cli.run({"-S", "--allow-host", "scott/tiger", "@h"});
  EXPECT_EQ(r.out, "from the shell\n");
  // Without -S: the banner.
  r = cli.run({"scott/tiger", "@u"});
  EXPECT_TRUE(r.out.startsWith("\nConnected to:\n")) << r.out.toStdString();
  // Without a file the commands come from standard input.
  EXPECT_EQ(cli.run({"-S", "scott/tiger"}, "prompt from stdin\n").out, "from stdin\n");
}

TEST_F(SimTest, SqlPlusCtrlCBreaksTheStatementAndASecondEndsTheProgram) {
  SqlPlusCli cli;
  const QString slow = "select count(*) from emp a, emp b, emp c, emp d, emp e, emp f, emp g "
                       "where a.sal + b.sal + c.sal + d.sal + e.sal + f.sal + g.sal > 0;\n";
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop);
    cli.write("slow.sql", (stop ? "whenever sqlerror exit 5\n" : "") + slow + "prompt after\nexit 7\n");
    QProcess p;
    p.setWorkingDirectory(cli.dir.path());
    p.start(QM_SCRIPT_TOOL, cli.base() + QStringList{"-S", "scott/tiger", "@slow"});
    ASSERT_TRUE(p.waitForStarted());
    QThread::msleep(1500);
    ::kill(pid_t(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(20000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(out.contains("ERROR at line 1:\nORA-01013: user requested cancel of current operation\n"))
        << out.toStdString();
    EXPECT_EQ(out.contains("after"), !stop);
    EXPECT_EQ(p.exitCode(), stop ? 5 : 7);
  }
  // Two within a second end the program.
  cli.write("slow2.sql", slow + slow + slow + "prompt after\n");
  QProcess p;
  p.setWorkingDirectory(cli.dir.path());
  p.start(QM_SCRIPT_TOOL, cli.base() + QStringList{"-S", "scott/tiger", "@slow2"});
  ASSERT_TRUE(p.waitForStarted());
  QThread::msleep(1500);
  ::kill(pid_t(p.processId()), SIGINT);
  QThread::msleep(200);
  ::kill(pid_t(p.processId()), SIGINT);
  ASSERT_TRUE(p.waitForFinished(20000));
  EXPECT_EQ(p.exitCode(), 1);
  EXPECT_FALSE(QString::fromUtf8(p.readAllStandardOutput()).contains("after"));
}

// Three scripts of the kind DBAs keep, run unchanged.
TEST_F(SimTest, SqlPlusSpaceReportWithTitlesBreaksAndComputes) {
  SqlPlusCli cli;
  cli.write("space.sql",
            "set pagesize 50 linesize 72 feedback off verify off\n"
            "ttitle left 'Space report' right 'Page ' format 99 sql.pno skip 2\n"
            "column tablespace_name format a10 heading 'Tablespace'\n"
            "column file_name format a34 heading 'Data file'\n"
            "column mb format 9,990.9 heading 'MB'\n"
            "break on tablespace_name skip 1 on report\n"
            "compute sum of mb on tablespace_name\n"
            "compute sum of mb on report\n"
            "select tablespace_name, file_name, bytes / 1048576 mb\n"
            "  from dba_data_files\n"
            " where tablespace_name in ('TOOLS', 'USERS', 'SYSTEM')\n"
            " order by tablespace_name, file_name;\n"
            "exit\n");
  const CliRun r = cli.run({"-S", "system/manager", "@space"});
  EXPECT_EQ(r.out.toStdString(),
            "\nSpace report                                                    Page   1\n\n"
            "Tablespace Data file                                MB\n"
            "---------- ---------------------------------- --------\n"
            "SYSTEM     /u02/oradata/SIMDB/system01.dbf        40.0\n"
            "**********                                    --------\n"
            "sum                                               40.0\n\n"
            "TOOLS      /u02/oradata/SIMDB/tools01.dbf          8.0\n"
            "           /u02/oradata/SIMDB/tools02.dbf         12.3\n"
            "**********                                    --------\n"
            "sum                                               20.3\n\n"
            "USERS      /u02/oradata/SIMDB/users01.dbf         20.0\n"
            "           /u02/oradata/SIMDB/users02.dbf         10.0\n"
            "**********                                    --------\n"
            "sum                                               30.0\n\n"
            "                                              --------\n"
            "sum                                               90.3\n\n");
  EXPECT_EQ(r.status, 0);
}

TEST_F(SimTest, SqlPlusRecompileScriptSpoolsStatementsAndRunsThem) {
  SqlPlusCli cli;
  // Two objects left invalid by a table dropped and made again, next to the demo schema's own
  // invalid ones (which fail to compile: warnings, not errors, so WHENEVER lets the script go on).
  cli.script("create table rt (n number);\ncreate or replace procedure rp as\n  x number;\nbegin\n"
             "  select count(*) into x from rt;\nend;\n/\ncreate view rv as select n from rt;\n"
             "drop table rt;\ncreate table rt (n number);\n");
  cli.write("recompile.sql",
            "whenever sqlerror exit failure\n"
            "set pagesize 0 feedback off heading off verify off trimspool on\n"
            "spool recomp.sql\n"
            "select 'alter ' || lower(object_type) || ' ' || lower(object_name) || ' compile;'\n"
            "  from user_objects where status = 'INVALID' order by object_name;\n"
            "spool off\n"
            "set feedback on\n"
            "@recomp\n"
            "set heading on pagesize 14 feedback off\n"
            "select object_name, status from user_objects where object_name in ('RP', 'RV') order by 1;\n"
            "exit success\n");
  const CliRun r = cli.run({"-S", "scott/tiger", "@recompile"});
  EXPECT_EQ(r.out.toStdString(),
            "alter function commission_rate compile;\nalter trigger emp_projects_history compile;\n"
            "alter procedure fire_clerk compile;\nalter package payroll compile;\n"
            "alter procedure rp compile;\nalter view rv compile;\n"
            "\nWarning: Function altered with compilation errors.\n\n"
            "\nWarning: Trigger altered with compilation errors.\n\n"
            "\nWarning: Procedure altered with compilation errors.\n\n"
            "\nWarning: Package altered with compilation errors.\n\n"
            "\nProcedure altered.\n\n\nView altered.\n\n"
            "\nOBJECT_NAME                    STATUS\n------------------------------ -------\n"
            "RP                             VALID\nRV                             VALID\n\n");
  EXPECT_EQ(cli.read("recomp.sql").toStdString(),
            "alter function commission_rate compile;\nalter trigger emp_projects_history compile;\n"
            "alter procedure fire_clerk compile;\nalter package payroll compile;\n"
            "alter procedure rp compile;\nalter view rv compile;\n");
  EXPECT_EQ(r.status, 0);
}

TEST_F(SimTest, SqlPlusUserSetupScriptAsksAndReportsToTheScheduler) {
  SqlPlusCli cli;
  cli.write("setup.sql",
            "whenever sqlerror exit failure rollback\n"
            "set verify off\n"
            "accept uname char format a30 prompt 'User name: '\n"
            "accept pw char prompt 'Password: ' hide\n"
            "accept ts char default USERS prompt 'Default tablespace [USERS]: '\n"
            "create user &uname identified by &pw default tablespace &ts quota 10m on &ts;\n"
            "grant create session, create table to &uname;\n"
            "set serveroutput on\n"
            "begin\n"
            "  for r in (select privilege from dba_sys_privs where grantee = upper('&uname') order by privilege) loop\n"
            "    dbms_output.put_line('granted: ' || r.privilege);\n"
            "  end loop;\n"
            "end;\n"
            "/\n"
            "exit\n");
  CliRun r = cli.run({"-S", "system/manager", "@setup"}, "newbie\nsecret\n\n");
  EXPECT_EQ(r.out.toStdString(),
            "User name: Password: Default tablespace [USERS]: \nUser created.\n\n\nGrant succeeded.\n\n"
            "granted: CREATE SESSION\ngranted: CREATE TABLE\n\nPL/SQL procedure successfully completed.\n\n");
  EXPECT_EQ(r.status, 0);
  cli.write("who.sql", "show user\nexit\n");
  EXPECT_EQ(cli.run({"-S", "newbie/secret", "@who"}).out, "USER is \"NEWBIE\"\n");
  // Run again for the same name: the error stops the script and the status says so.
  r = cli.run({"-S", "system/manager", "@setup"}, "newbie\nsecret\n\n");
  EXPECT_TRUE(r.out.contains("ORA-01920")) << r.out.toStdString();
  EXPECT_FALSE(r.out.contains("Grant succeeded.")) << r.out.toStdString();
  EXPECT_EQ(r.status, 1);
}

TEST(SqlPlusFormat, NumberFormatsAndPlainNumbers) {
  struct { double v; const char* fmt; int width; const char* expected; } formatted[] = {
      {1234.5, "9,999.99", 9, " 1,234.50"}, {0.5, "999.99", 7, "    .50"}, {0.5, "990.99", 7, "   0.50"},
      {-12, "999", 4, " -12"}, {1234, "999", 4, "####"}, {5, "0999", 5, " 0005"}, {1234567, "9,999,999", 10, " 1,234,567"},
      {12, "$999", 5, "  $12"}, {0, "B999", 4, "    "}, {2.5, "9", 2, " 3"},
      // the sign elements: S before or after (+/-), MI after (-/blank), PR in angle brackets
      {-12, "S999", 4, " -12"}, {12, "S999", 4, " +12"}, {-12, "999S", 4, " 12-"}, {12, "999S", 4, " 12+"},
      {-12, "999MI", 5, "  12-"}, {12, "999MI", 5, "  12 "}, {-12, "999PR", 5, " <12>"}, {12, "999PR", 5, "  12 "},
      {-1234.5, "9,999.99MI", 10, " 1,234.50-"},
      // D and G: the decimal character and group separator; FM: no trailing zeros of 9s
      {1234.5, "9G999D99", 9, " 1,234.50"}, {1234567, "9G999G999", 10, " 1,234,567"},
      {1234.5, "FM9,999.99", 9, "  1,234.5"}, {10.1, "FM9990.0099", 10, "     10.10"}, {-12.5, "FM999D99", 7, "  -12.5"}};
  for (const auto& c : formatted)
    EXPECT_EQ(SqlPlusRunner::formatNumber(c.v, c.fmt, c.width).toStdString(), c.expected) << c.v << " " << c.fmt;
  EXPECT_EQ(SqlPlusRunner::plainNumber("11704", 10), "     11704");
  EXPECT_EQ(SqlPlusRunner::plainNumber("0.25", 10), "       .25");
  EXPECT_EQ(SqlPlusRunner::plainNumber("3.14159265358979", 10), "3.14159265");
  EXPECT_EQ(SqlPlusRunner::plainNumber("-12345678901", 10), "-1.235E+10");
  struct { const char* text; const char* format; bool fits; } numbers[] = {
      {"123.45", "999.99", true}, {"67", "999.99", true}, {"1234", "999.99", false}, {"1.234", "999.99", false},
      {"-12", "999", true}, {"abc", "999", false}, {"1,234", "9,999", true}, {"007", "999", true},
      {"3e2", "9EEEE", true}, {"300", "9EEEE", false}, {"12e2", "9EEEE", false}, {".", "999", false}};
  for (const auto& c : numbers)
    EXPECT_EQ(SqlPlusRunner::numberMatches(c.text, c.format), c.fits) << c.text << " " << c.format;
  struct { const char* text; const char* model; bool fits; } dates[] = {
      {"17-NOV-81", "DD-MON-RR", true}, {"17-nov-1981", "DD-MON-YYYY", true},
      {"31-FEB-2024", "DD-MON-YYYY", false}, {"29-FEB-2024", "DD-MON-YYYY", true},
      {"29-FEB-2023", "DD-MON-YYYY", false}, {"2024/03/05", "YYYY-MM-DD", true},
      {"05-13-2024", "DD-MM-YYYY", false}, {"xx", "DD-MON-RR", false}, {"17-NOV-81 x", "DD-MON-RR", false},
      {"01-JAN-2000 13:45", "DD-MON-YYYY HH24:MI", true}, {"01-JAN-2000 25:00", "DD-MON-YYYY HH24:MI", false},
      {"1 march 2020", "DD MONTH YYYY", true}, {"03/04/05 11 PM", "MM/DD/YY HH AM", true}};
  for (const auto& c : dates)
    EXPECT_EQ(SqlPlusRunner::dateMatches(c.text, c.model), c.fits) << c.text << " " << c.model;
  EXPECT_TRUE(SqlPlusRunner::abbrev("pages", "PAGESIZE", 5));
  EXPECT_FALSE(SqlPlusRunner::abbrev("page", "PAGESIZE", 5));
}

namespace {

// SHOW PARAMETERS and SHOW SGA as a DBA sees them; a user without the views is told the server's
// error.
TEST_F(SimTest, SqlPlusShowsParametersAndTheSga) {
  SqlPlusCli cli;
  cli.write("main.sql", "show parameter db_block_size\nshow sga\nshow parameter no_such_parameter\n");
  const CliRun dba = cli.run({"-S", "system/manager", "@main.sql"});
  const QStringList lines = dba.out.split('\n');
  ASSERT_GE(lines.size(), 12) << dba.out.toStdString();
  EXPECT_EQ(lines.mid(0, 5).join('\n').toStdString(),
            "\n"
            "NAME                                 TYPE    VALUE\n"
            "------------------------------------ ------- ------------------------------\n"
            "db_block_size                        integer 8192\n");
  auto system = logon("system", "manager");
  const QString total = scalar(*system, "select sum(value) from v$sga");
  EXPECT_EQ(lines[6], "Total System Global Area" + total.rightJustified(11) + " bytes") << dba.out.toStdString();
  EXPECT_TRUE(lines[7].startsWith("Fixed Size ") && lines[7].endsWith(" bytes") && lines[7].size() == 41)
      << lines[7].toStdString();
  EXPECT_EQ(dba.status, 0);

  const CliRun user = cli.script("show parameter db_block_size\n");
  EXPECT_EQ(user.out.toStdString(), "ERROR:\nORA-00942: table or view does not exist\n\n");
}

}  // namespace
