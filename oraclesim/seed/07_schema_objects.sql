-- Keys, checks, indexes, synonyms, stored code and triggers for the schema tools. Some of it is
-- left disabled or invalid on purpose, so that the status windows have something to show.
CONNECT SYSTEM/MANAGER

CREATE ROLE OMS_READER;
CREATE ROLE OMS_CLERK;
-- A role whose name needs quotes.
CREATE ROLE "Report_Readers";
GRANT "Report_Readers" TO AUDITOR;
GRANT OMS_READER TO OMS_CLERK;
GRANT OMS_CLERK TO CLERK;
GRANT CREATE SESSION TO OMS_READER;

-- An owner whose name is longer than twenty characters, with code that no longer compiles.
CREATE USER ACCOUNTS_RECEIVABLE_APP IDENTIFIED BY ARAPP DEFAULT TABLESPACE USERS TEMPORARY TABLESPACE TEMP;
GRANT CONNECT, RESOURCE TO ACCOUNTS_RECEIVABLE_APP;

CREATE PUBLIC SYNONYM OMS_PRODUCTS FOR OMS.PRODUCTS;
CREATE PUBLIC SYNONYM DEPT FOR SCOTT.DEPT;

CONNECT SCOTT/TIGER

CREATE TABLE EMPLOYEES (
  EMPLOYEE_ID NUMBER(6) CONSTRAINT PK_EMPLOYEES PRIMARY KEY,
  FIRST_NAME VARCHAR2(20),
  LAST_NAME VARCHAR2(25) NOT NULL,
  EMAIL VARCHAR2(25) NOT NULL,
  HIRE_DATE DATE DEFAULT SYSDATE,
  SALARY NUMBER(8,2),
  DEPTNO NUMBER(2),
  MANAGER_ID NUMBER(6),
  CONSTRAINT UQ_EMPLOYEES_EMAIL UNIQUE (EMAIL),
  CONSTRAINT CK_EMPLOYEES_SALARY CHECK (SALARY > 0),
  CONSTRAINT FK_EMPLOYEES_DEPT FOREIGN KEY (DEPTNO) REFERENCES DEPT ON DELETE CASCADE,
  CONSTRAINT FK_EMPLOYEES_MANAGER FOREIGN KEY (MANAGER_ID) REFERENCES EMPLOYEES);

INSERT INTO EMPLOYEES VALUES (100, 'Steven', 'King', 'SKING', TO_DATE('17-06-1987', 'DD-MM-YYYY'), 24000, 10, NULL);
INSERT INTO EMPLOYEES VALUES (101, 'Neena', 'Kochhar', 'NKOCHHAR', TO_DATE('21-09-1989', 'DD-MM-YYYY'), 17000, 10, 100);
INSERT INTO EMPLOYEES VALUES (102, 'Lex', 'De Haan', 'LDEHAAN', TO_DATE('13-01-1993', 'DD-MM-YYYY'), 17000, 20, 100);
INSERT INTO EMPLOYEES VALUES (103, 'Alexander', 'Hunold', 'AHUNOLD', TO_DATE('03-01-1990', 'DD-MM-YYYY'), 9000, 20, 102);
INSERT INTO EMPLOYEES VALUES (104, 'Bruce', 'Ernst', 'BERNST', TO_DATE('21-05-1991', 'DD-MM-YYYY'), 6000, 30, 103);
COMMIT;

-- Project work: a two-column key, and two tables that refer to it by no key yet (the
-- constraint windows add those).
CREATE TABLE EMP_PROJECTS (
  EMPNO NUMBER(4) NOT NULL,
  PROJECT_NO NUMBER(4) NOT NULL,
  ROLE VARCHAR2(20),
  CONSTRAINT PK_EMP_PROJECTS PRIMARY KEY (EMPNO, PROJECT_NO),
  CONSTRAINT FK_EMP_PROJECTS_EMP FOREIGN KEY (EMPNO) REFERENCES EMP ON DELETE CASCADE);
