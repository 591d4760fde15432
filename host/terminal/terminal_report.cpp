/*
 * Holds the questions for the terminal, the parser for its answers and the choices made from them.
 * The parser turns raw bytes into a TerminalReport and keeps what is no answer, such as typed
 * keys, in its other field. The picture is then chosen from that report together with the user's
 * request, the environment's names, SSH and tmux. The functions keep no state and do no input or
 * output, so the same arguments give the same result.
 */
#include "host/terminal/terminal_report.h"

#include <charconv>
#include <utility>
#include <vector>

#include "host/terminal/picture_fit.h"

namespace host {

namespace {

// Reads the decimal numbers of a parameter string, taking one character after each as a separator.
// Empty or unreadable fields are dropped, not counted as zero: "4;;6" gives 4 and 6, so later
// numbers move up and the callers check the count.
std::vector<int> Numbers(std::string_view text) {
  std::vector<int> numbers;
  std::size_t at = 0;
  while (at < text.size()) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), value);
    if (error == std::errc{}) numbers.push_back(value);
    at = static_cast<std::size_t>(end - text.data()) + 1;
  }
  return numbers;
}

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

}  // namespace

std::string TerminalQueries(bool inside_tmux) {
  // Asks for the kitty keyboard flags; a terminal without that protocol normally stays silent.
  std::string queries = "\x1b[?u";
  // Asks about a one-pixel image without showing it. The id 31 comes back in the reply, where
  // ReadTerminalReport looks for it.
  if (!inside_tmux) queries += "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
  // The device attributes request must stay last: terminals commonly answer it and take requests
  // in order, so its reply shows that the earlier questions were answered or ignored.
  queries +=
      "\x1b[16t"
      // The text area in pixels and in cells, for a terminal that does not say its cell.
      "\x1b[14t\x1b[18t"
      // XTSMGRAPHICS: the largest sixel graphic, width and height.
      "\x1b[?2;1;0S"
      // DECRQM: is synchronized output (2026) a mode the terminal knows?
      "\x1b[?2026$p"
      // A 24-bit foreground colour, read back with DECRQSS, then the colours reset.
      "\x1b[38:2:1:2:3m\x1bP$qm\x1b\\\x1b[0m"
      "\x1b[c";
  return queries;
}

// Expects all bytes received so far, from the first. A sequence without its end stops the parse
// and is left out of the report, so the caller can append more bytes and call again. A lone ESC as
// the last byte counts as other input.
TerminalReport ReadTerminalReport(std::string_view bytes) {
  TerminalReport report;
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (bytes[at] != '\x1b' || at + 1 >= bytes.size()) {
      report.other += bytes[at++];
      continue;
    }
    if (bytes[at + 1] == 'P') {
      // A device control string: DECRQSS's answer, "1$r" and the SGR as the terminal holds it.
      const std::size_t end = bytes.find("\x1b\\", at);
      if (end == std::string_view::npos) break;
      const std::string_view reply = bytes.substr(at + 2, end - at - 2);
      // Terminals write the colour back with colons or semicolons, and some add an empty colour
      // space field; "38:2::1:2:3m" still contains "1:2:3".
      if (reply.starts_with("1$r") && reply.ends_with("m") &&
          (Contains(reply, "1:2:3") || Contains(reply, "1;2;3"))) {
        report.direct_colour = true;
      }
      at = end + 2;
      continue;
    }
    if (bytes[at + 1] == '_') {
      const std::size_t end = bytes.find("\x1b\\", at);
      if (end == std::string_view::npos) break;
      const std::string_view reply = bytes.substr(at + 2, end - at - 2);
      // A reply with an error instead of OK leaves the flag false but is still consumed, so it
      // does not reach the other input.
      if (reply.starts_with("Gi=31") && Contains(reply, ";OK")) report.kitty_graphics = true;
      at = end + 2;
      continue;
    }
    if (bytes[at + 1] == '[') {
      // The range covers parameter and intermediate bytes, so the "$" in "?2026;2$y" is passed
      // over and "y" is found as the final byte.
      std::size_t end = at + 2;
      while (end < bytes.size() && bytes[end] >= 0x20 && bytes[end] <= 0x3F) ++end;
      if (end >= bytes.size()) break;
      const std::string_view params = bytes.substr(at + 2, end - at - 2);
      const char final = bytes[end];
      const std::string_view whole = bytes.substr(at, end + 1 - at);
      at = end + 1;
      // The question mark matters: key events of the kitty keyboard protocol end in "u" too, and
      // without it they go to the other input.
      if (final == 'u' && params.starts_with('?')) {
        report.kitty_keyboard = true;
      } else if (final == 'c' && params.starts_with('?')) {
        for (const int attribute : Numbers(params.substr(1))) {
          if (attribute == 4) report.sixel = true;
        }
        // Set with or without sixel in the list, since any device attributes reply ends the
        // exchange.
        report.complete = true;
      } else if (final == 'S' && params.starts_with('?')) {
        // XTSMGRAPHICS: ? 2 ; 0 (success) ; width ; height
        const std::vector<int> numbers = Numbers(params.substr(1));
        if (numbers.size() == 4 && numbers[0] == 2 && numbers[1] == 0 && numbers[2] > 0 &&
            numbers[3] > 0) {
          report.sixel_max_width = numbers[2];
          report.sixel_max_height = numbers[3];
        }
      } else if (final == 'y' && params.starts_with("?2026;")) {
        // DECRPM: 1 set, 2 reset (both known); 0 not recognized, 4 permanently reset.
        const std::vector<int> numbers = Numbers(params.substr(1));
        // For "?2026;2$y" the numbers are 2026 and 2, as reading stops at the "$"; the second is
        // the mode's state.
        report.synchronized_update = numbers.size() >= 2 && (numbers[1] == 1 || numbers[1] == 2);
      } else if (final == 't') {
        // Size replies give height before width: "6;16;8t" is a cell 16 high and 8 wide. The first
        // number tells a cell (6), the text area in pixels (4) and in cells (8) apart. Sizes that
        // are zero or beyond the limits are dropped, leaving the fields as they were.
        const std::vector<int> numbers = Numbers(params);
        const bool pair = numbers.size() == 3 && numbers[1] > 0 && numbers[2] > 0;
        if (pair && numbers[0] == 6 && numbers[1] <= kMaxCellPixels &&
            numbers[2] <= kMaxCellPixels) {
          report.cell_height = numbers[1];
          report.cell_width = numbers[2];
        } else if (pair && numbers[0] == 4 && numbers[1] <= kMaxPicturePixels * 4 &&
                   numbers[2] <= kMaxPicturePixels * 4) {
          report.window_height = numbers[1];
          report.window_width = numbers[2];
        } else if (pair && numbers[0] == 8 && numbers[1] <= kMaxTerminalCells &&
                   numbers[2] <= kMaxTerminalCells) {
          report.window_rows = numbers[1];
          report.window_columns = numbers[2];
        }
      } else {
        // An unknown sequence, such as an arrow key's, is kept whole so that its bytes stay
        // together.
        report.other += whole;
      }
      continue;
    }
    report.other += bytes[at++];
  }
  return report;
}

