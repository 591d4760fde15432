// The browser build's command line: the page's words, which are all a page can give, and the
// recording it handed over, if any.
#include <cstdio>
#include <string>
#include <utility>

#include "host/cli/options.h"
#include "host/cli/page_words.h"
#include "host/web/page_recording.h"

namespace host {

std::variant<HostOptions, int> ReadProcessCommandLine(const std::string& program,
                                                      const std::string&, int argc,
                                                      const char* const* argv) {
  std::variant<HostOptions, std::string> read = ReadPageWords(argc, argv, PageRecording());
  if (HostOptions* options = std::get_if<HostOptions>(&read)) return std::move(*options);
  const std::string line = program + ": " + std::get<std::string>(read) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  return 2;
}

}  // namespace host
