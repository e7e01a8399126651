/*
 * Parses the command line, then runs the game or returns the parser's exit code.
 */
#include "shell/CommandLine.h"
#include "desktop/DesktopStart.h"

int main(int argc, char** argv) {
  CommandLine::Parsed parsed = CommandLine::Parse(argc, argv);
  if (!parsed.line) return parsed.exit_code;
  return RunDesktop(std::move(*parsed.line));
}
