/*
 * Builds the questions for a terminal, reads its answers and chooses how to draw from them, all on
 * strings, with no input or output of its own. ReadTerminalReport keeps no state: it is given all
 * the bytes so far and fills a fresh report. ChooseTerminalPicture then weighs that report against
 * the environment, but an explicit request is followed whatever the terminal said.
 */
#include "host/terminal/terminal_report.h"

#include <charconv>
#include <vector>

#include "host/terminal/picture_fit.h"

namespace host {

namespace {

// Reads numbers with one separator character between them: "6;20;10" gives 6, 20, 10. An empty
// field or a number too large for int adds no entry, so later ones move up; callers that need
// fixed positions check the count.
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
  std::string queries = "\x1b[?u";
  // a=q only asks whether such an image could be loaded; nothing is shown. The id 31 is what the
  // reader looks for in the answer.
  if (!inside_tmux) queries += "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
  // The device attributes must stay last: their answer is what marks the report complete, so the
  // answer to a question put after them could be missed.
  queries +=
      "\x1b[16t"
      // XTSMGRAPHICS: the largest sixel graphic, width and height.
      "\x1b[?2;1;0S"
      // DECRQM: is synchronized output (2026) a mode the terminal knows?
      "\x1b[?2026$p"
      // A 24-bit foreground colour, read back with DECRQSS, then the colours reset.
      "\x1b[38:2:1:2:3m\x1bP$qm\x1b\\\x1b[0m"
      "\x1b[c";
  return queries;
}

TerminalReport ReadTerminalReport(std::string_view bytes) {
  TerminalReport report;
  std::size_t at = 0;
  while (at < bytes.size()) {
    // Plain bytes are kept in `other`, and so is an ESC at the very end, which does not yet tell
    // what it begins.
    if (bytes[at] != '\x1b' || at + 1 >= bytes.size()) {
      report.other += bytes[at++];
      continue;
    }
    if (bytes[at + 1] == 'P') {
      // A device control string: DECRQSS's answer, "1$r" and the SGR as the terminal holds it.
      const std::size_t end = bytes.find("\x1b\\", at);
      // A string not ended yet stops the reading and is not put in `other`; a later call with more
      // bytes sees it whole.
      if (end == std::string_view::npos) break;
      const std::string_view reply = bytes.substr(at + 2, end - at - 2);
      // The colour may come back with colons or semicolons. Looking for the three values alone
      // also accepts "38:2::1:2:3", with an empty field before them.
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
      // An error answer carries the same id but no ";OK", and leaves the flag unset.
      if (reply.starts_with("Gi=31") && Contains(reply, ";OK")) report.kitty_graphics = true;
      at = end + 2;
      continue;
    }
    if (bytes[at + 1] == '[') {
      // Parameters and intermediates lie in 0x20 to 0x3F; the first byte outside that range is the
      // final one, which names the sequence.
      std::size_t end = at + 2;
      while (end < bytes.size() && bytes[end] >= 0x20 && bytes[end] <= 0x3F) ++end;
      if (end >= bytes.size()) break;
      const std::string_view params = bytes.substr(at + 2, end - at - 2);
      const char final = bytes[end];
      // Taken before `at` moves on, since it starts at the ESC.
      const std::string_view whole = bytes.substr(at, end + 1 - at);
      at = end + 1;
      if (final == 'u' && params.starts_with('?')) {
        report.kitty_keyboard = true;
      } else if (final == 'c' && params.starts_with('?')) {
        // Attribute 4 means sixel: "?62;4;22c" gives 62, 4, 22 and sets the flag.
        for (const int attribute : Numbers(params.substr(1))) {
          if (attribute == 4) report.sixel = true;
        }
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
        // In "?2026;2$y" the '$' just ends the second number, so the list is 2026, 2 and the mode
        // counts as known.
        report.synchronized_update = numbers.size() >= 2 && (numbers[1] == 1 || numbers[1] == 2);
      } else if (final == 't') {
        const std::vector<int> numbers = Numbers(params);
        // The answer gives height before width: "6;20;10t" is a cell 20 high and 10 wide. If
        // either is out of range, neither is taken.
        if (numbers.size() == 3 && numbers[0] == 6 && numbers[1] > 0 && numbers[2] > 0 &&
            numbers[1] <= kMaxCellPixels && numbers[2] <= kMaxCellPixels) {
          report.cell_height = numbers[1];
          report.cell_width = numbers[2];
        }
      } else {
        // Anything else, such as a key pressed meanwhile, is kept whole.
        report.other += whole;
      }
      continue;
    }
    report.other += bytes[at++];
  }
  return report;
}

TerminalChoice ChooseTerminalPicture(TerminalRequest request, const TerminalReport& report,
                                     std::string_view term, std::string_view colorterm,
                                     bool over_ssh) {
  // Names that promise fewer than 256 colours. "xterm-color" counts, "xterm-256color" does not,
  // and neither does plain "xterm", which ends up with the 256-colour palette.
  const bool few = term == "linux" || term == "vt100" || term == "vt220" || term == "dumb" ||
                   term.empty() || Contains(term, "-16color") || Contains(term, "-8color") ||
                   (Contains(term, "-color") && !Contains(term, "256"));
  switch (request) {
    case TerminalRequest::kBlocks:
      return {TerminalPicture::kHalfBlocks, "half blocks in 24-bit colour"};
    case TerminalRequest::kSymbols:
      return few ? TerminalChoice{TerminalPicture::kSymbols16,
                                  "symbols in 16 colours (TERM=" + std::string(term) + ")"}
                 : TerminalChoice{TerminalPicture::kSymbols256,
                                  "symbols in the 256-colour palette"};
    case TerminalRequest::kKitty:
      // The missing answer changes only the explanation, not the choice.
      return {TerminalPicture::kKitty,
              report.kitty_graphics
                  ? "kitty graphics protocol"
                  : "kitty graphics protocol, though the terminal did not answer its query"};
    case TerminalRequest::kSixel:
      return {TerminalPicture::kSixel,
              report.sixel ? "sixel"
                           : "sixel, though the terminal does not list it among its attributes"};
    case TerminalRequest::kAuto:
      break;
  }
  // Over SSH real pixels are not chosen unasked; the explanation names the options instead.
  if (!over_ssh && report.kitty_graphics) {
    return {TerminalPicture::kKitty,
            "real pixels, through the kitty graphics protocol the "
            "terminal answered for"};
  }
  if (!over_ssh && report.sixel) {
    return {TerminalPicture::kSixel,
            "real pixels as sixel, which the terminal lists among its "
            "attributes"};
  }
  std::string pixels;
  if (report.kitty_graphics) pixels = "--terminal=kitty";
  if (report.sixel) pixels += pixels.empty() ? "--terminal=sixel" : " or --terminal=sixel";
  // Can be non-empty only over SSH, because a local terminal with either protocol has returned by
  // now. With both it ends in "--terminal=kitty or --terminal=sixel".
  const std::string also =
      pixels.empty() ? "" : "; over SSH, real pixels only when asked for: " + pixels;
  // One sign of 24-bit colour is enough, from the environment or from the terminal's answers.
  // Kitty graphics counts as one here, which matters over SSH.
  const bool direct = colorterm == "truecolor" || colorterm == "24bit" ||
                      Contains(term, "direct") || Contains(term, "truecolor") ||
                      Contains(term, "24bit") || term == "xterm-kitty" || term == "wezterm" ||
                      term == "alacritty" || term == "foot" || term.starts_with("foot-") ||
                      report.kitty_graphics || report.direct_colour;
  if (direct) {
    // Names the sign that decided: COLORTERM first, then the terminal's answers, then TERM. A TERM
    // containing "direct" goes before the answers, so "xterm-direct" is given as the reason even
    // when the terminal answered.
    std::string why = !colorterm.empty() && (colorterm == "truecolor" || colorterm == "24bit")
                          ? "COLORTERM=" + std::string(colorterm)
                      : report.kitty_graphics && !Contains(term, "direct")
                          ? std::string("the terminal speaks the kitty graphics protocol")
                      : report.direct_colour && !Contains(term, "direct")
                          ? std::string("the terminal keeps a 24-bit colour it is given")
                          : "TERM=" + std::string(term);
    return {TerminalPicture::kHalfBlocks, "half blocks in 24-bit colour (" + why + ")" + also};
  }
  // Tested after direct colour, so TERM=linux with COLORTERM=truecolor still gets half blocks.
  if (few) {
    return {TerminalPicture::kSymbols16,
            "symbols in 16 colours (TERM=" + std::string(term) + ", no COLORTERM)" + also};
  }
  return {TerminalPicture::kSymbols256,
          "symbols in the 256-colour palette (TERM=" + std::string(term) +
              ", no COLORTERM=truecolor; set it if the terminal has 24-bit colour)" + also};
}

}  // namespace host