CREATE TABLE PROJECT_HOURS (EMPNO NUMBER(4), PROJECT_NO NUMBER(4), WEEK DATE, HOURS NUMBER(4,1));
CREATE TABLE PROJECT_EXPENSES (EMPNO NUMBER(4), PROJECT_NO NUMBER(4), SPENT DATE, AMOUNT NUMBER(8,2));
INSERT INTO EMP_PROJECTS VALUES (7782, 1, 'LEAD');
INSERT INTO EMP_PROJECTS VALUES (7934, 1, 'ANALYST');
INSERT INTO EMP_PROJECTS VALUES (7566, 2, 'LEAD');
INSERT INTO EMP_PROJECTS VALUES (7902, 2, 'DEVELOPER');
INSERT INTO PROJECT_HOURS VALUES (7782, 1, TO_DATE('05-01-1998', 'DD-MM-YYYY'), 32);
INSERT INTO PROJECT_HOURS VALUES (7902, 2, TO_DATE('05-01-1998', 'DD-MM-YYYY'), 40);
INSERT INTO PROJECT_EXPENSES VALUES (7566, 2, TO_DATE('07-01-1998', 'DD-MM-YYYY'), 120.5);
COMMIT;

ALTER TABLE DEPT ADD CONSTRAINT UQ_DEPT_DNAME UNIQUE (DNAME);
ALTER TABLE EMP ADD CONSTRAINT CK_EMP_SAL CHECK (SAL > 0);
ALTER TABLE EMP ADD CONSTRAINT FK_EMP_MGR FOREIGN KEY (MGR) REFERENCES EMP;
ALTER TABLE EMP DISABLE CONSTRAINT FK_EMP_MGR;
ALTER TABLE EMPLOYEES DISABLE CONSTRAINT CK_EMPLOYEES_SALARY;

CREATE INDEX EMP_ENAME_IX ON EMP (ENAME) TABLESPACE USERS STORAGE (INITIAL 16K NEXT 16K PCTINCREASE 0);
CREATE INDEX EMP_DEPT_JOB_IX ON EMP (DEPTNO, JOB);
CREATE INDEX EMPLOYEES_NAME_IX ON EMPLOYEES (LAST_NAME, FIRST_NAME) TABLESPACE USERS;
CREATE UNIQUE INDEX SALGRADE_GRADE_UX ON SALGRADE (GRADE) TABLESPACE USERS STORAGE (INITIAL 16K NEXT 16K);

CREATE SEQUENCE EMP_SEQ START WITH 8000 INCREMENT BY 1 NOCACHE;
CREATE SEQUENCE DEPT_SEQ START WITH 50 INCREMENT BY 10 MAXVALUE 90 CYCLE NOCACHE;

CREATE VIEW EMP_DEPT_V AS
  SELECT E.EMPNO, E.ENAME, E.JOB, D.DNAME, D.LOC
    FROM EMP E, DEPT D
   WHERE D.DEPTNO = E.DEPTNO;

CREATE VIEW CLERKS_V AS
  SELECT EMPNO, ENAME, JOB, SAL, DEPTNO FROM EMP WHERE JOB = 'CLERK'
  WITH CHECK OPTION CONSTRAINT CK_CLERKS_V;

CREATE SYNONYM EMPS FOR EMPLOYEES;

COMMENT ON TABLE EMP IS 'Employees of the demo company';
COMMENT ON TABLE DEPT IS 'Departments and where they are';
COMMENT ON COLUMN EMP.SAL IS 'Monthly salary';
COMMENT ON COLUMN EMP.COMM IS 'Commission, for salesmen only';
COMMENT ON COLUMN EMPLOYEES.EMAIL IS 'Mail name, without the domain';

CREATE OR REPLACE PROCEDURE raise_salary (emp_id number) is
begin
  update emp set sal = sal * 1.1 where empno = emp_id;
end;
/

CREATE OR REPLACE FUNCTION dept_total (p_deptno number) return number is
  v_total number;
begin
  select sum(sal) into v_total from emp where deptno = p_deptno;
  return nvl(v_total, 0);
end;
/

CREATE OR REPLACE PACKAGE pkg is
  function annual_salary (p_empno number) return number;
  procedure give_bonus (p_empno number, p_amount number);
end pkg;
/

CREATE OR REPLACE PACKAGE BODY pkg is
  function annual_salary (p_empno number) return number is
    v_sal number;
  begin
    select sal * 12 + nvl(comm, 0) into v_sal from emp where empno = p_empno;
    return v_sal;
  end;

  procedure give_bonus (p_empno number, p_amount number) is
  begin
    insert into bonus (ename, job, sal, comm)
      select ename, job, sal, p_amount from emp where empno = p_empno;
  end;
end pkg;
/

-- Does not compile: a missing semicolon.
CREATE OR REPLACE PROCEDURE fire_clerk (p_empno number) is
begin
  delete from emp where empno = p_empno and job = 'CLERK'
end;
/

