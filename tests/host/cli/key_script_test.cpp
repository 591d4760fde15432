/*
 * Checks how key events written as text, in a list or a file, become PC scan codes bound to
 * frames, and how bad text is refused. Several tests parse a string, flatten the events with
 * AsPairs and compare them with literal frames and bytes, so a wrong order fails as surely as a
 * wrong byte. Refusals must also come with no events. The round trip test starts from the key
 * table instead, and the limits test is the one that reads from disk.
 */
#include "host/cli/key_script.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <string>

#include "host/cli/key_file.h"
#include "host/run/pc_keys.h"
#include "platform/clock.h"

namespace {

using Events = std::vector<std::pair<std::uint64_t, std::vector<std::uint8_t>>>;

// The bytes go into a local first, so that both iterators belong to the same container.
Events AsPairs(const std::vector<host::KeyEvent>& events) {
  Events pairs;
  for (const auto& e : events) {
    const host::ScanCodes bytes = e.bytes();
    pairs.emplace_back(e.frame(), std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  }
  return pairs;
}

TEST(HostKeyScript, EventsBecomeScanCodesAtFrames) {
  struct Case {
    const char* list;
    Events events;
  };
  // A bare name is a tap: a press on the named frame and a release on the next. The release byte
  // is the press byte plus 0x80, so 0x39 becomes 0xB9, and an extended key sends 0xE0 before both.
  // Pause sends its whole sequence at the press, so its tap is a single event.
  const Case cases[] = {
      {"esc@140f", {{140, {0x01}}, {141, {0x81}}}},
      {"esc:down@0", {{0, {0x01}}}},
      {"ESC:UP@3f", {{3, {0x81}}}},
      // 2.5 s is retrace 175.2: the first frame handed over after it is the 176th retrace.
      {"space@2.5", {{175, {0x39}}, {176, {0xB9}}}},
      {"up@1f", {{1, {0xE0, 0x48}}, {2, {0xE0, 0xC8}}}},
      {"lshift:down@5f,a@5f,lshift:up@7f", {{5, {0x2A}}, {5, {0x1E}}, {6, {0x9E}}, {7, {0xAA}}}},
      {"pause@1f", {{1, {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}}}},
  };
  for (const Case& c : cases) {
    const auto parsed = host::ParseKeyScript(c.list);
    EXPECT_TRUE(parsed.error.empty()) << c.list << ": " << parsed.error;
    EXPECT_EQ(AsPairs(parsed.events), c.events) << c.list;
  }
}

TEST(HostKeyScript, EveryKeyHasAUniqueNameAndCode) {
  const auto keys = host::AllPcKeys();
  EXPECT_GE(keys.size(), 100u);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    for (std::size_t j = i + 1; j < keys.size(); ++j) {
      EXPECT_NE(keys[i].name, keys[j].name);
      // The make code alone does not tell keys apart: 0x48 after 0xE0 is the up arrow, and without
      // the prefix the keypad's 8.
      const bool same_code = keys[i].make == keys[j].make && keys[i].extended == keys[j].extended;
      // Pause shares Num Lock's code but is sent as its own sequence.
      if (keys[i].name != "pause" && keys[j].name != "pause") {
        EXPECT_FALSE(same_code) << keys[i].name << " " << keys[j].name;
      }
    }
  }
}

// Frame n is handed over at retrace n + 1, so the time in retraces is rounded up and lowered by
// one, but not below 0. For example, 2.0 s is retrace 140.17, which rounds up to 141 and gives
// frame 140.
TEST(HostKeyScript, TimesMapToTheFirstFrameAtOrAfterThem) {
  EXPECT_EQ(host::FrameAtOrAfterSeconds(0), 0u);
  EXPECT_EQ(host::FrameAtOrAfterSeconds(1.0 / platform::kFramesPerSecond), 0u);
  EXPECT_EQ(host::FrameAtOrAfterSeconds(1.5 / platform::kFramesPerSecond), 1u);
  EXPECT_EQ(host::FrameAtOrAfterSeconds(2.0), 140u);
  const double last_retrace = static_cast<double>(host::kLastFrame + 1);
  EXPECT_EQ(host::FrameAtOrAfterSeconds(last_retrace / platform::kFramesPerSecond),
            host::kLastFrame);
  // NaN compares false with any bound, so a check that only asks whether the time is above the
  // limit would let it through.
  for (const double outside :
       {(last_retrace + 1) / platform::kFramesPerSecond, 1e308,
        std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(), -1.0}) {
    EXPECT_EQ(host::FrameAtOrAfterSeconds(outside), std::nullopt) << outside;
  }
}

TEST(HostKeyScript, EveryEventLiesWithinARun) {
  const std::string last = std::to_string(host::kLastFrame);
  const std::string before_last = std::to_string(host::kLastFrame - 1);
  const std::string after_last = std::to_string(host::kLastFrame + 1);
  EXPECT_EQ(AsPairs(host::ParseKeyScript("esc:down@" + last + "f").events),
            (Events{{host::kLastFrame, {0x01}}}));
  EXPECT_EQ(AsPairs(host::ParseKeyScript("esc@" + before_last + "f").events),
            (Events{{host::kLastFrame - 1, {0x01}}, {host::kLastFrame, {0x81}}}));
  // These overflow at different stages: a release one frame too far, 2^64 - 1, which wraps when
  // one is added, 2^64, which does not fit 64 bits, and 400 zeros, which exceed a double. The
  // std::string around the plain literals gives the braced list the single element type it needs.
  for (const std::string& list : {
           "esc@" + last + "f",  // released a frame later, past the last
           "esc:up@" + after_last + "f",
           std::string("esc@18446744073709551615f"),  // its release would wrap to frame 0
           std::string("esc@18446744073709551616f"),
           "esc@" + std::string(1000, '9') + "f",
           std::string("esc@9159258"),
           "esc@1" + std::string(400, '0'),
       }) {
    const auto parsed = host::ParseKeyScript(list);
    EXPECT_NE(parsed.error.find("past frame " + last), std::string::npos)
        << list.substr(0, 50) << ": " << parsed.error;
    EXPECT_TRUE(parsed.events.empty());
  }
}

TEST(HostKeyScript, OnlyPlainNumbersAreTimes) {
  // A general reader such as strtod would take the signs, the leading blank, hex, exponents, inf,
  // nan and .5.
  for (const char* list : {"esc@-1", "esc@-0f", "esc@+1f", "esc@ 1f", "esc@0x10f", "esc@1e3",
                           "esc@inf", "esc@nan", "esc@.5", "esc@f", "esc@", ""}) {
    const auto parsed = host::ParseKeyScript(list);
    EXPECT_FALSE(parsed.error.empty()) << list;
    EXPECT_TRUE(parsed.events.empty()) << list;
  }
  // The newline in the name is shown escaped, so the message stays on one line.
  EXPECT_EQ(host::ParseKeyScript("a\n@1").error, "unknown key 'a\\n' (see --help for key names)");
}

}  // namespace

