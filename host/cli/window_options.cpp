/*
 * Declares the window's options, judges their values and finds those that clash with a run without
 * a window. Flags mostly go straight into WindowOptions, while --scale, --renderer and --no-aspect
 * wait in WindowValues for a check to convert them. GivenWindowOption is the one list of
 * window-only options, used by CheckHeadless here and by CheckTerminal, so a new window option
 * belongs there too.
 */
#include <utility>

#include "host/cli/option_groups.h"
#include "host/run/option_values.h"

namespace host {

namespace {

constexpr std::uint64_t kMaxScale = 16;

}  // namespace

std::vector<OptionEntry> WindowOptionEntries(WindowValues& window, WindowOptions& options) {
  return {
      Value("--scale", "N", window.scale,
            "Window: starting size, N times 320 x 240 (320 x 200 with --no-aspect), 1 to " +
                std::to_string(kMaxScale) + "; default: the largest that fits, at most 4"),
      Flag("--no-aspect", window.square_pixels,
           "Window and --video: square pixels instead of the 4:3 picture of the time"),
      Flag("--integer", options.integer_scaling, "Window: whole-number scaling only"),
      Flag("--crt", options.crt,
           "Window: as a CRT showed it, each line with a darker gap below (from 2 window rows a "
           "line up); screenshots and files stay raw"),
      Flag("--fullscreen", options.fullscreen, "Window: start in fullscreen"),
      Flag("--vsync", options.vsync,
           "Window: present on the display's refresh instead of at each frame's deadline"),
      Flag("--inspect", options.inspect,
           "Window: the inspector beside the picture (palette, pixel under the pointer, the "
           "frame's events); Ctrl+F8 shows or hides it"),
      Value("--renderer", "gpu|software", window.renderer,
            "Window: gpu (SDL's renderer) or software (our own scaler); default: by the OpenGL "
            "there is"),
  };
}

// Stores --no-aspect the other way round, as aspect_correct. This comes before the early return so
// that it also takes effect without --scale.
std::string CheckWindowSize(const WindowValues& window, WindowOptions& options) {
  options.aspect_correct = !window.square_pixels;
  if (!window.scale) return {};
  std::uint64_t scale = 0;
  const WholeNumberRange limits{1, kMaxScale, "", "a scale"};
  if (auto error = CheckWholeNumber("--scale", *window.scale, limits, scale); !error.empty()) {
    return error;
  }
  // At most 16 after the check, so it fits an int.
  options.scale = static_cast<int>(scale);
  return {};
}

// Leaves options.renderer untouched when nothing was given. The names are compared exactly, so
// "GPU" is refused.
std::string CheckWindowRenderer(const WindowValues& window, WindowOptions& options) {
  if (!window.renderer) return {};
  if (*window.renderer == "gpu") {
    options.renderer = WindowRenderer::kGpu;
  } else if (*window.renderer == "software") {
    options.renderer = WindowRenderer::kSoftware;
  } else {
    return "--renderer: " + Quoted(*window.renderer) + " is not gpu or software";
  }
  return {};
}

// Returns the first given option in the table's order, or null for none: with both --vsync and
// --crt it names --crt. The names are string literals, so the pointer stays valid after the table
// is gone.
const char* GivenWindowOption(const WindowValues& window, const OutputValues& outputs,
                              const HostOptions& options) {
  // --scale and --renderer count as given by the presence of their text, whatever it says, so this
  // does not depend on their own checks having run.
  const std::pair<const char*, bool> window_only[] = {
      {"--scale", window.scale.has_value()},
      // A video's picture takes it too: with --video it is no longer the window's alone.
      {"--no-aspect", window.square_pixels && !outputs.video_path},
      {"--integer", options.window.integer_scaling},
      {"--crt", options.window.crt},
      {"--fullscreen", options.window.fullscreen},
      {"--vsync", options.window.vsync},
      {"--inspect", options.window.inspect},
      {"--renderer", window.renderer.has_value()},
      {"--screenshots", outputs.screenshot_dir.has_value()}};
  for (const auto& [option, given] : window_only) {
    if (given) return option;
  }
  return nullptr;
}

// Refuses what needs a window or a live viewer. It reads flags from `options`, so it must run
// after the command line is taken in; without --headless it has nothing to object to.
std::string CheckHeadless(const RunValues& run, const WindowValues& window,
                          const OutputValues& outputs, const HostOptions& options) {
  if (!options.headless) return {};
  if (const char* option = GivenWindowOption(window, outputs, options)) {
    return std::string(option) + " is for the window, not --headless";
  }
  // These two need no window, and a live run in a terminal may use them, so they are refused here
  // and not through the shared list.
  if (run.start_at) return "--start-at is for a live run, not --headless";
  if (options.window.start_paused) return "--paused is for a live run, not --headless";
  return {};
}

}  // namespace host