CREATE OR REPLACE TRIGGER emp_sal_check
BEFORE INSERT OR UPDATE OF sal ON emp FOR EACH ROW
WHEN (new.sal < 0)
begin
  raise_application_error(-20001, 'Salary must not be negative');
end;
/

-- A trigger named like its table: triggers have their own namespace.
CREATE OR REPLACE TRIGGER bonus
BEFORE INSERT OR UPDATE ON bonus FOR EACH ROW
begin
  :new.ename := upper(:new.ename);
end;
/

CREATE OR REPLACE TRIGGER employees_hired
AFTER INSERT ON employees
begin
  update dept set loc = loc where deptno = 10;
end;
/
ALTER TRIGGER employees_hired DISABLE;

CREATE OR REPLACE PROCEDURE salary_report (p_deptno number) is
  -- One figure per job and a total; long enough to need several printed pages.
  v_total number := 0;
  v_count number := 0;
  v_line varchar2(80);
  v_clerk number := 0;
  v_salesman number := 0;
  v_manager number := 0;
  v_analyst number := 0;
  v_president number := 0;
begin
  -- clerks, pass 11
  select nvl(sum(sal), 0) into v_clerk from emp
   where deptno = p_deptno and job = 'CLERK';
  v_total := v_total + v_clerk;
  -- salesmans, pass 15
  select nvl(sum(sal), 0) into v_salesman from emp
   where deptno = p_deptno and job = 'SALESMAN';
  v_total := v_total + v_salesman;
  -- managers, pass 19
  select nvl(sum(sal), 0) into v_manager from emp
   where deptno = p_deptno and job = 'MANAGER';
  v_total := v_total + v_manager;
  -- analysts, pass 23
  select nvl(sum(sal), 0) into v_analyst from emp
   where deptno = p_deptno and job = 'ANALYST';
  v_total := v_total + v_analyst;
  -- presidents, pass 27
  select nvl(sum(sal), 0) into v_president from emp
   where deptno = p_deptno and job = 'PRESIDENT';
  v_total := v_total + v_president;
  -- clerks, pass 31
  select nvl(sum(sal), 0) into v_clerk from emp
   where deptno = p_deptno and job = 'CLERK';
  v_total := v_total + v_clerk;
  -- salesmans, pass 35
  select nvl(sum(sal), 0) into v_salesman from emp
   where deptno = p_deptno and job = 'SALESMAN';
  v_total := v_total + v_salesman;
  -- managers, pass 39
  select nvl(sum(sal), 0) into v_manager from emp
   where deptno = p_deptno and job = 'MANAGER';
  v_total := v_total + v_manager;
  -- analysts, pass 43
  select nvl(sum(sal), 0) into v_analyst from emp
   where deptno = p_deptno and job = 'ANALYST';
  v_total := v_total + v_analyst;
  -- presidents, pass 47
  select nvl(sum(sal), 0) into v_president from emp
   where deptno = p_deptno and job = 'PRESIDENT';
  v_total := v_total + v_president;
  -- clerks, pass 51
  select nvl(sum(sal), 0) into v_clerk from emp
   where deptno = p_deptno and job = 'CLERK';
  v_total := v_total + v_clerk;
  -- salesmans, pass 55
  select nvl(sum(sal), 0) into v_salesman from emp
   where deptno = p_deptno and job = 'SALESMAN';
  v_total := v_total + v_salesman;
  -- managers, pass 59
  select nvl(sum(sal), 0) into v_manager from emp
   where deptno = p_deptno and job = 'MANAGER';
  v_total := v_total + v_manager;
  -- analysts, pass 63
  select nvl(sum(sal), 0) into v_analyst from emp
   where deptno = p_deptno and job = 'ANALYST';
  v_total := v_total + v_analyst;
  -- presidents, pass 67
  select nvl(sum(sal), 0) into v_president from emp
   where deptno = p_deptno and job = 'PRESIDENT';
  v_total := v_total + v_president;
  -- clerks, pass 71
  select nvl(sum(sal), 0) into v_clerk from emp
   where deptno = p_deptno and job = 'CLERK';
  v_total := v_total + v_clerk;
  -- salesmans, pass 75
  select nvl(sum(sal), 0) into v_salesman from emp
   where deptno = p_deptno and job = 'SALESMAN';
  v_total := v_total + v_salesman;
  -- managers, pass 79
  select nvl(sum(sal), 0) into v_manager from emp
   where deptno = p_deptno and job = 'MANAGER';
  v_total := v_total + v_manager;
  -- analysts, pass 83
  select nvl(sum(sal), 0) into v_analyst from emp
   where deptno = p_deptno and job = 'ANALYST';
  v_total := v_total + v_analyst;
  -- presidents, pass 87
  select nvl(sum(sal), 0) into v_president from emp
   where deptno = p_deptno and job = 'PRESIDENT';
  v_total := v_total + v_president;
  -- clerks, pass 91
  select nvl(sum(sal), 0) into v_clerk from emp
   where deptno = p_deptno and job = 'CLERK';
  v_total := v_total + v_clerk;
  -- salesmans, pass 95
  select nvl(sum(sal), 0) into v_salesman from emp
   where deptno = p_deptno and job = 'SALESMAN';
  v_total := v_total + v_salesman;
  -- managers, pass 99
  select nvl(sum(sal), 0) into v_manager from emp
   where deptno = p_deptno and job = 'MANAGER';
  v_total := v_total + v_manager;
  -- analysts, pass 103
  select nvl(sum(sal), 0) into v_analyst from emp
   where deptno = p_deptno and job = 'ANALYST';
  v_total := v_total + v_analyst;
  -- presidents, pass 107
  select nvl(sum(sal), 0) into v_president from emp
   where deptno = p_deptno and job = 'PRESIDENT';
  v_total := v_total + v_president;
  -- clerks, pass 111
  select nvl(sum(sal), 0) into v_clerk from emp
   where deptno = p_deptno and job = 'CLERK';
  v_total := v_total + v_clerk;
  select count(*) into v_count from emp where deptno = p_deptno;
  v_line := 'Department ' || p_deptno || ': ' || v_count || ' people';
  dbms_output.put_line(v_line);
  dbms_output.put_line('Total ' || v_total);
