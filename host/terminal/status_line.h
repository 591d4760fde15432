// The terminal's status line under the picture: the program, the virtual time and what the
// keys do, in the longest of its forms that fits the columns there are; a form is cut only
// between words, never inside one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace host {

struct StatusFacts {
  std::string_view title;
  std::string_view time;   // "12.3 s"
  std::string_view words;  // the player's words ("seeking to 1:05.00"); empty while it plays
  bool paused = false;
  std::uint64_t frame = 0;
  std::string_view note;  // a notice of the screen's own (a mode moved down), shown first
  // The part of the show ("message 3 of 16, crisp"), last on the line where there is room: the
  // first thing to go, its stage after a comma first; for it, the keys' words may be shorter,
  // but the title, the time and the state stay as the line without it has them.
  std::string_view phase;
};

// At most `columns` characters (the status line's text is ASCII).
std::string FitStatusLine(const StatusFacts& facts, int columns);

}  // namespace host
