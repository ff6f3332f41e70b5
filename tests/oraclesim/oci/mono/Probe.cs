using System;
using System.Data;
using System.Data.OracleClient;

// An ordinary ADO.NET program on Mono's System.Data.OracleClient, run against the simulated
// server as a check that OCI programs written by others work on it. One line a step.
class Probe {
  static int failures = 0;
  static void Step(string name, Action a) {
    try { a(); Console.WriteLine("ok   " + name); }
    catch (Exception e) { failures++; Console.WriteLine("FAIL " + name + ": " + e.GetType().Name + ": " + e.Message.Replace("\n", " ")); }
  }
  static int Main(string[] args) {
    var cs = "Data Source=" + args[0] + ";User ID=scott;Password=tiger";
    var con = new OracleConnection(cs);
    Step("open", () => con.Open());
    Step("server version", () => {
      if (!con.ServerVersion.StartsWith("Oracle8")) throw new Exception(con.ServerVersion);
    });
    Step("read emp", () => {
      var cmd = new OracleCommand("select empno, ename, hiredate, sal, comm from emp order by empno", con);
      using (var r = cmd.ExecuteReader()) {
        int n = 0;
        var seen = new System.Text.StringBuilder();
        while (r.Read()) {
          if (n++ < 2)
            seen.AppendFormat("{0} {1} {2:yyyy-MM-dd} {3} {4};", r.GetValue(0), r.GetString(1), r.GetDateTime(2),
                              r.GetValue(3), r.IsDBNull(4) ? "NULL" : r.GetValue(4).ToString());
        }
        Console.WriteLine("     " + seen);
        if (n != 14) throw new Exception("rows " + n);
        if (seen.ToString() != "7369 SMITH 1980-12-17 800 NULL;7499 ALLEN 1981-02-20 1600 300;")
          throw new Exception("values " + seen);
      }
    });
    Step("create table", () => { new OracleCommand("create table probe_t (id number(6), name varchar2(20), note long)", con).ExecuteNonQuery(); });
    Step("insert with binds in a transaction", () => {
      var tx = con.BeginTransaction();
      var cmd = new OracleCommand("insert into probe_t (id, name, note) values (:id, :name, :note)", con, tx);
      cmd.Parameters.Add("id", OracleType.Number).Value = 1;
      cmd.Parameters.Add("name", OracleType.VarChar).Value = "first";
      cmd.Parameters.Add("note", OracleType.LongVarChar).Value = new string('x', 5000);
      cmd.ExecuteNonQuery();
      tx.Commit();
    });
    Step("read back", () => {
      var v = new OracleCommand("select name from probe_t where id = 1", con).ExecuteScalar();
      if ((string)v != "first") throw new Exception("got [" + v + "]");
    });
    Step("update count", () => {
      int n = new OracleCommand("update emp set sal = sal where deptno = 10", con).ExecuteNonQuery();
      if (n != 3) throw new Exception("count " + n);
    });
    Step("plsql out", () => {
      var cmd = new OracleCommand("begin :r := upper(:a); :n := length(:a); end;", con);
      cmd.Parameters.Add("a", OracleType.VarChar, 20).Value = "hello";
      var r = cmd.Parameters.Add("r", OracleType.VarChar, 20); r.Direction = ParameterDirection.Output;
      var n = cmd.Parameters.Add("n", OracleType.Number); n.Direction = ParameterDirection.Output;
      cmd.ExecuteNonQuery();
      if ((string)r.Value != "HELLO" || Convert.ToInt32(n.Value) != 5) throw new Exception(r.Value + " " + n.Value);
    });
    Step("long column", () => {
      var v = (string)new OracleCommand("select note from probe_t where id = 1", con).ExecuteScalar();
      if (v.Length != 5000) throw new Exception("length " + v.Length);
    });
    Step("rollback", () => {
      var tx = con.BeginTransaction();
      new OracleCommand("insert into probe_t (id) values (2)", con, tx).ExecuteNonQuery();
      tx.Rollback();
      var v = new OracleCommand("select count(*) from probe_t", con).ExecuteScalar();
      if (Convert.ToInt32(v) != 1) throw new Exception("count " + v);
    });
    Step("error", () => {
      try { new OracleCommand("select * from no_such_table", con).ExecuteReader(); throw new Exception("no error"); }
      catch (OracleException e) {
        Console.WriteLine("     " + e.Code + " " + e.Message.Trim());
        if (e.Code != 942 || !e.Message.StartsWith("ORA-00942: table or view does not exist"))
          throw new Exception("code " + e.Code + " " + e.Message);
      }
    });
    Step("drop table", () => { new OracleCommand("drop table probe_t", con).ExecuteNonQuery(); });
    Step("close", () => con.Close());
    Console.WriteLine(failures == 0 ? "all steps passed" : failures + " steps failed");
    return failures == 0 ? 0 : 1;
  }
}
