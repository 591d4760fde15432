// What a terminal says about itself, and the picture mode chosen from it. At the start the
// screen asks (the kitty keyboard protocol's flags, a kitty graphics query, the cell size in
// pixels, the window's size in pixels and in cells, the largest sixel graphic, whether
// synchronized updates are known, whether a 24-bit colour is kept, then the primary device
// attributes, which every terminal answers and so end the wait); the answers are read here. The
// environment's TERM and COLORTERM, and inside tmux what tmux knows of the terminal it runs in,
// say the rest.
#pragma once

#include <string>
#include <string_view>

#include "host/run/host_options.h"

namespace host {

// The bytes of the questions, in that order. Inside tmux the kitty graphics query is left out:
// tmux takes its APC string for the pane's title.
std::string TerminalQueries(bool inside_tmux);

struct TerminalReport {
  bool complete = false;  // the device attributes came: nothing more will be said
  bool kitty_keyboard = false;
  bool kitty_graphics = false;
  bool sixel = false;
  // A cell's size in pixels as said (CSI 16 t); 0 when not said.
  int cell_width = 0;
  int cell_height = 0;
  // The text area in pixels (CSI 14 t) and in cells (CSI 18 t); 0 when not said.
  int window_width = 0;
  int window_height = 0;
  int window_columns = 0;
  int window_rows = 0;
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

struct CellSize {
  int width = 0;  // pixels; 0 when nothing says
  int height = 0;
};
// A cell's size: as the terminal says it (CSI 16 t), else its text area's pixels over its cells
// (CSI 14 t with CSI 18 t: a terminal that answers no 16 t may answer these), else the
// kernel's window size in pixels over its cells (`pixels_*`, `cells_*`; 0 when not set).
CellSize ChooseCellSize(const TerminalReport& report, int pixels_width, int pixels_height,
                        int cells_across, int cells_down);

enum class TerminalPicture { kHalfBlocks, kKitty, kSixel, kSymbols256, kSymbols16 };

// The largest sixel graphic to send where the terminal does not say: xterm's default limit.
inline constexpr int kDefaultSixelMaxSize = 1000;

struct TerminalChoice {
  TerminalPicture picture = TerminalPicture::kHalfBlocks;
  std::string note;  // one line for stderr: what was chosen and why
  // 24-bit colour is shown: where a pixel mode falls behind, half blocks can take over.
  bool direct_colour = false;
};

// Where the terminal runs inside tmux: what tmux knows of the terminal its client is in.
struct TmuxOuter {
  bool inside = false;
  // The client's terminal has 24-bit colour, as tmux knows it (its RGB or Tc feature), so tmux
  // passes such colours through.
  bool rgb = false;
};

// What to draw with. Asked for, a protocol is used; left to choose, the front-end takes real
// pixels where the terminal reports them and the session is local, since their frames are
// hundreds of kilobytes: sixel first where both are offered (a terminal that speaks both draws
// sixel faster, in those measured), then kitty graphics; otherwise half blocks where there is
// 24-bit colour, and symbols elsewhere.
TerminalChoice ChooseTerminalPicture(TerminalRequest request, const TerminalReport& report,
                                     std::string_view term, std::string_view colorterm,
                                     bool over_ssh, const TmuxOuter& tmux = {});

// The mode to move down to when `picture`, chosen by auto, falls behind: sixel to half blocks
// or symbols as the colours allow, kitty to sixel where offered; the same mode where there is
// nothing lower that the terminal draws.
TerminalPicture NextModeDown(TerminalPicture picture, const TerminalReport& report,
                             bool direct_colour);
// The mode's name as the lines on stderr say it.
const char* PictureName(TerminalPicture picture);

// Why a terminal cannot be drawn in at all (TERM=dumb: no cursor addressing), as one line; empty
// when it can.
std::string RefuseTerminal(std::string_view term);

}  // namespace host
