#pragma once

#include "shell/CommandLine.h"

// The desktop program from its parsed command line to its exit code: the data dir and its
// lock, the store in it, the window and its shell, the shared start-up, the controls, then
// the loop for as long as the command line asks.
int RunDesktop(CommandLine line);
