/*
 * Checks how a command line becomes either host options or an exit code. The tests hand their
 * arguments to Parse, which runs the parser with string streams for its output and error text,
 * then look at the returned variant and the captured text. Bad values must give code 2 and one
 * line of error, good ones a filled HostOptions, and a help request code 0 with its text on the
 * output stream.
 */
#include "host/options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {

struct Parsed {
  std::variant<host::HostOptions, int> result;
  std::string out;
  std::string err;
};

Parsed Parse(std::vector<std::string> args) {
  // The program's name takes argv[0], so the arguments under test start at index 1: {"--frames",
  // "many"} is passed as three entries.
  args.insert(args.begin(), "prog");
  std::vector<const char*> argv;
  // These pointers refer to the strings inside args, so args must not change until the parser has
  // returned.
  for (const auto& a : args) argv.push_back(a.c_str());
  std::ostringstream out, err;
  auto result = host::ParseCommandLine("prog", "A test program", static_cast<int>(argv.size()),
                                       argv.data(), out, err);
  return {std::move(result), out.str(), err.str()};
}

TEST(HostOptions, BadValuesEndWithOneLineAndCode2) {
  const std::vector<std::vector<std::string>> cases = {
      {"--frames", "many"},
      {"--frames", "-3"},
      {"--seconds", "-1"},
      {"--keys", "esc"},
      {"--keys", "nokey@1"},
      {"--keys", "esc:sideways@1"},
      {"--keys", "esc@1,,a@2"},
      {"--keys", "esc@soon"},
      {"--time", "25:00:00.00"},
      {"--time", "12:00"},
      {"--memory", "641"},
      {"--heap", "-5"},
      {"--speed", "0"},
      {"--dump-frames", "9-3"},
      {"--dump-frames", "x"},
      {"--bogus"},
      {"stray"},
      {"--scale", "0"},
  };
  for (const auto& args : cases) {
    const Parsed parsed = Parse(args);
    // Fatal, because std::get<int> below would throw if the parser had accepted the value.
    ASSERT_TRUE(std::holds_alternative<int>(parsed.result)) << args[0];
    EXPECT_EQ(std::get<int>(parsed.result), 2) << args[0];
    EXPECT_EQ(std::count(parsed.err.begin(), parsed.err.end(), '\n'), 1) << parsed.err;
    // With position 0, rfind can match only at the very start, which makes this a prefix test.
    EXPECT_EQ(parsed.err.rfind("prog: ", 0), 0u) << parsed.err;
  }
}

TEST(HostOptions, LimitsAndSettingsAreParsed) {
  const Parsed parsed =
      Parse({"--headless", "--frames", "500", "--seconds", "2", "--time", "07:08:09.10", "--memory",
             "100", "--heap", "1000", "--speed", "2.5", "--dump-frames", "10-"});
  const auto& options = std::get<host::HostOptions>(parsed.result);
  EXPECT_TRUE(options.headless);
  EXPECT_EQ(options.frame_limit, 140u);  // two seconds at 70.086 Hz, the smaller limit
  EXPECT_EQ(options.time_of_day, (platform::TimeOfDay{7, 8, 9, 10}));
  EXPECT_EQ(options.memory_kib, 100u);
  EXPECT_EQ(options.heap_bytes, 1000u);
  EXPECT_DOUBLE_EQ(options.speed, 2.5);
  // "10-" leaves the upper end open: 10 is the first frame, 9 is outside and 1'000'000 is still
  // inside.
  EXPECT_EQ(options.output_frames.first, 10u);
  EXPECT_FALSE(options.output_frames.Contains(9));
  EXPECT_TRUE(options.output_frames.Contains(1'000'000));
}

TEST(HostOptions, HelpNamesEveryOption) {
  const Parsed parsed = Parse({"--help"});
  EXPECT_EQ(std::get<int>(parsed.result), 0);
  for (const char* option :
       {"--headless",    "--frames", "--seconds",   "--keys",    "--time",
        "--memory",      "--heap",   "--speed",     "--dump",    "--png",
        "--dump-frames", "--scale",  "--no-aspect", "--integer", "--fullscreen",
        "--vsync",       "--help",   "--version",   "kpenter",   "lshift"}) {
    EXPECT_NE(parsed.out.find(option), std::string::npos) << option;
  }
}

}  // namespace