end;
/

-- Broken on purpose: a function and a package declaration that do not compile, and a
-- trigger whose body names a table that does not exist.
CREATE OR REPLACE FUNCTION commission_rate (p_empno number) return number is
  v_rate number;
begin
  select comm / sal into v_rate from emp where empno = p_empno
  return v_rate;
end;
/

CREATE OR REPLACE PACKAGE payroll is
  procedure run (p_month date)
  function last_run return date;
end payroll;
/

CREATE OR REPLACE TRIGGER emp_projects_history
AFTER UPDATE ON emp_projects
begin
  insert into project_log (changed) values (sysdate);
end;
/

-- A trigger owned by another user than its table's.
CONNECT DBADMIN/DBADMIN
CREATE OR REPLACE TRIGGER scott_emp_watch
AFTER UPDATE OR DELETE ON scott.emp
begin
  null;
end;
/

CONNECT OMS/OMS

ALTER TABLE SHIPMENTS ADD CONSTRAINT FK_SHIPMENTS_SHIPPERS FOREIGN KEY (SHIPPER_ID) REFERENCES SHIPPERS;
ALTER TABLE SHIPMENTS ADD CONSTRAINT FK_SHIPMENTS_WAREHOUSES FOREIGN KEY (WAREHOUSE_ID) REFERENCES WAREHOUSES;
ALTER TABLE RETURNS ADD CONSTRAINT FK_RETURNS_ORDERS FOREIGN KEY (ORDER_ID) REFERENCES ORDERS ON DELETE CASCADE;
ALTER TABLE PRICE_HISTORY ADD CONSTRAINT FK_PRICE_HISTORY_PRODUCTS FOREIGN KEY (PRODUCT_ID) REFERENCES PRODUCTS ON DELETE CASCADE;
ALTER TABLE PAYMENTS ADD CONSTRAINT CK_PAYMENTS_AMOUNT CHECK (AMOUNT > 0);
ALTER TABLE SUPPLIERS ADD CONSTRAINT CK_SUPPLIERS_RATING CHECK (RATING BETWEEN 1 AND 5);
ALTER TABLE SUPPLIERS DISABLE CONSTRAINT CK_SUPPLIERS_RATING;
ALTER TABLE PRODUCT_PROMOTIONS ADD CONSTRAINT FK_PRODUCT_PROMOTIONS_PROMOS FOREIGN KEY (PROMO_ID) REFERENCES PROMOTIONS ON DELETE CASCADE;
ALTER TABLE PRODUCT_PROMOTIONS DISABLE CONSTRAINT FK_PRODUCT_PROMOTIONS_PROMOS;
ALTER TABLE WAREHOUSES ADD CONSTRAINT UQ_WAREHOUSES_NAME UNIQUE (NAME);

