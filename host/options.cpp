/*
 * Turns the command line into a HostOptions, or into an exit code when the run should not start.
 * CLI11 writes plain settings straight into the result, while those that need converting,
 * combining or inverting land in locals first. Once parsing has succeeded these are worked through
 * in turn, and the first that does not convert ends with code 2. Help and version text go to
 * `out`, complaints to `err`.
 */
#include "host/options.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <ostream>

#include "host/pc_keys.h"
#include "host/window/viewer_keys.h"
#include "platform/clock.h"

namespace host {

// Tries the form with hundredths, then the one without. The %c catches a character too many by
// raising the field count. The length is checked as well because %2u is content with one digit:
// 1:2:3 fills three fields but is only 5 characters long.
std::optional<platform::TimeOfDay> ParseTimeOfDay(const std::string& text) {
  // HH:MM:SS.hh, the hundredths optional.
  unsigned h = 0, m = 0, s = 0, hh = 0;
  char tail = 0;
  int fields = std::sscanf(text.c_str(), "%2u:%2u:%2u.%2u%c", &h, &m, &s, &hh, &tail);
  const bool with_hundredths = fields == 4 && text.size() == 11;
  if (!with_hundredths) {
    fields = std::sscanf(text.c_str(), "%2u:%2u:%2u%c", &h, &m, &s, &tail);
    if (fields != 3 || text.size() != 8) return std::nullopt;
    hh = 0;
  }
  // Checked while the values are still unsigned int, before the casts to 8 bits could cut them
  // down.
  if (h > 23 || m > 59 || s > 59 || hh > 99) return std::nullopt;
  return platform::TimeOfDay{static_cast<std::uint8_t>(h), static_cast<std::uint8_t>(m),
                             static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(hh)};
}

namespace {

// Both ends are inclusive: 10-20 is eleven frames and 5-5 is one. 10- leaves `last` at its
// maximum. -20 fails because the part before the dash is empty, and 1-2-3 because the second
// number stops at the second dash.
std::optional<FrameRange> ParseFrameRange(const std::string& text) {
  const std::size_t dash = text.find('-');
  if (dash == std::string::npos) return std::nullopt;
  FrameRange range;
  auto number = [](std::string_view part, std::uint64_t& value) {
    // from_chars stops quietly at the first character it cannot use, so the end pointer has to be
    // compared as well.
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    return ec == std::errc{} && end == part.data() + part.size() && !part.empty();
  };
  const std::string_view all(text);
  if (!number(all.substr(0, dash), range.first)) return std::nullopt;
  if (dash + 1 < text.size() && !number(all.substr(dash + 1), range.last)) return std::nullopt;
  if (range.first > range.last) return std::nullopt;
  return range;
}

// Short messages for the counts and times, in place of CLI11's ranges up to the type's maximum.
const CLI::Validator kWholeNumber(
    [](std::string& text) -> std::string {
      // An empty string tells CLI11 that the value is accepted; other text becomes the error
      // message. Only the characters are judged here, and a number too large for its type is left
      // to CLI11's conversion.
      if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos) return {};
      return "'" + text + "' is not a whole number";
    },
    "");
const CLI::Validator kNonNegativeSeconds(
    [](std::string& text) -> std::string {
      double value = 0;
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
      // The comparison also turns away NaN, and the end pointer turns away a unit, as in 2.5s.
      if (ec == std::errc{} && end == text.data() + text.size() && value >= 0) return {};
      return "'" + text + "' is not a number of seconds";
    },
    "");

std::string KeyNameList() {
  std::string names;
  for (const PcKey& key : AllPcKeys()) {
    if (!names.empty()) names += ' ';
    names += key.name;
  }
  return names;
}

}  // namespace

