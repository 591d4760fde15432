// What a terminal says about itself, and the picture mode chosen from it. At the start the
// screen asks (the kitty keyboard protocol's flags, a kitty graphics query, the cell size in
// pixels, the largest sixel graphic, whether synchronized updates are known, whether a 24-bit
// colour is kept, then the primary device attributes, which every terminal answers and so end
// the wait); the answers are read here. The environment's TERM and COLORTERM say the rest.
#pragma once

#include <string>
#include <string_view>

#include "host/cli/options.h"

namespace host {

// The bytes of the questions, in that order. Inside tmux the kitty graphics query is left out:
// tmux takes its APC string for the pane's title.
std::string TerminalQueries(bool inside_tmux);

struct TerminalReport {
  bool complete = false;  // the device attributes came: nothing more will be said
  bool kitty_keyboard = false;
  bool kitty_graphics = false;
  bool sixel = false;
  int cell_width = 0;  // pixels; 0 when not said
  int cell_height = 0;
  // The largest sixel graphic the terminal draws (XTSMGRAPHICS); 0 when not said.
  int sixel_max_width = 0;
  int sixel_max_height = 0;
  // Synchronized updates (mode 2026): the terminal shows a frame only once it is whole.
  bool synchronized_update = false;
  // A 24-bit colour set with SGR 38:2 reads back as set (DECRQSS): the terminal keeps it.
  bool direct_colour = false;
  std::string other;  // bytes that answer nothing: keys typed meanwhile
};

// Reads the answers in `bytes`, all that came so far.
TerminalReport ReadTerminalReport(std::string_view bytes);

enum class TerminalPicture { kHalfBlocks, kKitty, kSixel, kSymbols256, kSymbols16 };

// The largest sixel graphic to send where the terminal does not say: xterm's default limit.
inline constexpr int kDefaultSixelMaxSize = 1000;

struct TerminalChoice {
  TerminalPicture picture = TerminalPicture::kHalfBlocks;
  std::string note;  // one line for stderr: what was chosen and why
};

// What to draw with. Asked for, a protocol is used; left to choose, the front-end takes real
// pixels where the terminal reports them (kitty graphics first, then sixel) and the session is
// local, since their frames are hundreds of kilobytes; otherwise half blocks where there is
// 24-bit colour, and symbols elsewhere.
TerminalChoice ChooseTerminalPicture(TerminalRequest request, const TerminalReport& report,
                                     std::string_view term, std::string_view colorterm,
                                     bool over_ssh);

}  // namespace host
