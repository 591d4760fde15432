#include "host/terminal/status_line.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

namespace host {
namespace {

std::set<std::string> Words(const std::string& text) {
  std::set<std::string> words;
  std::istringstream in(text);
  // Words as such: the punctuation after one differs between the forms.
  for (std::string word; in >> word;) {
    while (!word.empty() && (word.back() == ',' || word.back() == ';' || word.back() == ':')) {
      word.pop_back();
    }
    words.insert(word);
  }
  return words;
}

// Every width from 20 columns: the line fits, is made of whole words of the longest forms (a
// word cut short would be none of them), and
// keeps the time and the state; wide enough, it is the longest form itself.
TEST(StatusLine, FitsEveryWidthInWholeWords) {
  struct Case {
    const char* what;
    StatusFacts facts;
    const char* kept;  // what every width shows
  };
  const Case cases[] = {
      {"playing", {"cheerfire", "12.3 s", "", false, 0, "", ""}, "12.3 s"},
      {"paused", {"cheerfire", "12.3 s", "paused", true, 861, "", ""}, "12.3 s  paused"},
      {"seeking", {"bannershow", "1:02.3 s", "seeking to 1:05.00", false, 0, "", ""}, "seeking"},
      {"a notice", {"cheerfire", "2.0 s", "", false, 0, "sixel from now on: kitty fell behind", ""},
       "2.0 s"},
      {"paused in a part",
       {"cheerfire", "12.3 s", "paused", true, 861, "", "message 3 of 16, stamped into the fire"},
       "12.3 s  paused"},
      {"playing in a part", {"blocksmoke", "9.9 s", "", false, 0, "", "step 12 of 200"}, "9.9 s"},
  };
  for (const Case& c : cases) {
    const std::string longest = FitStatusLine(c.facts, 1000);
    // The words of the longest form, and of the longest without the notice (the title's).
    std::set<std::string> allowed = Words(longest);
    StatusFacts without_note = c.facts;
    without_note.note = "";
    allowed.merge(Words(FitStatusLine(without_note, 1000)));
    for (int columns = 20; columns <= 200; ++columns) {
      const std::string line = FitStatusLine(c.facts, columns);
      SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(columns) + ": '" + line + "'");
      EXPECT_LE(line.size(), static_cast<std::size_t>(columns));
      EXPECT_NE(line.find(c.kept), std::string::npos);
      for (const std::string& word : Words(line)) EXPECT_TRUE(allowed.count(word)) << word;
      EXPECT_NE(line.back(), ' ');
      if (static_cast<std::size_t>(columns) >= longest.size()) {
        EXPECT_EQ(line, longest);
      }
    }
  }
  // The keys of a paused run, whole, where the widths of the terminals seen leave room.
  const StatusFacts paused{"cheerfire", "12.3 s", "paused", true, 861, "", ""};
  EXPECT_NE(FitStatusLine(paused, 160).find("Ctrl+C stops it"), std::string::npos);
  EXPECT_NE(FitStatusLine(paused, 40).find("Ctrl+F9 resumes"), std::string::npos)
      << FitStatusLine(paused, 40);
  EXPECT_EQ(FitStatusLine(paused, 0), "");
}

// The part of the show goes last on the line and first: the keys' words may be shorter for it,
// the title, the time and the state stay as the line without it has them, and its stage goes
// before its part.
TEST(StatusLine, ThePartOfTheShowIsTheFirstToGo) {
  const StatusFacts playing{"cheerfire", "12.3 s", "", false, 0, "", "message 3 of 16, crisp"};
  EXPECT_EQ(FitStatusLine(playing, 120),
            "cheerfire  12.3 s  Esc ends the program, Ctrl+C stops it  | message 3 of 16, crisp");
  EXPECT_EQ(FitStatusLine(playing, 80),
            "cheerfire  12.3 s  Esc ends, Ctrl+C stops  | message 3 of 16, crisp");
  // The title goes before the keys' words are cut, as without the part.
  EXPECT_EQ(FitStatusLine(playing, 55), "12.3 s  Esc ends  | message 3 of 16, crisp");
  EXPECT_EQ(FitStatusLine(playing, 40), "12.3 s  Esc ends  | message 3 of 16");
  const StatusFacts paused{"cheerfire", "12.3 s", "paused", true, 861, "",
                           "message 3 of 16, stamped into the fire"};
  EXPECT_EQ(FitStatusLine(paused, 120),
            "12.3 s  paused at frame 861: Ctrl+F9 resumes, Ctrl+F10 steps, Ctrl+F7 back  | message "
            "3 of 16, stamped into the fire");
  for (int columns = 20; columns <= 200; ++columns) {
    StatusFacts without = paused;
    without.phase = "";
    const std::string plain = FitStatusLine(without, columns);
    const std::string line = FitStatusLine(paused, columns);
    SCOPED_TRACE(std::to_string(columns) + ": '" + line + "'");
    // The line without the part, up to its state's words, begins the line with it.
    const std::size_t state_end = plain.find(':');
    EXPECT_EQ(line.substr(0, state_end), plain.substr(0, state_end));
    if (line != plain) {
      EXPECT_NE(line.find("  | message 3 of 16"), std::string::npos);
    }
  }
}
}  // namespace
}  // namespace host
