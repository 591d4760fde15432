#include <utility>

#include "host/cli/option_groups.h"
#include "host/cli/option_values.h"

namespace host {

std::vector<OptionEntry> TerminalOptionEntries(TerminalValues& terminal) {
  return {
      ValueAfterEquals("--terminal", "[=auto|kitty|sixel]", terminal.request,
                       "Live in this terminal instead of a window: half blocks in 24-bit colour "
                       "(or symbols where it has 256 colours or fewer), or real pixels with "
                       "=kitty or =sixel; =auto (the default) picks by what the terminal says"),
  };
}

std::string CheckTerminal(const TerminalValues& terminal, const WindowValues& window,
                          const OutputValues& outputs, HostOptions& options) {
  if (!terminal.request) return {};
  const std::string& request = *terminal.request;
  if (request.empty() || request == "auto") {
    options.terminal = TerminalRequest::kAuto;
  } else if (request == "kitty") {
    options.terminal = TerminalRequest::kKitty;
  } else if (request == "sixel") {
    options.terminal = TerminalRequest::kSixel;
  } else {
    return "--terminal: " + Quoted(request) + " is not auto, kitty or sixel";
  }
  if (options.headless) return "--terminal and --headless exclude each other";
  // The terminal fits the picture to its own size and has none of the window's drawing.
  const std::pair<const char*, bool> window_only[] = {
      {"--scale", window.scale.has_value()},
      {"--no-aspect", window.square_pixels},
      {"--integer", options.window.integer_scaling},
      {"--fullscreen", options.window.fullscreen},
      {"--vsync", options.window.vsync},
      {"--renderer", window.renderer.has_value()},
      {"--screenshots", outputs.screenshot_dir.has_value()}};
  for (const auto& [option, given] : window_only) {
    if (given) return std::string(option) + " is for the window, not --terminal";
  }
  return {};
}

}  // namespace host