TEST(HostKeyScript, FilesTakeLinesCommasBlanksAndComments) {
  // Events are sorted by frame across lines, and blank lines count in the line number of an error.
  // A file may be empty of events or hold two commas in a row, both of which --keys refuses in a
  // list.
  const struct {
    const char* contents;
    Events events;
    const char* error;
  } cases[] = {
      {"esc@1f\n", {{1, {0x01}}, {2, {0x81}}}, ""},
      {"# only a comment\n\n", {}, ""},
      {"  a:down@5f , b:down@3f # two\r\nesc:up@4f", {{3, {0x30}}, {4, {0x81}}, {5, {0x1E}}}, ""},
      // Events of a frame keep the file's order across lines.
      {"a:up@2f\nb:up@2f\na:down@1f", {{1, {0x1E}}, {2, {0x9E}}, {2, {0xB0}}}, ""},
      {"a@1f\n\nb@", {}, "line 3: key event 'b@': time must be seconds (2.5) or frames (140f)"},
      {"a@1f,,b@2f", {{1, {0x1E}}, {2, {0x9E}}, {2, {0x30}}, {3, {0xB0}}}, ""},
  };
  for (const auto& c : cases) {
    const auto parsed = host::ParseKeyFile(c.contents);
    EXPECT_EQ(parsed.error, c.error) << c.contents;
    EXPECT_EQ(AsPairs(parsed.events), c.events) << c.contents;
  }
}