// Takes the first usable source: the cell the terminal stated, its text area divided by its cells,
// then the caller's pixel and cell counts divided likewise. Division rounds down, so 1284 x 800
// pixels over 160 x 50 cells give 8 x 16. A quotient of zero or above the limit moves on to the
// next source, and a default CellSize means that none served.
CellSize ChooseCellSize(const TerminalReport& report, int pixels_width, int pixels_height,
                        int cells_across, int cells_down) {
  const auto sane = [](int width, int height) {
    return width > 0 && height > 0 && width <= kMaxCellPixels && height <= kMaxCellPixels;
  };
  if (sane(report.cell_width, report.cell_height)) return {report.cell_width, report.cell_height};
  if (report.window_columns > 0 && report.window_rows > 0) {
    const int width = report.window_width / report.window_columns;
    const int height = report.window_height / report.window_rows;
    if (sane(width, height)) return {width, height};
  }
  if (cells_across > 0 && cells_down > 0) {
    const int width = pixels_width / cells_across;
    const int height = pixels_height / cells_down;
    if (sane(width, height)) return {width, height};
  }
  return {};
}

const char* PictureName(TerminalPicture picture) {
  switch (picture) {
    case TerminalPicture::kHalfBlocks:
      return "half blocks in 24-bit colour";
    case TerminalPicture::kKitty:
      return "kitty graphics";
    case TerminalPicture::kSixel:
      return "sixel";
    case TerminalPicture::kSymbols256:
      return "symbols in the 256-colour palette";
    case TerminalPicture::kSymbols16:
      return "symbols in 16 colours";
  }
  return "";
}

// Steps from kitty to sixel if the terminal lists it, and otherwise to cells in the best colour
// there is. Half blocks and symbols come back unchanged, which tells the caller that there is no
// lower mode.
TerminalPicture NextModeDown(TerminalPicture picture, const TerminalReport& report,
                             bool direct_colour) {
  switch (picture) {
    case TerminalPicture::kKitty:
      if (report.sixel) return TerminalPicture::kSixel;
      [[fallthrough]];
    case TerminalPicture::kSixel:
      return direct_colour ? TerminalPicture::kHalfBlocks : TerminalPicture::kSymbols256;
    case TerminalPicture::kHalfBlocks:
    case TerminalPicture::kSymbols256:
    case TerminalPicture::kSymbols16:
      break;
  }
  return picture;
}

