// The command line shared by the three programs.
#pragma once

#include <iosfwd>
#include <string>
#include <variant>

#include "host/cli/key_script.h"
#include "host/run/host_options.h"
#include "host/run/option_values.h"

namespace host {

// Parses the command line of `program`. Gives the options to run with, or the exit code to end
// with at once: 0 after --help or --version, 2 after one line on `err` naming a bad option.
std::variant<HostOptions, int> ParseCommandLine(const std::string& program,
                                                const std::string& summary, int argc,
                                                const char* const* argv, std::ostream& out,
                                                std::ostream& err);

// The process's own command line, as RunHostedProgram takes it: the options to run with, or the
// exit code to end with at once after the lines written on stdout and stderr. On the desktop
// it is ParseCommandLine's; in the browser the page's words (page_words.h).
std::variant<HostOptions, int> ReadProcessCommandLine(const std::string& program,
                                                      const std::string& summary, int argc,
                                                      const char* const* argv);

}  // namespace host
