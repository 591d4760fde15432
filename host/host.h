// main() of every program: the command line, the run loop and the outputs around one program
// running on a fresh machine.
#pragma once

#include <iosfwd>
#include <string>

#include "host/inspector/provenance.h"
#include "platform/machine.h"

namespace host {

using ProgramEntry = void (*)(platform::Machine&);

struct ProgramDescriptor {
  std::string name;     // "blocksmoke"
  std::string summary;  // one line for --help
  ProgramEntry entry;
  // Whether a run on this machine ends with no key: each of the programs ends only on a key,
  // unless it cannot start. A headless run with no limit and no keys that would never end is
  // refused before it starts. Null: never without a key.
  bool (*ends_without_a_key)(const platform::MachineConfig&) = nullptr;
  // For the inspector's story of a pinned byte (provenance.h); null for the other programs.
  SmokePassInput smoke_pass_input = nullptr;
};

// Runs the program as the command line asks and gives the process's exit code.
int RunHostedProgram(const ProgramDescriptor& program, int argc, const char* const* argv);

}  // namespace host
