/*
 * Runs the command line parser on word lists and checks what comes back: either the options or an
 * exit code, with the text written to each stream. Parse supplies the program name and captures
 * both streams, and the table tests feed it one case after another. Refusals must give code 2 and
 * a single short line, accepted forms must leave the error stream empty. The later tests add key
 * files on disk, whose "# run:" line supplies values that the command line can override. Two tests
 * call the quoting and wrapping helpers directly, since messages and help depend on them.
 */
#include "host/cli/options.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

#include "host/outputs/video_export.h"

namespace {

// What one parse left behind: the options when the words were accepted, otherwise the exit code,
// which is 0 after --help and 2 after a refusal.
struct Parsed {
  std::variant<host::HostOptions, int> result;
  std::string out;
  std::string err;
};

Parsed Parse(std::vector<std::string> args) {
  // The name goes in before any c_str() is taken, because inserting moves the strings and would
  // leave earlier pointers dangling. From here on args must stay unchanged until the parser
  // returns.
  args.insert(args.begin(), "prog");
  std::vector<const char*> argv;
  for (const auto& a : args) argv.push_back(a.c_str());
  std::ostringstream out, err;
  auto result = host::ParseCommandLine("prog", "A test program", static_cast<int>(argv.size()),
                                       argv.data(), out, err);
  return {std::move(result), out.str(), err.str()};
}

std::string Frame(std::uint64_t n) {
  return std::to_string(n);
}

int Occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  // The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
  // twice in "aaa".
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(HostOptions, BadValuesEndWithOneLineAndCode2) {
  struct Case {
    std::vector<std::string> args;
    // When empty, the case is held only to the general rules checked in the loop below: code 2,
    // one line, the prefix and the length.
    std::string line;  // the whole line, when its wording matters
  };
  // Frames count from 0, so the longest run is kLastFrame + 1 frames and kLastFrame + 2 is the
  // first count refused. As a frame number, in --start-at or --dump-frames, kLastFrame + 1 is
  // already too large.
  const std::string last = Frame(host::kLastFrame);
  // Many cases break just one rule, so the message shows which check fired. 324x243 is exactly 4:3
  // (324 * 3 = 243 * 4 = 972) and large enough, so only its odd side is left to refuse; 8192x6144
  // is 4:3 too and fails on size alone. With --no-aspect the smallest size changes from 320x240 to
  // 320x200, which 320x180 misses. Paths are compared after normalising: frames/./x/../v.mkv is
  // frames/v.mkv and so lies inside frames/.
  const Case cases[] = {
      {{"--frames", "many"}, ""},
      {{"--frames", "-3"}, ""},
      {{"--frames", "-5"}, "prog: --frames: '-5': a count of frames cannot be negative\n"},
      {{"--frames", " 1"}, ""},
      {{"--frames", "+1"}, ""},
      {{"--frames", "-0"}, ""},
      {{"--frames", "0x10"}, ""},
      {{"--frames", ""}, ""},
      {{"--frames", "18446744073709551616"}, ""},
      {{"--frames", Frame(host::kLastFrame + 2)},
       "prog: --frames: '" + Frame(host::kLastFrame + 2) + "' is more than " +
           Frame(host::kLastFrame + 1) + " frames, the longest run\n"},
      {{"--frames", std::string(100'000, '9')},
       "prog: --frames: '" + std::string(40, '9') + "'... is more than " +
           Frame(host::kLastFrame + 1) + " frames, the longest run\n"},
      {{"--seconds", "-1"}, ""},
      {{"--seconds", "inf"}, ""},
      {{"--seconds", "nan"}, ""},
      {{"--seconds", "1e308"}, ""},
      {{"--seconds", "1" + std::string(400, '0')}, ""},
      {{"--seconds", "9159258"}, ""},
      {{"--keys", "esc"}, ""},
      {{"--keys", "nokey@1"}, "prog: --keys: unknown key 'nokey' (see --help for key names)\n"},
      {{"--keys", "esc:sideways@1"}, ""},
      {{"--keys", "esc@1,,a@2"}, ""},
      {{"--keys", "esc@soon"}, ""},
      {{"--keys", ""}, ""},
      {{"--keys", "esc@" + last + "f"}, ""},
      {{"--keys", "esc@18446744073709551615f"}, ""},
      {{"--keys", std::string(100'000, 'a')}, ""},
      {{"--time", "25:00:00.00"}, ""},
      {{"--time", "12:00"}, ""},
      {{"--time", " 1: 2: 3"}, ""},
      {{"--time", "+1:+2:+3"}, ""},
      {{"--time", "-0:00:00"}, ""},
      {{"--time", "12:00:00. 1"}, ""},
      {{"--time", "12:00:00.1"}, ""},
      {{"--time", "a\nb"}, "prog: --time: 'a\\nb' is not a time of day HH:MM:SS or HH:MM:SS.hh\n"},
      {{"--memory", "641"}, "prog: --memory: '641' is more than 640 KiB\n"},
      {{"--memory", "+1"}, ""},
      {{"--heap", "-5"}, ""},
      {{"--heap", "16777217"}, ""},
      {{"--speed", "0"}, "prog: --speed: '0' is not in the range 0.01 to 100\n"},
      {{"--speed", "nan"}, ""},
      {{"--speed", "inf"}, ""},
      {{"--speed", "1e1"}, ""},
      {{"--speed", "100.01"}, ""},
      {{"--dump-frames", "9-3"}, ""},
      {{"--dump-frames", "x"}, ""},
      {{"--start-at", "soon"}, "prog: --start-at: 'soon' is not seconds (2.5) or frames (140f)\n"},
      {{"--start-at", Frame(host::kLastFrame + 1) + "f"}, ""},
      {{"--paused=1"}, ""},
      {{"--video-quality", "max"},
       "prog: --video-quality: 'max' is not draft, good, best, share or lossless\n"},
      {{"--renderer", "vulkan"}, "prog: --renderer: 'vulkan' is not gpu or software\n"},
      {{"--video", "a.mp4", "--video-quality", "lossless"}, ""},
      {{"--dump-frames", "-5"}, ""},
      {{"--dump-frames", "0-" + Frame(host::kLastFrame + 1)}, ""},
      {{"--dump-frames", Frame(host::kLastFrame + 1) + "-"}, ""},
      // A file written whole at the end is renamed into place: never onto another output.
      {{"--video", "run/v.mp4", "--record-keys", "run/v.mp4"},
       "prog: --record-keys: run/v.mp4 is also the --video file\n"},
      {{"--dump", "run", "--record-keys", "run/index.tsv"},
       "prog: --record-keys: run/index.tsv lies inside the --dump directory, which the run "
       "writes\n"},
      {{"--png", "frames/", "--video", "frames/./x/../v.mkv"},
       "prog: --video: frames/./x/../v.mkv lies inside the --png directory, which the run "
       "writes\n"},
      {{"--record-keys", "/dev/null", "--terminal"},
       "prog: --record-keys: /dev/null exists and is not a plain file; name a new file or a plain "
       "one\n"},
      {{"--events", ""}, "prog: --events: empty file name\n"},
      {{"--dump", "run", "--events", "run/events.tsv"},
       "prog: --events: run/events.tsv lies inside the --dump directory, which the run writes\n"},
      {{"--video", "run.mkv", "--events", "run.mkv"},
       "prog: --video: run.mkv is also the --events file\n"},
      {{"--events", "/dev/null"},
       "prog: --events: /dev/null exists and is not a plain file; name a new file or a plain "
       "one\n"},
      {{"--events", "."}, ""},
      {{"--bogus"}, "prog: unknown option '--bogus' (see --help)\n"},
      {{"stray"}, ""},
      {{"--", "stray"}, ""},
      {{"-headless"}, "prog: unknown option '-headless'; did you mean '--headless'?\n"},
      {{"-frames=5"}, ""},
      {{"-x"}, ""},
      {{"-5"}, ""},
      {{"--headless=0"}, ""},
      {{"--frames", "1", "--frames", "2"}, ""},
      {{"--png"}, ""},
      {{"--png", "--headless"}, ""},
      {{"--scale", "0"}, ""},
      {{"--scale", "17"}, ""},
      {{"--png", ""}, "prog: --png: empty directory name\n"},
      {{"--png="}, ""},
      {{"--dump", ""}, ""},
      {{"--screenshots", ""}, ""},
      {{"--video", ""}, ""},
      {{"--video", "out"}, ""},
      {{"--video", "out.xyz"},
       "prog: --video: 'out.xyz' is not a kind of file we write (" + host::VideoContainerNames() +
           ")\n"},
      // A headless run refuses what only a live one or the window can use, as the terminal
      // refuses the window's options.
      {{"--headless", "--scale", "2"}, "prog: --scale is for the window, not --headless\n"},
      {{"--crt", "--headless"}, "prog: --crt is for the window, not --headless\n"},
      {{"--headless", "--screenshots", "shots"},
       "prog: --screenshots is for the window, not --headless\n"},
      {{"--headless", "--start-at", "3"}, "prog: --start-at is for a live run, not --headless\n"},
      {{"--headless", "--paused"}, "prog: --paused is for a live run, not --headless\n"},
      {{"--headless", "--inspect"}, "prog: --inspect is for the window, not --headless\n"},
      // The video's size and kind.
      {{"--video", "a.mp4", "--video-size", "1280x720"},
       "prog: --video-size: '1280x720' is not 4:3 (640x480, 1280x960), the picture's shape on "
       "the monitors of the time; --no-aspect takes any shape\n"},
      {{"--video", "a.mp4", "--video-size", "160x120"},
       "prog: --video-size: '160x120' is smaller than the picture, 320x240\n"},
      {{"--video", "a.mp4", "--no-aspect", "--video-size", "320x180"},
       "prog: --video-size: '320x180' is smaller than the picture, 320x200\n"},
      {{"--video", "a.mp4", "--video-size", "8192x6144"},
       "prog: --video-size: '8192x6144' is larger than 4096 on a side\n"},
      {{"--video", "a.mp4", "--video-size", "324x243"},
       "prog: --video-size: '324x243' has an odd side, which 4:2:0 video cannot hold\n"},
      {{"--video", "a.mp4", "--video-size", "640*480"},
       "prog: --video-size: '640*480' is not WIDTHxHEIGHT, such as 640x480\n"},
      {{"--video", "a.mp4", "--video-size", "x480"}, ""},
      {{"--video-size", "640x480"}, "prog: --video-size is for --video\n"},
      {{"--video", "a.gif", "--video-quality", "best"},
       "prog: --video-quality is for mp4, mkv, mov and webm: a gif holds every frame exactly\n"},
      {{"--headless", "--no-aspect"}, "prog: --no-aspect is for the window, not --headless\n"},
      // A clip's ends: frames, bare or with f, or seconds with s.
      {{"--dump-frames", "10s-5s"}, ""},
      {{"--dump-frames", "10fs-"}, ""},
      {{"--dump-frames", "s-"}, ""},
      {{"--dump-frames", "10-1e3s"}, ""},
      {{"--dump-frames", "9159258s-"}, ""},
  };
  for (const Case& c : cases) {
    std::string shown = c.args[0];
    // Some values are 100,000 characters long, so the failure label takes only the first 50.
    if (c.args.size() > 1) shown.append(" ").append(c.args[1].substr(0, 50));
    const Parsed parsed = Parse(c.args);
    // std::get<int> would throw on accepted options and end the whole test, so the case is
    // reported here and the loop moves on.
    if (!std::holds_alternative<int>(parsed.result)) {
      ADD_FAILURE() << "accepted: " << shown;
      continue;
    }
    EXPECT_EQ(std::get<int>(parsed.result), 2) << shown;
    EXPECT_EQ(std::count(parsed.err.begin(), parsed.err.end(), '\n'), 1) << parsed.err;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(parsed.err.rfind("prog: ", 0), 0u) << parsed.err;
    // The bound holds for the 100,000 character values as well, which is possible only if the
    // message cuts what it echoes.
    EXPECT_LT(parsed.err.size(), 160u) << shown;
    // "(see --help)" once at most, however the message was put together.
    EXPECT_LE(Occurrences(parsed.err, "--help"), 1) << parsed.err;
    EXPECT_EQ(parsed.out, "") << shown;
    if (!c.line.empty()) {
      EXPECT_EQ(parsed.err, c.line);
    }
  }
}

TEST(HostOptions, DocumentedFormsAreAccepted) {
  struct Case {
    std::vector<std::string> args;
    // A plain function pointer: the lambdas below convert to it because they capture nothing, so
    // they can use constants such as host::kLastFrame but no locals of the test.
    void (*check)(const host::HostOptions&);
  };
  // The edges of each range are here as accepted values, next to the refused ones in the test
  // above: 16 against 17 for --scale, 16777216 against 16777217 for --heap. Leading zeros stay
  // decimal, so 007 is 7. A --seconds value becomes a count of whole frames that fit, so a tiny
  // fraction gives 0 frames rather than an error. A single comma after the last key event is
  // allowed, and the tap before it still counts as two events.
  const Case cases[] = {
      {{"--time", "07:08:09"},
       [](const host::HostOptions& o) {
         // Hundredths left out are 0. When they are given, both digits are needed, as 12:00:00.1
         // is refused above.
         EXPECT_EQ(o.time_of_day, (platform::TimeOfDay{7, 8, 9, 0}));
       }},
      {{"--time", "23:59:59.99"},
       [](const host::HostOptions& o) {
         EXPECT_EQ(o.time_of_day, (platform::TimeOfDay{23, 59, 59, 99}));
       }},
      {{"--frames", "007"}, [](const host::HostOptions& o) { EXPECT_EQ(o.frame_limit, 7u); }},
      {{"--frames=5"}, [](const host::HostOptions& o) { EXPECT_EQ(o.frame_limit, 5u); }},
      {{"--frames", Frame(host::kLastFrame + 1)},
       [](const host::HostOptions& o) { EXPECT_EQ(o.frame_limit, host::kLastFrame + 1); }},
      {{"--seconds", "0"}, [](const host::HostOptions& o) { EXPECT_EQ(o.frame_limit, 0u); }},
      {{"--seconds", "9159257"},
       [](const host::HostOptions& o) { EXPECT_LE(o.frame_limit, host::kLastFrame + 1); }},
      {{"--seconds", "0." + std::string(400, '0') + "1"},
       [](const host::HostOptions& o) { EXPECT_EQ(o.frame_limit, 0u); }},
      {{"--speed", "0.01"}, [](const host::HostOptions& o) { EXPECT_DOUBLE_EQ(o.speed, 0.01); }},
      {{"--speed", "100"}, [](const host::HostOptions& o) { EXPECT_DOUBLE_EQ(o.speed, 100); }},
      {{"--memory", "0"}, [](const host::HostOptions& o) { EXPECT_EQ(o.memory_kib, 0u); }},
      {{"--heap", "16777216"},
       [](const host::HostOptions& o) { EXPECT_EQ(o.heap_bytes, 16777216u); }},
      {{"--scale", "16"}, [](const host::HostOptions& o) { EXPECT_EQ(o.window.scale, 16); }},
      {{"--dump-frames", "0-" + Frame(host::kLastFrame)},
       [](const host::HostOptions& o) { EXPECT_EQ(o.output_frames.last, host::kLastFrame); }},
      // The word after an option is its value, dash or not.
      {{"--video", "-x.mp4"},
       [](const host::HostOptions& o) { EXPECT_EQ(o.video_path, "-x.mp4"); }},
      {{"--video", "run.WEBM"},
       [](const host::HostOptions& o) { EXPECT_EQ(o.video_path, "run.WEBM"); }},
      {{"--events", "-e.tsv", "--dump-frames", "3-"},
       [](const host::HostOptions& o) { EXPECT_EQ(o.events_path, "-e.tsv"); }},
      {{"--keys", "esc@1,"}, [](const host::HostOptions& o) { EXPECT_EQ(o.keys.size(), 2u); }},
      {{"--start-at", "140f", "--paused"},
       [](const host::HostOptions& o) {
         EXPECT_EQ(o.start_at_frame, 140u);
         EXPECT_TRUE(o.window.start_paused);
       }},
      {{"--video-quality", "lossless", "--renderer", "software"},
       [](const host::HostOptions& o) {
         EXPECT_EQ(o.video_quality, host::VideoQuality::kLossless);
         EXPECT_EQ(o.window.renderer, host::WindowRenderer::kSoftware);
       }},
      // As --start-at and --keys take seconds: 10 s is frame 700, 15 s frame 1051.
      {{"--dump-frames", "10s-15s"},
       [](const host::HostOptions& o) {
         // 10 s is retrace 700.86, rounded up to 701, which hands over frame 700. 15 s is retrace
         // 1051.29, rounded up to 1052, so frame 1051.
         EXPECT_EQ(o.output_frames.first, 700u);
         EXPECT_EQ(o.output_frames.last, 1051u);
       }},
      {{"--dump-frames", "700f-15s"},
       [](const host::HostOptions& o) {
         // Each end carries its own unit, so frames and seconds may be mixed in one range.
         EXPECT_EQ(o.output_frames.first, 700u);
         EXPECT_EQ(o.output_frames.last, 1051u);
       }},
      {{"--dump-frames", "2.5s-"},
       [](const host::HostOptions& o) {
         EXPECT_EQ(o.output_frames.first, 175u);
         // An open end is stored as the largest 64-bit number, not as kLastFrame, so no frame of a
         // run lies past it.
         EXPECT_EQ(o.output_frames.last, std::numeric_limits<std::uint64_t>::max());
       }},
      {{"--video", "a.mp4"},
       [](const host::HostOptions& o) {
         // The default is four times the 320x240 picture. A gif gets twice, 640x480, and its kind
         // is recognised from .GIF in capitals as well.
         EXPECT_EQ(o.video_size, (host::VideoSize{1280, 960}));
       }},
      {{"--video", "a.GIF"},
       [](const host::HostOptions& o) {
         EXPECT_EQ(o.video_size, (host::VideoSize{640, 480}));
       }},
      {{"--headless", "--video", "a.mp4", "--no-aspect"},
       [](const host::HostOptions& o) {
         // Without the aspect correction the picture is 320x200, and four times that is 1280x800.
         EXPECT_EQ(o.video_size, (host::VideoSize{1280, 800}));
       }},
      {{"--headless", "--video", "a.webm", "--no-aspect", "--video-size", "1920x1080"},
       [](const host::HostOptions& o) {
         // 1920x1080 is not 4:3 and passes only because --no-aspect is given with it.
         EXPECT_EQ(o.video_size, (host::VideoSize{1920, 1080}));
       }},
      {{"--video", "a.apng", "--video-size", "320x240", "--video-quality", "lossless"},
       [](const host::HostOptions& o) {
         // The smallest size allowed, equal to the picture itself. Lossless is accepted for apng,
         // whereas the same word is refused for mp4 above.
         EXPECT_EQ(o.video_size, (host::VideoSize{320, 240}));
       }},
      // The first frame handed over at or after 2.5 s, as a key at 2.5 s would enter.
      {{"--start-at", "2.5"},
       [](const host::HostOptions& o) { EXPECT_EQ(o.start_at_frame, 175u); }},
  };
  for (const Case& c : cases) {
    const Parsed parsed = Parse(c.args);
    if (!std::holds_alternative<host::HostOptions>(parsed.result)) {
      ADD_FAILURE() << c.args[0] << ": " << parsed.err;
      continue;
    }
    // An accepted command line must also print no warning.
    EXPECT_EQ(parsed.err, "");
    c.check(std::get<host::HostOptions>(parsed.result));
  }
}

TEST(HostOptions, LimitsAndSettingsAreParsed) {
  const Parsed parsed =
      Parse({"--headless", "--frames", "500", "--seconds", "2", "--time", "07:08:09.10", "--memory",
             "100", "--heap", "1000", "--speed", "2.5", "--dump-frames", "10-"});
  // A reference into parsed, which therefore has to live to the end of the test. If the words were
  // refused, std::get throws and the test fails here.
  const auto& options = std::get<host::HostOptions>(parsed.result);
  EXPECT_TRUE(options.headless);
  EXPECT_EQ(options.frame_limit, 140u);  // two seconds at 70.086 Hz, the smaller limit
  EXPECT_EQ(options.time_of_day, (platform::TimeOfDay{7, 8, 9, 10}));
  EXPECT_EQ(options.memory_kib, 100u);
  EXPECT_EQ(options.heap_bytes, 1000u);
  EXPECT_DOUBLE_EQ(options.speed, 2.5);
  EXPECT_EQ(options.output_frames.first, 10u);
  // The range starts at 10 inclusive and has no end, so 9 is outside and a million inside.
  EXPECT_FALSE(options.output_frames.Contains(9));
  EXPECT_TRUE(options.output_frames.Contains(1'000'000));
}

TEST(HostOptions, EchoedValuesAreQuotedEscapedAndCut) {
  // One character, two bytes in UTF-8. The 41 of them below take 82 bytes, and the cut must come
  // after 40 characters, which is byte 80, not after 40 bytes.
  const std::string e_acute = "\xC3\xA9";
  std::string forty_one_accents;
  for (int i = 0; i < 41; ++i) forty_one_accents += e_acute;
  // The limit of 40 counts characters as shown: after 39 letters a newline would take two places
  // as \n, 41 in all, so it is dropped and the dots follow. The control characters are escaped
  // because a terminal would act on them. Some literals are split after a hex escape because \x
  // takes as many hex digits as follow: "\x9B31" would be read as one number, and so would an
  // escape followed by c.
  const struct {
    std::string value;
    std::string shown;
  } cases[] = {
      {"out.mp4", "'out.mp4'"},
      {"", "''"},
      {"a\nb\tc\rd", "'a\\nb\\tc\\rd'"},
      {"\x1b[31m\x7f", "'\\x1b[31m\\x7f'"},
      {std::string(40, 'x'), "'" + std::string(40, 'x') + "'"},
      {std::string(41, 'x'), "'" + std::string(40, 'x') + "'..."},
      // An escape that would cross the 40th character is left out whole.
      {std::string(39, 'x') + "\n", "'" + std::string(39, 'x') + "'..."},
      // A character of several bytes counts once and is never split.
      {forty_one_accents, "'" + forty_one_accents.substr(0, 80) + "'..."},
      // Bytes that continue no sequence count one each, or they would never be cut.
      {std::string(100, '\x80'), "'" + std::string(40, '\x80') + "'..."},
      // C1 controls (CSI, U+009B) and the controls that turn text right to left, by number.
      {"a\xC2\x9B"
       "31mb\xE2\x80\xAE"
       "c\xE2\x81\xA6",
       "'a\\u009b31mb\\u202ec\\u2066'"},
      {"\xE2\x80\xAD\xE2\x80\xAC", "'\\u202d\\u202c'"},
  };
  for (const auto& c : cases) EXPECT_EQ(host::Quoted(c.value), c.shown);
}

TEST(HostOptions, HelpNamesEveryOption) {
  const Parsed parsed = Parse({"--help"});
  // Help is a success: code 0, with its text on the output stream, not the error stream.
  EXPECT_EQ(std::get<int>(parsed.result), 0);
  for (const char* option :
       {"--headless",    "--frames",       "--seconds",     "--keys",        "--time",
        "--memory",      "--heap",         "--speed",       "--dump",        "--png",
        "--dump-frames", "--scale",        "--no-aspect",   "--integer",     "--fullscreen",
        "--vsync",       "--video",        "--screenshots", "--help",        "--version",
        "kpenter",       "lshift",         "--crt",         "--record-keys", "--start-at",
        "--paused",      "Ctrl+Left",      "Ctrl+End",      "--inspect",     "--events",
        "--video-size",  "--video-quality"}) {
    EXPECT_NE(parsed.out.find(option), std::string::npos) << option;
  }
  // The kinds of video, as the help wraps them.
  // (Built by appending: GCC 12 at -O3 takes a replace in place for an overlapping copy.)
  std::string help_words;
  // Undoes the wrapping so that a list broken across lines can be found as one string. Each
  // newline followed by at least two blanks becomes a single blank: "mp4,\n    mkv" turns into
  // "mp4, mkv".
  for (std::size_t at = 0; at < parsed.out.size();) {
    const std::size_t wrap = parsed.out.find("\n  ", at);
    // No further break: the rest of the text is taken as it is. Without leaving here, the
    // subtraction below would work on npos.
    if (wrap == std::string::npos) {
      help_words.append(parsed.out, at);
      break;
    }
    help_words.append(parsed.out, at, wrap - at).append(" ");
    // Skips the newline's whole indentation. If nothing but blanks follows, the result is npos,
    // which is past the size and ends the loop.
    at = parsed.out.find_first_not_of(' ', wrap + 1);
  }
  EXPECT_NE(help_words.find(host::VideoContainerNames()), std::string::npos);
  // The help must state the longest run as the number of frames that --frames accepts.
  EXPECT_NE(parsed.out.find(std::to_string(host::kLastFrame + 1)), std::string::npos);
  EXPECT_EQ(std::get<int>(Parse({"-h"}).result), 0);
  // Read at 80 columns, in a terminal and in the manual page made from it.
  std::istringstream lines(parsed.out);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

TEST(HostOptions, HelpTextIsWrappedBetweenWords) {
  struct Case {
    const char* text;
    // The width counts from column 0 and includes the indent. The indent goes before each
    // continued line, and first_column is where the text starts on a line already begun by the
    // caller.
    std::size_t width, indent, first_column;
    const char* wrapped;
  };
  // In the third case the text starts at column 4, so "a bb" ends exactly at 8 and ccc moves to
  // the next line behind four blanks; the first line itself gets no padding. A word longer than
  // the width stands whole on its own line instead of being split, and newlines already in the
  // text are kept, empty lines included.
  const Case cases[] = {
      {"a bb ccc dddd", 6, 0, 0, "a bb\nccc\ndddd"},
      {"a bb ccc dddd", 8, 2, 0, "a bb ccc\n  dddd"},
      {"a bb ccc", 8, 4, 4, "a bb\n    ccc"},
      {"toolongword x", 4, 0, 0, "toolongword\nx"},
      {"one\n\ntwo three", 5, 0, 0, "one\n\ntwo\nthree"},
      {"", 10, 0, 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host::WrapText(c.text, c.width, c.indent, c.first_column), c.wrapped) << c.text;
  }
}

}  // namespace

// A key file in the test's own directory, removed when the test ends.
class KeyFile {
 public:
  // The process id keeps test programs running at the same time apart, and the counter separates
  // files alive together in one test, such as the LF and CR LF pair below.
  explicit KeyFile(const std::string& contents)
      : path_(std::filesystem::temp_directory_path() /
              ("options_test_keys_" + std::to_string(::getpid()) + "_" +
               std::to_string(next_number_++) + ".txt")) {
    // The temporary stream closes at the end of this statement, so the contents are on file before
    // the constructor returns.
    std::ofstream(path_) << contents;
  }
  // The file goes with the object, so a KeyFile must outlive the Parse call that reads it. A file
  // that is already gone is no error.
  ~KeyFile() { std::filesystem::remove(path_); }
  // The word as --keys takes it, with @ before the path. Messages name the bare path, which the
  // tests get back with substr(1).
  std::string arg() const { return std::string("@").append(path_.string()); }

 private:
  // Shared by all objects of the class, so no two in this process get the same path.
  static inline int next_number_ = 0;
  std::filesystem::path path_;
};

TEST(HostOptions, KeyFilesBringTheRunTheyWereRecordedIn) {
  const KeyFile file(
      "# cheerfire key recording\n"
      "# run: --time 05:13:10.42 --speed 2.5 --memory 600 --heap 200000 --frames 900\n"
      "a:down@10f\n"
      "a:up@12f\n");
  // The same with CR LF line endings, as an editor or a mail program may leave it.
  const KeyFile crlf(
      "# cheerfire key recording\r\n"
      "# run: --time 05:13:10.42 --speed 2.5 --memory 600 --heap 200000 --frames 900\r\n"
      "a:down@10f\r\n"
      "a:up@12f\r\n");
  // A carriage return left on the end of the run line would make the last value "900\r", which
  // --frames refuses as not all digits.
  for (const KeyFile* recording : {&file, &crlf}) {
    const Parsed parsed = Parse({"--headless", "--keys", recording->arg()});
    ASSERT_TRUE(std::holds_alternative<host::HostOptions>(parsed.result)) << parsed.err;
    const auto& options = std::get<host::HostOptions>(parsed.result);
    EXPECT_EQ(options.keys.size(), 2u);
    EXPECT_EQ(options.time_of_day, (platform::TimeOfDay{5, 13, 10, 42}));
    EXPECT_DOUBLE_EQ(options.speed, 2.5);
    EXPECT_EQ(options.memory_kib, 600u);
    EXPECT_EQ(options.heap_bytes, 200000u);
    EXPECT_EQ(options.frame_limit, 900u);
  }
  {
    // What the command line says wins; --seconds takes the place of the recorded --frames.
    const Parsed parsed = Parse({"--headless", "--keys", file.arg(), "--time", "01:02:03",
                                 "--speed", "1", "--seconds", "1"});
    const auto& options = std::get<host::HostOptions>(parsed.result);
    EXPECT_EQ(options.time_of_day, (platform::TimeOfDay{1, 2, 3, 0}));
    EXPECT_DOUBLE_EQ(options.speed, 1.0);
    // Not given on this command line, so the recorded value stays: overriding works option by
    // option, not for the run line as a whole.
    EXPECT_EQ(options.memory_kib, 600u);
    // One second holds 70.086 frames, and only the 70 whole ones count.
    EXPECT_EQ(options.frame_limit, 70u);
  }
}

TEST(HostOptions, KeyFilesAndRecordingsAreRefusedInOneLine) {
  const KeyFile bad("a@1f\n\n  # a comment\nb@2f, nokey@3f\n");
  // A fault in the file's text is reported as "--keys PATH: line N:", while a file that cannot be
  // opened, or has no name, keeps the usual "--keys:" form with the path inside the message.
  const struct {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{"--keys", bad.arg()},
       "prog: --keys " + bad.arg().substr(1) +
           ": line 4: unknown key 'nokey' (see --help for key names)\n"},
      {{"--keys", "@/nonexistent/keys"},
       "prog: --keys: cannot read /nonexistent/keys: No such file or directory\n"},
      {{"--keys", "@"}, "prog: --keys: '@' names no file\n"},
      {{"--record-keys", ""}, "prog: --record-keys: empty file name\n"},
      {{"--record-keys", "/tmp"}, "prog: --record-keys: /tmp is a directory\n"},
      {{"--headless", "--record-keys", "k.txt"},
       "prog: --record-keys records what is typed in a live run; --headless has no keys to "
       "record\n"},
  };
  for (const auto& c : cases) {
    const Parsed parsed = Parse(c.args);
    EXPECT_EQ(std::get<int>(parsed.result), 2) << c.args[1];
    EXPECT_EQ(parsed.err, c.line);
  }
}

// A value of a recording's run line that is refused names the file and the line it stands on,
// as a bad event does: the user gave no such option.
TEST(HostOptions, RecordedRunValuesAreRefusedByFileAndLine) {
  // In the third case the time before the bad value is valid, so the message must name --memory,
  // the option at fault, and not simply the first on the line.
  const struct {
    const char* run_line;
    std::string refusal;
  } cases[] = {
      {"--time 25:00:00", "--time: '25:00:00' is not a time of day HH:MM:SS or HH:MM:SS.hh"},
      {"--speed fast", "--speed: 'fast' is not a number like 2 or 0.5"},
      {"--time 12:00:00.00 --memory 700", "--memory: '700' is more than 640 KiB"},
      {"--heap 20000000", "--heap: '20000000' is more than 16777216 bytes"},
      {"--frames 5x", "--frames: '5x' is not a whole number in digits"},
  };
  for (const auto& c : cases) {
    // The run line stands third, after an event, and is still read, so it need not come at the
    // head of the file.
    const KeyFile recording(std::string("# a recording\na@1f\n# run: ") + c.run_line + "\nb@2f\n");
    const Parsed parsed = Parse({"--headless", "--keys", recording.arg()});
    ASSERT_TRUE(std::holds_alternative<int>(parsed.result)) << c.run_line;
    // The refusal has the same wording as for a typed option, with the file and line put before
    // it.
    EXPECT_EQ(parsed.err,
              "prog: --keys " + recording.arg().substr(1) + ": line 3: " + c.refusal + "\n");
  }
  // A value given on the command line is the user's own: refused as such, the file's ignored.
  const KeyFile recording("# run: --time 25:00:00 --speed fast\n");
  const Parsed parsed =
      Parse({"--headless", "--keys", recording.arg(), "--time", "12:00:00", "--speed", "0"});
  // Only the typed --speed 0 is refused, and without a file or line, as it came from the command
  // line.
  EXPECT_EQ(parsed.err, "prog: --speed: '0' is not in the range 0.01 to 100\n");
}
