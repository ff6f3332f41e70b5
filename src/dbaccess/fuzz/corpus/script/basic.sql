create user u identified by fuzzsecret7;
alter user u identified by "Q x" replace old;
connect u/-
fuzzsecret7@db
select 5 -
 3 from dual;
begin
  null;
end;
/
rem note -
prompt &x
