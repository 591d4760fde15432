// Key events at virtual times, as the command line's --keys gives them:
//   esc@2.5        pressed at 2.5 s, released one frame later
//   esc:down@2     pressed at 2 s and held
//   esc:up@3.2     released at 3.2 s
//   space@140f     times in frames instead of seconds
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// Bytes that enter the keyboard at the handover of frame `frame` (that is, at retrace
// frame + 1), in the order the events were given.
struct ScheduledKeyBytes {
  std::uint64_t frame;
  std::vector<std::uint8_t> bytes;
};

// The first frame handed over at or after `seconds` of virtual time.
std::uint64_t FrameAtOrAfterSeconds(double seconds);

struct KeyScriptParse {
  std::vector<ScheduledKeyBytes> events;  // sorted by frame
  std::string error;                      // empty on success
};

// Parses the comma-separated list; key names are those of pc_keys.h, case-insensitive.
KeyScriptParse ParseKeyScript(std::string_view list);

}  // namespace host