std::variant<HostOptions, int> ParseCommandLine(const std::string& program,
                                                const std::string& summary, int argc,
                                                const char* const* argv, std::ostream& out,
                                                std::ostream& err) {
  // CLI11 keeps references to the variables given to add_option and add_flag and writes through
  // them in parse, so `options` and the locals below must stay alive and in place until then.
  HostOptions options;
  CLI::App app{summary, program};
  app.set_version_flag("--version", program + " 0.1.0");
  app.get_formatter()->column_width(30);
  app.footer(
      "Keys of the window, never passed to the program:\n" + ViewerKeyHelp() +
      "Closing the window ends the program (exit code 0). With VGA_WINDOW_STATS=FILE in the "
      "environment the window writes its pacing figures to FILE at the end.\n\nKey names for "
      "--keys: " +
      KeyNameList() +
      "\n\nA run's last line on standard error says how it ended. The exit code is the "
      "program's own; 0 when the host stopped it (--frames, --seconds, the window closed); 1 "
      "when an output cannot be written or there is no display; 2 for a bad option; 130 and "
      "143 after SIGINT and SIGTERM.");

  app.add_flag("--headless", options.headless, "No window and no sleeping: run in virtual time");
  // Optional, so that --frames 0, a limit of zero frames, differs from no limit given.
  std::optional<std::uint64_t> frames;
  app.add_option("--frames", frames, "Stop after N frames")->type_name("N")->check(kWholeNumber);
  std::optional<double> seconds;
  app.add_option("--seconds", seconds, "Stop after S seconds of virtual time")
      ->type_name("S")
      ->check(kNonNegativeSeconds);
  std::string keys;
  app.add_option("--keys", keys,
                 "Key events at virtual times, comma-separated: esc@2.5 (pressed, released a "
                 "frame later), esc:down@2, esc:up@3.2, space@140f (frames)")
      ->type_name("LIST");
  std::string time;
  app.add_option("--time", time, "Time of day the machine reports (default: the real time)")
      ->type_name("HH:MM:SS.hh");
  // capture_default_str takes the value the variable holds at this moment, so the help shows the
  // defaults set in HostOptions. The same goes for --heap and --speed.
  app.add_option("--memory", options.memory_kib, "Conventional memory for DOS, in KiB")
      ->type_name("KIB")
      ->check(CLI::Range(0u, 640u))
      ->capture_default_str();
  app.add_option("--heap", options.heap_bytes, "Run-time heap size in bytes")
      ->type_name("BYTES")
      ->check(CLI::Range(0u, 16u * 1024 * 1024))
      ->capture_default_str();
  app.add_option("--speed", options.speed,
                 "Machine speed: scales the whole cost table (2 = twice as fast)")
      ->type_name("F")
      ->check(CLI::Range(0.01, 100.0))
      ->capture_default_str();
  // Plain strings, with empty standing for not given; only the non-empty ones are carried into
  // `options` after the parse.
  std::string dump_dir, png_dir, range;
  app.add_option("--dump", dump_dir,
                 "Write each frame to DIR/NNNNNN.vga (65,536 bytes of video memory, then 768 "
                 "of DAC) and DIR/index.tsv")
      ->type_name("DIR");
  app.add_option("--png", png_dir, "Write each frame to DIR/NNNNNN.png (320 x 200)")
      ->type_name("DIR");
  std::string video_path;
  app.add_option("--video", video_path,
                 "Record the frames to FILE with ffmpeg (1280 x 960, 4:3, 70.086 frames a "
                 "second; .mp4, .mkv, .mov in H.264)")
      ->type_name("FILE");
  app.add_option("--dump-frames", range,
                 "Limit --dump, --png and --video to frames A to B (A- for open)")
      ->type_name("A-B");
  // The default of 0 means the largest fit and cannot be typed, since the check admits 1 to 16.
  // That is why the help describes it in words instead of capturing it.
  app.add_option("--scale", options.window.scale,
                 "Window: starting size, N times 320 x 240 (320 x 200 with --no-aspect); "
                 "default: the largest that fits, at most 4")
      ->type_name("N")
      ->check(CLI::Range(1, 16));
  // The flag says the opposite of the setting it controls, so it is collected here and inverted
  // after the parse.
  bool square_pixels = false;
  app.add_flag("--no-aspect", square_pixels,
               "Window: square pixels instead of the 4:3 picture of the time");
  app.add_flag("--integer", options.window.integer_scaling, "Window: whole-number scaling only");
  app.add_flag("--fullscreen", options.window.fullscreen, "Window: start in fullscreen");
  app.add_flag("--vsync", options.window.vsync,
               "Window: present on the display's refresh instead of at each frame's deadline");
  std::string screenshot_dir;
  app.add_option("--screenshots", screenshot_dir,
                 "Window: directory for the screenshots of Ctrl+F12 (default: the current one)")
      ->type_name("DIR");

  // CLI11 reports help and version by throwing too, with types derived from ParseError, so their
  // handlers must stand before the general one.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    out << app.help();
    return 0;
  } catch (const CLI::CallForVersion&) {
    out << program << " 0.1.0\n";
    return 0;
  } catch (const CLI::ParseError& e) {
    err << program << ": " << e.what() << " (see --help)\n";
    return 2;
  }

  // For values that CLI11 accepted as text but that fail conversion here; it reports in the same
  // form as a parse error and with the same code.
  auto fail = [&](const std::string& message) {
    err << program << ": " << message << " (see --help)\n";
    return 2;
  };
  options.window.aspect_correct = !square_pixels;
  if (frames) options.frame_limit = *frames;
  if (seconds) {
    // Rounded down, where key times are rounded up: --seconds 2 is 140.17 retraces, so 140 frames,
    // numbers 0 to 139, are handed over within that time. The 1e-9 saves a product that rounding
    // left just under a whole number.
    const auto from_seconds =
        static_cast<std::uint64_t>(std::floor(*seconds * platform::kFramesPerSecond + 1e-9));
    // With both limits given the smaller wins: --frames 100 --seconds 2 stops after 100.
    options.frame_limit =
        options.frame_limit ? std::min(*options.frame_limit, from_seconds) : from_seconds;
  }
  if (!keys.empty()) {
    KeyScriptParse parsed = ParseKeyScript(keys);
    if (!parsed.error.empty()) return fail("--keys: " + parsed.error);
    options.keys = std::move(parsed.events);
  }
  if (!time.empty()) {
    options.time_of_day = ParseTimeOfDay(time);
    // An absent time of day means the real one, so a text that does not parse has to end the run
    // here instead of passing for no option.
    if (!options.time_of_day) return fail("--time: '" + time + "' is not HH:MM:SS.hh");
  }
  if (!dump_dir.empty()) options.dump_dir = dump_dir;
  if (!png_dir.empty()) options.png_dir = png_dir;
  if (!screenshot_dir.empty()) options.window.screenshot_dir = screenshot_dir;
  if (!video_path.empty()) options.video_path = video_path;
  // Without --dump-frames the range keeps its defaults, 0 to the largest number, which covers
  // every frame.
  if (!range.empty()) {
    const auto parsed = ParseFrameRange(range);
    if (!parsed) return fail("--dump-frames: '" + range + "' is not A-B with A <= B");
    options.output_frames = *parsed;
  }
  return options;
}

}  // namespace host