// An empty string means the terminal is accepted.
std::string RefuseTerminal(std::string_view term) {
  if (term != "dumb") return {};
  return "--terminal: TERM=dumb has no cursor addressing to draw a picture with; run with "
         "--headless to run without one, or set TERM to the terminal's own name";
}

// An explicit request wins even when the terminal did not report the ability; the note then says
// so. Only kAuto weighs the evidence: pixels first unless over SSH, then half blocks, then
// symbols.
TerminalChoice ChooseTerminalPicture(TerminalRequest request, const TerminalReport& report,
                                     std::string_view term, std::string_view colorterm,
                                     bool over_ssh, const TmuxOuter& tmux) {
  // "xterm-color" counts as few colours, while "xterm-256color" does not, because it has no
  // "-color" in it.
  const bool few = term == "linux" || term == "vt100" || term == "vt220" || term == "dumb" ||
                   term.empty() || Contains(term, "-16color") || Contains(term, "-8color") ||
                   (Contains(term, "-color") && !Contains(term, "256"));
  const bool colorterm_direct = colorterm == "truecolor" || colorterm == "24bit";
  // Inside tmux its own TERM (tmux-256color) says nothing of the terminal outside: tmux knows
  // whether that one has 24-bit colour, and passes such colours through when it has.
  const bool direct = colorterm_direct || (tmux.inside && tmux.rgb) || Contains(term, "direct") ||
                      Contains(term, "truecolor") || Contains(term, "24bit") ||
                      term == "xterm-kitty" || term == "wezterm" || term == "alacritty" ||
                      term == "foot" || term.starts_with("foot-") || report.kitty_graphics ||
                      report.direct_colour;
  // Half blocks are marked as direct colour even without evidence for it, because they are drawn
  // in 24-bit colour whenever they are chosen.
  const auto made = [direct](TerminalPicture picture, std::string note) {
    return TerminalChoice{picture, std::move(note), direct || picture == TerminalPicture::kHalfBlocks};
  };
  switch (request) {
    case TerminalRequest::kBlocks:
      return made(TerminalPicture::kHalfBlocks, "half blocks in 24-bit colour");
    case TerminalRequest::kSymbols:
      return few ? made(TerminalPicture::kSymbols16,
                        "symbols in 16 colours (TERM=" + std::string(term) + ")")
                 : made(TerminalPicture::kSymbols256, "symbols in the 256-colour palette");
    case TerminalRequest::kKitty:
      return made(TerminalPicture::kKitty,
                  report.kitty_graphics
                      ? "kitty graphics protocol"
                      : "kitty graphics protocol, though the terminal did not answer its query");
    case TerminalRequest::kSixel:
      return made(TerminalPicture::kSixel,
                  report.sixel
                      ? "sixel"
                      : "sixel, though the terminal does not list it among its attributes");
    case TerminalRequest::kAuto:
      break;
  }
  if (!over_ssh && report.sixel) {
    return made(TerminalPicture::kSixel,
                "real pixels as sixel, which the terminal lists among its attributes");
  }
  if (!over_ssh && report.kitty_graphics) {
    return made(TerminalPicture::kKitty,
                "real pixels, through the kitty graphics protocol the terminal answered for");
  }
  // Reached with pixel support only over SSH. With both kinds reported the note ends in
  // "--terminal=kitty or --terminal=sixel"; with neither nothing is added.
  std::string pixels;
  if (report.kitty_graphics) pixels = "--terminal=kitty";
  if (report.sixel) pixels += pixels.empty() ? "--terminal=sixel" : " or --terminal=sixel";
  const std::string also =
      pixels.empty() ? "" : "; over SSH, real pixels only when asked for: " + pixels;
  if (direct) {
    // Names the first evidence that holds. A TERM containing "direct" is named itself, ahead of
    // what the terminal answered.
    std::string why = colorterm_direct ? "COLORTERM=" + std::string(colorterm)
                      : tmux.inside && tmux.rgb
                          ? std::string("tmux has 24-bit colour for its terminal")
                      : report.kitty_graphics && !Contains(term, "direct")
                          ? std::string("the terminal speaks the kitty graphics protocol")
                      : report.direct_colour && !Contains(term, "direct")
                          ? std::string("the terminal keeps a 24-bit colour it is given")
                          : "TERM=" + std::string(term);
    return made(TerminalPicture::kHalfBlocks,
                "half blocks in 24-bit colour (" + why + ")" + also);
  }
  // Tested after direct colour, so TERM=linux with COLORTERM=truecolor gets half blocks, not 16
  // colours.
  if (few) {
    return made(TerminalPicture::kSymbols16,
                "symbols in 16 colours (TERM=" + std::string(term) + ", no COLORTERM)" + also);
  }
  return made(TerminalPicture::kSymbols256,
              "symbols in the 256-colour palette (TERM=" + std::string(term) +
                  ", no COLORTERM=truecolor; set it if the terminal has 24-bit colour)" + also);
}

}  // namespace host
