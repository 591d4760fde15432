// Key events at virtual times, as the command line's --keys gives them:
//   esc@2.5        pressed at 2.5 s, released one frame later
//   esc:down@2     pressed at 2 s and held
//   esc:up@3.2     released at 3.2 s
//   space@140f     times in frames instead of seconds
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/run/key_event.h"
#include "host/run/last_frame.h"
#include "platform/clock.h"

namespace host {

// The first frame handed over at or after `seconds` of virtual time; nothing when that is past
// kLastFrame or `seconds` is negative or not a number.
std::optional<std::uint64_t> FrameAtOrAfterSeconds(double seconds);

// A moment as the command line gives it: seconds of virtual time (2.5), meaning the first frame
// handed over at or after them, or a frame number (140f).
enum class TimeText { kOk, kMalformed, kTooLate };
TimeText ParseVirtualTime(std::string_view text, std::uint64_t& frame);

// A value of a recording's "# run:" line: the option, its value and the line it stands on.
struct RecordedOption {
  std::string name;   // --time
  std::string value;  // 12:00:00.00
  std::size_t line = 0;
};

struct KeyScriptParse {
  std::vector<KeyEvent> events;  // sorted by frame, the events of a frame in the order given
  std::string error;             // empty on success
  std::vector<RecordedOption> run_options;  // a key file's, in the order they stand
};

// Parses the comma-separated list; key names are those of pc_keys.h, case-insensitive. Every
// event, a tap's release included, lies at or before kLastFrame; at most kMaxKeyEvents.
KeyScriptParse ParseKeyScript(std::string_view list);

// One event of a list, blanks already trimmed: adds what it gives to `events` (a tap, two; a
// Pause coming up, none), after those there. Gives the line that refuses it, or an empty one.
std::string AddKeyEvents(std::string_view item, std::vector<KeyEvent>& events);

// The events in the order they enter: by frame, the events of a frame in the order given.
void SortKeyEvents(std::vector<KeyEvent>& events);

}  // namespace host
