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

#include "platform/clock.h"

namespace host {

// The last frame a run can reach; every frame number the command line takes is at most this.
// Frame n is handed over at tick (n + 1) x kTicksPerFrame, and the window turns ticks into
// nanoseconds as ticks x 5000 / 1007 (TicksToNanoseconds in frame_pacer.h). That product
// must stay exact in the int64_t the nanoseconds are kept in, or the deadlines of a long run would
// wrap into the past. It comes to 641,938,475, about 106 days of virtual time.
inline constexpr std::uint64_t kLastFrame =
    static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) / 5000 /
        platform::kTicksPerFrame -
    1;
static_assert((kLastFrame + 1) * platform::kTicksPerFrame <=
              static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) / 5000);
static_assert((kLastFrame + 2) * platform::kTicksPerFrame >
              static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) / 5000);

// Bytes that enter the keyboard at the handover of frame `frame` (that is, at retrace
// frame + 1), in the order the events were given.
struct ScheduledKeyBytes {
  std::uint64_t frame;
  std::vector<std::uint8_t> bytes;
  std::string text;  // the event as a recording writes it: esc:down@140f
};

// One key going down (a press, or a repeat of a held key) or up at a frame, in the form a
// recording writes it.
std::string KeyEventText(std::string_view key_name, bool down, std::uint64_t frame);

// The first frame handed over at or after `seconds` of virtual time; nothing when that is past
// kLastFrame or `seconds` is negative or not a number.
std::optional<std::uint64_t> FrameAtOrAfterSeconds(double seconds);

// A moment as the command line gives it: seconds of virtual time (2.5), meaning the first frame
// handed over at or after them, or a frame number (140f).
enum class TimeText { kOk, kMalformed, kTooLate };
TimeText ParseVirtualTime(std::string_view text, std::uint64_t& frame);

struct KeyScriptParse {
  std::vector<ScheduledKeyBytes> events;  // sorted by frame
  std::string error;                      // empty on success
};

// Parses the comma-separated list; key names are those of pc_keys.h, case-insensitive. Every
// event, a tap's release included, lies at or before kLastFrame.
KeyScriptParse ParseKeyScript(std::string_view list);

// A key script kept in a file, as --keys @FILE reads it: the events of --keys separated by
// commas or line breaks, blanks around them ignored, and `#` starting a comment to the end of
// its line. An error names the line.
KeyScriptParse ParseKeyFile(std::string_view contents);

}  // namespace host
