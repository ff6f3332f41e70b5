-- c
/* identified by x */ create role r identified by fuzzsecret7;
set role r identified by p;
create database link l connect to s identified by values 'abc' using 'd';
