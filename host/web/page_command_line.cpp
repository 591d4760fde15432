// The browser build's command line: the page's words, which are all a page can give, and the
// recording it handed over, if any. The page's
// exporter (web/page/export/) runs the same words again on a fresh machine, headless, with
// "--clip FROM TO" before them: the frames FROM to TO (each in seconds or frames, as --start-at
// takes them) are handed to it (host/web/no_files.cpp) and the run ends after TO.
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/cli/key_script.h"
#include "host/cli/options.h"
#include "host/cli/page_words.h"
#include "host/web/page_recording.h"

namespace host {

namespace {

// The frame `text` names, or the line that refuses it.
std::variant<std::uint64_t, std::string> ClipEnd(std::string_view text) {
  std::uint64_t frame = 0;
  switch (ParseVirtualTime(text, frame)) {
    case TimeText::kOk:
      return frame;
    case TimeText::kMalformed:
      return "--clip: '" + std::string(text) + "' is not seconds (2.5) or frames (140f)";
    case TimeText::kTooLate:
      break;
  }
  return "--clip: '" + std::string(text) + "' is past frame " + std::to_string(kLastFrame) +
         ", the last a run can reach";
}

// The options of a clip's run, or the line that refuses its words.
std::variant<HostOptions, std::string> ReadClipWords(int argc, const char* const* argv) {
  if (argc < 4) return std::string("--clip: missing FROM TO");
  const std::variant<std::uint64_t, std::string> first = ClipEnd(argv[2]);
  if (const std::string* refusal = std::get_if<std::string>(&first)) return *refusal;
  const std::variant<std::uint64_t, std::string> last = ClipEnd(argv[3]);
  if (const std::string* refusal = std::get_if<std::string>(&last)) return *refusal;
  const FrameRange range{std::get<std::uint64_t>(first), std::get<std::uint64_t>(last)};
  if (range.last < range.first) return std::string("--clip: TO comes before FROM");
  std::vector<const char*> words{argv[0]};
  words.insert(words.end(), argv + 4, argv + argc);
  std::variant<HostOptions, std::string> read =
      ReadPageWords(static_cast<int>(words.size()), words.data());
  if (HostOptions* options = std::get_if<HostOptions>(&read)) {
    // As seeking does: no sleeping, nothing shown, the same inputs.
    options->headless = true;
    options->start_at_frame = 0;
    options->output_frames = range;
    options->frame_limit = std::min(options->frame_limit.value_or(range.last + 1), range.last + 1);
  }
  return read;
}

}  // namespace

std::variant<HostOptions, int> ReadProcessCommandLine(const std::string& program,
                                                      const std::string&, int argc,
                                                      const char* const* argv) {
  std::variant<HostOptions, std::string> read =
      argc > 1 && std::string_view(argv[1]) == "--clip" ? ReadClipWords(argc, argv)
                                                         : ReadPageWords(argc, argv, PageRecording());
  if (HostOptions* options = std::get_if<HostOptions>(&read)) return std::move(*options);
  const std::string line = program + ": " + std::get<std::string>(read) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  return 2;
}

}  // namespace host
