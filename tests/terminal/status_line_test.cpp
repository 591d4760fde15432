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
      {"playing", {"cheerfire", "12.3 s", "", false, 0, ""}, "12.3 s"},
      {"paused", {"cheerfire", "12.3 s", "paused", true, 861, ""}, "12.3 s  paused"},
      {"seeking", {"bannershow", "1:02.3 s", "seeking to 1:05.00", false, 0, ""}, "seeking"},
      {"a notice", {"cheerfire", "2.0 s", "", false, 0, "sixel from now on: kitty fell behind"},
       "2.0 s"},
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
  const StatusFacts paused{"cheerfire", "12.3 s", "paused", true, 861, ""};
  EXPECT_NE(FitStatusLine(paused, 160).find("Ctrl+C stops it"), std::string::npos);
  EXPECT_NE(FitStatusLine(paused, 40).find("Ctrl+F9 resumes"), std::string::npos)
      << FitStatusLine(paused, 40);
  EXPECT_EQ(FitStatusLine(paused, 0), "");
}

}  // namespace
}  // namespace host