CREATE INDEX ORDERS_CUSTOMER_IX ON ORDERS (CUSTOMER_ID) TABLESPACE INDX STORAGE (INITIAL 64K NEXT 64K PCTINCREASE 0);
CREATE INDEX ORDERS_ORDERED_IX ON ORDERS (ORDERED, STATUS) TABLESPACE INDX;
CREATE INDEX ORDER_ITEMS_PRODUCT_IX ON ORDER_ITEMS (PRODUCT_ID);
CREATE INDEX CUSTOMERS_NAME_IX ON CUSTOMERS (NAME) TABLESPACE USERS STORAGE (INITIAL 32K NEXT 32K);
CREATE UNIQUE INDEX CONTACTS_EMAIL_UX ON CONTACTS (EMAIL, CONTACT_ID) TABLESPACE USERS;

CREATE SYNONYM CUST FOR CUSTOMERS;
CREATE SYNONYM EMP FOR SCOTT.EMP;

CREATE OR REPLACE PROCEDURE add_note (p_customer number, p_text varchar2) is
begin
  insert into customer_notes (note_id, customer_id, written, note)
  values (customer_seq.nextval, p_customer, sysdate, p_text);
end;
/

CREATE OR REPLACE FUNCTION order_total (p_order number) return number is
  v_total number;
begin
  select sum(quantity * unit_price) into v_total from order_items where order_id = p_order;
  return nvl(v_total, 0);
end;
/

CREATE OR REPLACE PACKAGE order_api is
  procedure ship (p_order number);
  function is_open (p_order number) return boolean;
end order_api;
/

-- The body refers to a column the table does not have, so it stays invalid.
CREATE OR REPLACE PACKAGE BODY order_api is
  procedure ship (p_order number) is
  begin
    update orders set status = 'SHIPPED', shipped_on = sysdate where order_id = p_order;
  end;

  function is_open (p_order number) return boolean is
    v_status varchar2(10);
  begin
    select status into v_status from orders where order_id = p_order;
    return v_status = 'OPEN';
  end;
end order_api;
/

CREATE OR REPLACE TRIGGER orders_audit
AFTER INSERT OR UPDATE ON orders FOR EACH ROW
begin
  insert into audit_trail (entry_id, logged, username, action, detail)
  values (movement_seq.nextval, sysdate, user, 'ORDERS', 'order ' || :new.order_id || ' ' || :new.status);
end;
/
ALTER TRIGGER orders_audit DISABLE;

CREATE OR REPLACE TRIGGER stock_movements_check
BEFORE INSERT ON stock_movements FOR EACH ROW
WHEN (new.quantity = 0)
begin
  raise_application_error(-20010, 'A movement needs a quantity');
end;
/

CREATE OR REPLACE TRIGGER customers_created
BEFORE INSERT ON customers FOR EACH ROW
WHEN (new.created IS NULL)
begin
  :new.created := sysdate;
end;
/

-- A view whose table went away.
CREATE TABLE OLD_RATES (CURRENCY_CODE CHAR(3), RATE NUMBER(10,4));
CREATE VIEW OLD_RATES_V AS SELECT CURRENCY_CODE, RATE FROM OLD_RATES;
DROP TABLE OLD_RATES;
-- Compiling it again records why it is invalid.
ALTER VIEW OLD_RATES_V COMPILE;

GRANT SELECT ON CUSTOMERS TO OMS_READER;
GRANT SELECT ON ORDERS TO OMS_READER;
GRANT SELECT ON PRODUCTS TO OMS_READER;
GRANT SELECT, INSERT, UPDATE, DELETE ON CUSTOMER_NOTES TO OMS_CLERK;
GRANT EXECUTE ON ADD_NOTE TO CLERK;
GRANT SELECT ON ORDER_TOTALS_V TO SCOTT WITH GRANT OPTION;

CONNECT ACCOUNTS_RECEIVABLE_APP/ARAPP

CREATE TABLE LEDGER (ENTRY_ID NUMBER(8) CONSTRAINT PK_LEDGER PRIMARY KEY, POSTED DATE, AMOUNT NUMBER(12,2));

-- Reads a table it may not see: invalid.
CREATE OR REPLACE PROCEDURE post_invoices is
begin
  insert into ledger (entry_id, posted, amount)
  select invoice_id, issued, amount from oms.invoices where status = 'OPEN';
end;
/

CREATE OR REPLACE FUNCTION ledger_balance return number is
  v number;
begin
  select sum(amount) into v from ledger;
  return nvl(v, 0);
end;
/

