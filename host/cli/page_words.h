// The command line of a program in the browser: the words its page makes of the URL and of a
// recording opened in it (web/page/script/), --time, --keys, --start-at, --speed, --memory,
// --heap, --frames, --paused and --inspect. They are the run's own options, taken apart
// as the desktop takes them and judged by the run's own checks (CheckRun, option_groups.h), so
// that a link is taken, or refused with the same line, alike in the page and on the desktop.
// The page has no --help to give and no files to read: a recording opened in it is handed over
// in pieces, parsed as they come by the desktop's reader, and named by --keys @NAME.
#pragma once

#include <string>
#include <variant>

#include "host/cli/key_script.h"
#include "host/cli/options.h"

namespace host {

// The options to run with, or the line that refuses the words. `recording`, when the page
// handed one over, is what --keys @NAME replays; without it @NAME is refused.
std::variant<HostOptions, std::string> ReadPageWords(int argc, const char* const* argv,
                                                     KeyScriptParse* recording = nullptr);

}  // namespace host