TEST(HostKeyScript, RecordedEventsReadBackAsTheBytesSent) {
  // What a live run writes down for each key, read back as a script, sends the same bytes.
  for (const host::PcKey& key : host::AllPcKeys()) {
    for (const auto transition : {host::KeyTransition::kPress, host::KeyTransition::kRepeat,
                                  host::KeyTransition::kRelease}) {
      const auto bytes = host::KeyEventBytes(key, transition);
      if (bytes.empty()) continue;
      // A repeat is written as down, just like a press, so both must send the same bytes to pass
      // here.
      const std::string text =
          host::KeyEventText(key.name, transition != host::KeyTransition::kRelease, 42);
      const auto parsed = host::ParseKeyScript(text);
      ASSERT_TRUE(parsed.error.empty()) << text << ": " << parsed.error;
      EXPECT_EQ(AsPairs(parsed.events), (Events{{42, bytes}})) << text;
      // at() throws if the comparison above failed on an empty list, where [0] would read past its
      // end.
      EXPECT_EQ(parsed.events.at(0).text(), text);
    }
  }
}

// The limits of a key file, at their edges: the events it gives (a tap is two, so the one
// that would pass the limit is refused whole) and its bytes, counted as they are read.
TEST(HostKeyScript, FilesHoldAtMostTheirLimits) {
  std::string taps;
  // One tap fewer than half the limit leaves room for exactly two events: with a limit of 10, four
  // taps give 8.
  for (std::size_t i = 0; i + 1 < host::kMaxKeyEvents / 2; ++i) taps += "a@0\n";
  const std::size_t line = host::kMaxKeyEvents / 2;  // the line after the taps
  {
    const auto parsed = host::ParseKeyFile(taps + "b:down@0f\nb:up@1f\n");
    EXPECT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.events.size(), host::kMaxKeyEvents);
    EXPECT_EQ(parsed.events.back().text(), "b:up@1f");
  }
  // b:down leaves one free place and the tap needs two, so the error falls on the line after it.
  const auto parsed = host::ParseKeyFile(taps + "b:down@0f\nb@1f\n");
  EXPECT_EQ(parsed.error, "line " + std::to_string(line + 1) + ": more than " +
                              std::to_string(host::kMaxKeyEvents) +
                              " key events, the most a run takes");
  EXPECT_TRUE(parsed.events.empty());

  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("key_file_limit_" + std::to_string(::getpid()) + ".txt");
  // Lines of 4096 blanks and newlines divide 64 MiB evenly and add no events, so only the byte
  // limit is in play.
  const std::string blank_line = std::string(4095, ' ') + "\n";
  std::string whole;
  while (whole.size() < host::kMaxKeyFileBytes) whole += blank_line;
  ASSERT_EQ(whole.size(), host::kMaxKeyFileBytes);
  std::ofstream(path, std::ios::binary) << whole;
  EXPECT_EQ(host::ReadKeyFile(path.string()).error, "");
  // One more byte crosses the limit. The temporary stream closes at the end of the statement, so
  // the file is complete before it is read.
  std::ofstream(path, std::ios::binary | std::ios::app) << "\n";
  EXPECT_EQ(host::ReadKeyFile(path.string()).error,
            path.string() + " is larger than 64 MiB, too large for a key script");
  std::filesystem::remove(path);
}
