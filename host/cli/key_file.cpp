#include "host/cli/key_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "host/run/option_values.h"
#include "host/stop_signals.h"

namespace host {

namespace {

// The blanks of the C locale, without asking the locale for each.
bool IsBlank(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The options of a "# run: " line, as pairs of words.
void AddRunOptions(std::string_view words, std::size_t line, std::vector<RecordedOption>& found) {
  std::vector<std::string_view> split;
  for (std::size_t at = 0; at < words.size();) {
    const std::size_t blank = std::min(words.find(' ', at), words.size());
    if (blank > at) split.push_back(words.substr(at, blank - at));
    at = blank + 1;
  }
  for (std::size_t i = 0; i + 1 < split.size(); i += 2) {
    found.push_back({std::string(split[i]), std::string(split[i + 1]), line});
  }
}

}  // namespace

bool KeyFileParser::Feed(std::string_view bytes) {
  while (result_.error.empty() && !bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    if (end == std::string_view::npos) {
      partial_.append(bytes);
      break;
    }
    if (partial_.empty()) {
      Line(bytes.substr(0, end));
    } else {
      partial_.append(bytes.substr(0, end));
      Line(partial_);
      partial_.clear();
    }
    bytes.remove_prefix(end + 1);
  }
  return result_.error.empty();
}

void KeyFileParser::Line(std::string_view line) {
  ++line_number_;
  // A recording that went through an editor or a mail program may end its lines in CR LF.
  if (line.ends_with('\r')) line.remove_suffix(1);
  constexpr std::string_view kRunLine = "# run: ";
  if (line.starts_with(kRunLine)) {
    AddRunOptions(line.substr(kRunLine.size()), line_number_, result_.run_options);
  }
  line = line.substr(0, std::min(line.find('#'), line.size()));
  std::size_t from = 0;
  while (from <= line.size()) {
    const std::size_t comma = std::min(line.find(',', from), line.size());
    const std::string_view item = Trimmed(line.substr(from, comma - from));
    from = comma + 1;
    if (!item.empty()) {
      if (std::string error = AddKeyEvents(item, result_.events); !error.empty()) {
        result_.error = "line " + std::to_string(line_number_) + ": " + error;
        return;
      }
    }
  }
}

KeyScriptParse KeyFileParser::Finish() {
  if (result_.error.empty() && !partial_.empty()) Line(partial_);
  partial_ = std::string();
  if (!result_.error.empty()) {
    result_.events = {};
    result_.run_options.clear();
    return std::move(result_);
  }
  // A file of comments alone is a run in which no key was touched.
  SortKeyEvents(result_.events);
  result_.events.shrink_to_fit();
  return std::move(result_);
}

KeyScriptParse ParseKeyFile(std::string_view contents) {
  KeyFileParser parser;
  parser.Feed(contents);
  return parser.Finish();
}

KeyFileRead ReadKeyFile(const std::string& path) {
  KeyFileRead read;
  auto cannot_read = [&read, &path] {
    const int error = errno;
    read.error = "cannot read " + ShownPath(path) + ": " + std::strerror(error);
    return read;
  };
  // Opened without waiting: a FIFO's open would wait for its writer where no stop signal can
  // be seen coming in time. The waits are those below, for a writer and for each piece it
  // sends, each ended by a stop signal as a run is.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return cannot_read();
  if (const int flags = fcntl(fd, F_GETFL);
      flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
    close(fd);
    return cannot_read();
  }
  // Out of memory (a large file under a small limit) goes on to where the run started, which
  // ends it in one line; the file is closed on the way.
  struct CloseAtEnd {
    int fd;
    ~CloseAtEnd() { close(fd); }
  } const close_at_end{fd};
  KeyFileParser parser;
  std::size_t total = 0;
  std::vector<char> buffer(std::size_t{1} << 16);
  for (;;) {
    if (!WaitForBytesUnlessStopped(fd)) {
      read.stop_signal = PendingStopSignal();
      break;
    }
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      cannot_read();
      break;
    }
    if (got == 0) break;
    total += static_cast<std::size_t>(got);
    if (total > kMaxKeyFileBytes) {
      read.error = ShownPath(path) + " is larger than " + std::to_string(kMaxKeyFileBytes >> 20) +
                   " MiB, too large for a key script";
      break;
    }
    if (!parser.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(got)))) break;
  }
  if (read.stop_signal == 0 && read.error.empty()) read.parse = parser.Finish();
  return read;
}

}  // namespace host
