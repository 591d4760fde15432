// main() of every program: the command line, the run loop and the outputs around one program
// running on a fresh machine.
#pragma once

#include <iosfwd>
#include <string>

#include "platform/machine.h"

namespace host {

using ProgramEntry = void (*)(platform::Machine&);

struct ProgramDescriptor {
  std::string name;     // "blocksmoke"
  std::string summary;  // one line for --help
  ProgramEntry entry;
};

// Runs the program as the command line asks and gives the process's exit code.
int RunHostedProgram(const ProgramDescriptor& program, int argc, const char* const* argv);

}  // namespace host
