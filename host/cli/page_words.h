// The command line of a program in the browser: the words its page makes of the URL (vga.js),
// --time, --keys, --start-at, --speed and --paused. They are the run's own options, bound and
// checked by the run's own entries and checks (option_groups.h) as the desktop's command line
// binds and checks them, so that a link is taken, or refused with the same line, alike in the
// page and on the desktop. The page has no --help to give and no files to read.
#pragma once

#include <string>
#include <variant>

#include "host/cli/options.h"

namespace host {

// The options to run with, or the line that refuses the words.
std::variant<HostOptions, std::string> ReadPageWords(int argc, const char* const* argv);

}  // namespace host
