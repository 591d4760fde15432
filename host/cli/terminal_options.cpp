/*
 * Declares the terminal options and turns their text into a display mode and a byte rate in
 * HostOptions. The words are collected in TerminalValues first; CheckTerminal then judges them
 * together with the window's and outputs' options, because a terminal run excludes some of those.
 * The mode names appear in the help, in IsOptionalValueWord and in CheckTerminal, and a new mode
 * has to be added to all three.
 */
#include <string_view>
#include <utility>

#include "host/cli/option_groups.h"
#include "host/run/option_values.h"

namespace host {

std::vector<OptionEntry> TerminalOptionEntries(TerminalValues& terminal) {
  return {
      ValueAfterEquals("--terminal", "[=auto|blocks|symbols|kitty|sixel]", terminal.request,
                       "Live in this terminal instead of a window: half blocks in 24-bit colour "
                       "(=blocks), symbols in 256 or 16 colours (=symbols), or real pixels "
                       "(=kitty, =sixel); =auto (the default) picks by what the terminal says"),
      Value("--terminal-rate", "BYTES", terminal.rate,
            "With --terminal: send the terminal at most BYTES a second on average, leaving "
            "frames out (default and 0: none; the pace is then what the terminal takes)"),
  };
}

// Matches whole words exactly: "sixel" after --terminal is a mode, "Sixel" or "six" is not.
bool IsOptionalValueWord(std::string_view option, std::string_view word) {
  if (option != "--terminal") return false;
  for (const std::string_view mode : {"auto", "blocks", "symbols", "kitty", "sixel"}) {
    if (word == mode) return true;
  }
  return false;
}

std::string CheckTerminal(const TerminalValues& terminal, const WindowValues& window,
                          const OutputValues& outputs, HostOptions& options) {
  if (!terminal.request) {
    // A rate without a terminal is refused even before its number is looked at.
    if (terminal.rate) return "--terminal-rate is for --terminal";
    return {};
  }
  if (terminal.rate) {
    std::uint64_t rate = 0;
    const WholeNumberRange range{0, 1'000'000'000, " bytes a second", "a rate"};
    if (std::string refusal = CheckWholeNumber("--terminal-rate", *terminal.rate, range, rate);
        !refusal.empty()) {
      return refusal;
    }
    options.terminal_rate = rate;
  }
  const std::string& request = *terminal.request;
  // An empty request counts as auto, the default.
  if (request.empty() || request == "auto") {
    options.terminal = TerminalRequest::kAuto;
  } else if (request == "blocks") {
    options.terminal = TerminalRequest::kBlocks;
  } else if (request == "symbols") {
    options.terminal = TerminalRequest::kSymbols;
  } else if (request == "kitty") {
    options.terminal = TerminalRequest::kKitty;
  } else if (request == "sixel") {
    options.terminal = TerminalRequest::kSixel;
  } else {
    return "--terminal: " + Quoted(request) + " is not auto, blocks, symbols, kitty or sixel";
  }
  // Needs the headless flag to be set already, so the words must all be read before this check.
  if (options.headless) return "--terminal and --headless exclude each other";
  // The terminal fits the picture to its own size and has none of the window's drawing.
  if (const char* option = GivenWindowOption(window, outputs, options)) {
    return std::string(option) + " is for the window, not --terminal";
  }
  return {};
}

}  // namespace host
