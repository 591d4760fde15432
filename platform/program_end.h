// How a program's run ends: an exception that unwinds the program's stack back to the host.
// These are deliberately not std::exceptions, and no program catches them.
#pragma once

#include <cstdint>

namespace platform {

struct ProgramEnd {};

// The program ended itself (DOS function 4Ch, or the run-time on a fatal error).
struct ProgramExit : ProgramEnd {
  std::uint8_t code;
  explicit ProgramExit(std::uint8_t exit_code) : code(exit_code) {}
};

// The host ended the run: a frame limit, a closed window, a signal.
struct HostStop : ProgramEnd {};

}  // namespace platform
