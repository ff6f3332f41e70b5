// quillmark-script --sqlplus: the command line, terminal prompts and interrupt handling.
#pragma once

// argv without the --sqlplus switch; returns the exit status.
int sqlPlusMain(int argc, char** argv);
