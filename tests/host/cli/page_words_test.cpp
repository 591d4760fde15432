// The page's words against the desktop's command line: what a link gives, the page takes or
// refuses as the desktop does.
#include "host/cli/page_words.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "host/cli/key_file.h"
#include "host/cli/options.h"

namespace {

// The pointers lead into the strings of args, so args must outlive the result; Page and Desktop
// keep both until their reader returns. "prog" stands where the program's name goes, so
// {"--speed", "2"} becomes three entries. No null closes the list: the size passed along with it
// is the bound.
std::vector<const char*> Argv(const std::vector<std::string>& args) {
  std::vector<const char*> argv{"prog"};
  for (const auto& a : args) argv.push_back(a.c_str());
  return argv;
}

// Leaves out the third argument of ReadPageWords, so the words are judged with no recording handed
// over; the recording test below passes one itself.
std::variant<host::HostOptions, std::string> Page(const std::vector<std::string>& args) {
  const std::vector<const char*> argv = Argv(args);
  return host::ReadPageWords(static_cast<int>(argv.size()), argv.data());
}

// The desktop's options, or its refusal without the program's name and the line's end.
std::variant<host::HostOptions, std::string> Desktop(const std::vector<std::string>& args) {
  const std::vector<const char*> argv = Argv(args);
  std::ostringstream out, err;
  auto result = host::ParseCommandLine("prog", "A test program", static_cast<int>(argv.size()),
                                       argv.data(), out, err);
  if (auto* options = std::get_if<host::HostOptions>(&result)) return *options;
  std::string line = err.str();
  // The six characters are "prog" with its colon and space. Just one line end is dropped, so a
  // refusal of two lines keeps the break between them and would not equal a one-line answer from
  // the page.
  if (line.starts_with("prog: ")) line.erase(0, 6);
  if (line.ends_with('\n')) line.pop_back();
  return line;
}

std::string Shown(const std::vector<std::string>& args) {
  std::string shown;
  for (const auto& a : args) {
    if (!shown.empty()) shown += ' ';
    // Cut to 40 characters so that the time of a hundred digits below does not flood a failure
    // message; the reader under test still gets the whole argument.
    shown += a.substr(0, 40);
  }
  return shown;
}

// Every field, so that a field the page sets otherwise than the desktop, or leaves as it should
// not, is seen whichever it is.
void ExpectSameOptions(const host::HostOptions& page, const host::HostOptions& desktop,
                       const std::string& shown) {
  // SCOPED_TRACE adds the case to each failure reported from here, since the place in the code is
  // the same for all cases. A field added to HostOptions is compared only once it gets a line of
  // its own in this function.
  SCOPED_TRACE(shown);
  EXPECT_EQ(page.headless, desktop.headless);
  EXPECT_EQ(page.terminal, desktop.terminal);
  EXPECT_EQ(page.terminal_rate, desktop.terminal_rate);
  EXPECT_EQ(page.frame_limit, desktop.frame_limit);
  // ASSERT, not EXPECT: the loop indexes both lists by the page's count, so a shorter desktop list
  // would be read past its end. The failure leaves this function alone; the calling test goes on
  // to its next case.
  ASSERT_EQ(page.keys.size(), desktop.keys.size());
  for (std::size_t i = 0; i < page.keys.size(); ++i) {
    EXPECT_EQ(page.keys[i].frame(), desktop.keys[i].frame()) << i;
    EXPECT_EQ(page.keys[i].text(), desktop.keys[i].text()) << i;
  }
  EXPECT_EQ(page.record_keys_path, desktop.record_keys_path);
  EXPECT_EQ(page.time_of_day, desktop.time_of_day);
  EXPECT_EQ(page.memory_kib, desktop.memory_kib);
  EXPECT_EQ(page.heap_bytes, desktop.heap_bytes);
  EXPECT_EQ(page.speed, desktop.speed);
  EXPECT_EQ(page.dump_dir, desktop.dump_dir);
  EXPECT_EQ(page.png_dir, desktop.png_dir);
  EXPECT_EQ(page.video_path, desktop.video_path);
  EXPECT_EQ(page.video_quality, desktop.video_quality);
  EXPECT_EQ(page.output_frames.first, desktop.output_frames.first);
  EXPECT_EQ(page.output_frames.last, desktop.output_frames.last);
  EXPECT_EQ(page.start_at_frame, desktop.start_at_frame);
  EXPECT_EQ(page.window.renderer, desktop.window.renderer);
  EXPECT_EQ(page.window.scale, desktop.window.scale);
  EXPECT_EQ(page.window.aspect_correct, desktop.window.aspect_correct);
  EXPECT_EQ(page.window.integer_scaling, desktop.window.integer_scaling);
  EXPECT_EQ(page.window.fullscreen, desktop.window.fullscreen);
  EXPECT_EQ(page.window.vsync, desktop.window.vsync);
  EXPECT_EQ(page.window.crt, desktop.window.crt);
  EXPECT_EQ(page.window.start_paused, desktop.window.start_paused);
  EXPECT_EQ(page.window.inspect, desktop.window.inspect);
  EXPECT_EQ(page.window.screenshot_dir, desktop.window.screenshot_dir);
}

TEST(PageWords, WhatTheDesktopTakesThePageTakesAlike) {
  // The empty case compares the defaults of both readers. Some values pair with the refusals of
  // the next test: speed 100 is taken here and 100.01 refused there, which pins the upper bound
  // between them.
  const std::vector<std::vector<std::string>> cases = {
      {},
      // The words as the page's script makes them of a link, in its order.
      {"--time", "12:34:56.78", "--keys", "esc@2.5,space:down@140f,space:up@150f", "--start-at",
       "875f", "--speed", "0.5", "--paused"},
      {"--paused", "--speed", "2", "--start-at", "12.5", "--time", "07:08:09"},
      {"--time", "23:59:59.99"},
      {"--time=00:00:00"},
      // As a recording opened in the page brings them.
      {"--time", "12:00:00.00", "--speed", "1", "--memory", "640", "--heap", "262144", "--frames",
       "130", "--keys", "v:down@20f,v:up@21f"},
      {"--keys", "esc@1,"},
      {"--keys", "LSHIFT:down@0,a@1,lshift:up@2,kpenter@3f,right@4f"},
      {"--start-at", "0"},
      {"--start-at", "2.5"},
      {"--start-at=140f"},
      {"--speed", "0.01"},
      {"--speed", "100"},
      {"--speed", "007.50"},
      {"--paused", "--paused"},
      {"--inspect"},
      {"--time", "12:34:56.78", "--start-at", "330f", "--paused", "--inspect"},
  };
  for (const auto& args : cases) {
    const auto page = Page(args);
    const auto desktop = Desktop(args);
    // The desktop is asked first, so a case it does not accept is reported as such before the page
    // is judged. The std::get of a string runs only when the assertion fails, which is when the
    // variant does hold a string.
    ASSERT_TRUE(std::holds_alternative<host::HostOptions>(desktop))
        << Shown(args) << ": " << std::get<std::string>(desktop);
    ASSERT_TRUE(std::holds_alternative<host::HostOptions>(page))
        << Shown(args) << ": " << std::get<std::string>(page);
    ExpectSameOptions(std::get<host::HostOptions>(page), std::get<host::HostOptions>(desktop),
                      Shown(args));
  }
}

TEST(PageWords, WhatTheDesktopRefusesThePageRefusesWithTheSameLine) {
  // An option with a value is refused when given twice, also when the second is written with "=",
  // while --paused twice is taken in the test above.
  const std::vector<std::vector<std::string>> cases = {
      {"--time", "25:00:00.00"},
      {"--time", "12:00"},
      {"--time", ""},
      {"--time="},
      {"--time", "a\nb"},
      {"--time", std::string(100, '1')},
      {"--keys", ""},
      {"--keys", "nokey@1"},
      {"--keys", "esc:sideways@1"},
      {"--keys", "esc@soon"},
      {"--keys", "esc@18446744073709551615f"},
      {"--start-at", "soon"},
      {"--start-at", "-1"},
      {"--start-at", "999999999999f"},
      {"--speed", "0"},
      {"--speed", "-1"},
      {"--speed=1e1"},
      {"--speed", "nan"},
      {"--speed", "100.01"},
      {"--speed", " 2"},
      // How the words themselves go wrong.
      {"--paused=1"},
      {"--time"},
      {"--time", "--speed", "2"},
      {"--speed", "2", "--speed", "3"},
      {"--keys", "a@1", "--keys=b@2"},
      // Of two bad values the one the desktop's checks reach first is reported.
      {"--speed", "0", "--time", "99:00:00"},
      {"--time", "99:00:00", "--start-at", "x", "--keys", "nokey@1"},
  };
  for (const auto& args : cases) {
    const auto page = Page(args);
    const auto desktop = Desktop(args);
    ASSERT_TRUE(std::holds_alternative<std::string>(desktop)) << "accepted: " << Shown(args);
    ASSERT_TRUE(std::holds_alternative<std::string>(page)) << "accepted: " << Shown(args);
    // The whole line is compared, so a change in the desktop's wording has to appear in the page's
    // as well.
    EXPECT_EQ(std::get<std::string>(page), std::get<std::string>(desktop)) << Shown(args);
  }
}

TEST(PageWords, TheDesktopsOtherOptionsAndKeyFilesAreNotThePages) {
  const std::vector<std::vector<std::string>> cases = {
      {"--seconds", "10"}, {"--headless"},     {"--dump", "out"},
      {"--terminal"},      {"--help"},         {"stray"},
      {"-paused"},         {"--", "--paused"}, {"--paused", "--scale", "2"}};
  // The desktop is not asked here: these words need only fail on the page, with a refusal that
  // lists what the page does take. The last case shows that an accepted word in front does not
  // carry another one through.
  for (const auto& args : cases) {
    const auto page = Page(args);
    ASSERT_TRUE(std::holds_alternative<std::string>(page)) << "accepted: " << Shown(args);
    const std::string& line = std::get<std::string>(page);
    EXPECT_NE(line.find("the page takes --time, --keys, --start-at, --speed, --memory, --heap, "
                        "--frames, --paused and --inspect"),
              std::string::npos)
        << line;
  }
  // A key file the desktop would replay: the page has no files, and says so rather than read
  // one of the browser's.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() /
      std::string("page_words_").append(std::to_string(getpid())).append(".keys");
  std::FILE* out = std::fopen(file.c_str(), "w");
  ASSERT_NE(out, nullptr);
  std::fputs("esc@1\n", out);
  // Closing writes out the buffered line, so it has to come before Desktop opens the file.
  std::fclose(out);
  const std::vector<std::string> args = {"--keys", std::string("@").append(file.string())};
  // Shows that the desktop takes this file, so the page's refusal below cannot come from a bad
  // event in it.
  ASSERT_TRUE(std::holds_alternative<host::HostOptions>(Desktop(args)));
  const auto page = Page(args);
  // Removed only after Page has answered; with the file gone earlier, a refusal could be put down
  // to its absence.
  std::filesystem::remove(file);
  ASSERT_TRUE(std::holds_alternative<std::string>(page));
  EXPECT_EQ(std::get<std::string>(page).rfind("--keys: '@", 0), 0u) << std::get<std::string>(page);
  EXPECT_NE(std::get<std::string>(page).find("the page reads no key files"), std::string::npos);
}

// A recording handed over by the page, in pieces, is read as the desktop reads the same file:
// the first of a repeated "# run:" value stands, and a value it refuses is refused with the
// desktop's line (after the file's name, which is the page's to give).
TEST(PageWords, ARecordingHandedOverIsReadAsTheDesktopReadsItsFile) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() /
      std::string("page_words_").append(std::to_string(getpid())).append(".keys");
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"repeated values", "# run: --frames 5 --frames 6 --time 01:02:03.04\nesc@2\n# run: --frames 7\n"},
      {"many taps, cut in odd places", [] {
         std::string text = "# run: --time 12:00:00\n";
         // The frame numbers climb from 0 to 299 and fall back to 0, so the events do not come in
         // frame order. The text ends up 132,654 characters long, nearly all of it one line.
         for (int i = 0; i < 20'000; ++i) {
           text.append("a@").append(std::to_string(i % 300)).append("f,");
         }
         return text + "\n";
       }()},
      {"a time refused", "# run: --time 24:00:00\nesc@2\n"},
      {"an event refused", "esc@2\nnokey@3\n"},
      {"no events", "# only a comment\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Mode "w" empties the file, so nothing of the case before is left in it.
    std::FILE* out = std::fopen(file.c_str(), "w");
    ASSERT_NE(out, nullptr);
    std::fputs(c.text.c_str(), out);
    std::fclose(out);
    const std::vector<std::string> args = {"--keys", std::string("@").append(file.string())};
    const auto desktop = Desktop(args);
    host::KeyFileParser parser;
    // At 777 characters a piece the many taps are cut into 171 pieces, the last of 564, and the
    // other cases go in whole. The first cut already falls inside an event, so the parser must
    // carry an unfinished one over to the next Feed.
    for (std::size_t at = 0; at < c.text.size(); at += 777) {
      parser.Feed(std::string_view(c.text).substr(at, 777));
    }
    // Finish comes after the last piece. Its result is passed on by address, so it has to live
    // until ReadPageWords returns.
    host::KeyScriptParse parse = parser.Finish();
    const std::vector<const char*> argv = Argv(args);
    const auto page = host::ReadPageWords(static_cast<int>(argv.size()), argv.data(), &parse);
    // Once the indexes agree, both variants hold the same alternative and the std::get calls below
    // cannot throw.
    ASSERT_EQ(page.index(), desktop.index());
    if (const auto* options = std::get_if<host::HostOptions>(&page)) {
      ExpectSameOptions(*options, std::get<host::HostOptions>(desktop), c.what);
    } else {
      EXPECT_EQ(std::get<std::string>(page), std::get<std::string>(desktop));
    }
  }
  std::filesystem::remove(file);
}

}  // namespace
