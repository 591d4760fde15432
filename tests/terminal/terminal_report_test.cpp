#include "host/terminal/terminal_report.h"

#include <gtest/gtest.h>

#include "host/terminal/terminal_mode.h"

namespace host {
namespace {

TEST(TerminalReport, ReadsTheAnswersAndKeepsTheRest) {
  // The replies run together as they would in one read. The size reply gives height before width,
  // so 6;20;10 is a cell 10 wide and 20 high. The q between two replies must come out in other,
  // not be lost or end the parse; the device attributes, ending in c, make the report complete.
  const TerminalReport kitty =
      ReadTerminalReport("\x1b[?0u\x1b_Gi=31;OK\x1b\\\x1b[6;20;10tq\x1b[?62;22c");
  EXPECT_TRUE(kitty.complete);
  EXPECT_TRUE(kitty.kitty_keyboard);
  EXPECT_TRUE(kitty.kitty_graphics);
  EXPECT_FALSE(kitty.sixel);
  EXPECT_EQ(kitty.cell_width, 10);
  EXPECT_EQ(kitty.cell_height, 20);
  EXPECT_EQ(kitty.other, "q") << "a key typed meanwhile";

  // Sixel is announced by the attribute 4 in this list; the first reply above has 62 and 22 only,
  // so it reads as no sixel.
  const TerminalReport sixel = ReadTerminalReport("\x1b[?62;4;22c");
  EXPECT_TRUE(sixel.sixel);
  EXPECT_FALSE(sixel.kitty_keyboard);
  EXPECT_FALSE(sixel.kitty_graphics);

  const TerminalReport refused = ReadTerminalReport("\x1b_Gi=31;ENOTSUPPORTED\x1b\\");
  EXPECT_FALSE(refused.kitty_graphics);
  EXPECT_FALSE(refused.complete) << "no device attributes yet";
}

// A cell's size: said, else the text area's pixels over its cells (VTE answers no CSI 16 t but
// answers 14 t and 18 t), else the kernel's pixels over its cells.
TEST(TerminalReport, CellSizeFromTheBestAnswerThereIs) {
  struct Case {
    const char* what;
    const char* answers;
    int pixels_width, pixels_height, columns, rows;
    int want_width, want_height;
  };
  const Case cases[] = {
      {"said", "\x1b[6;20;10t\x1b[4;912;1280t\x1b[8;48;128t\x1b[?62c", 0, 0, 128, 48, 10, 20},
      {"VTE: the window over its cells", "\x1b[4;912;1280t\x1b[8;48;128t\x1b[?62c", 1250, 883,
       128, 48, 10, 19},
      {"only the kernel's pixels", "\x1b[?62c", 1284, 916, 160, 50, 8, 18},
      {"nothing", "\x1b[?62c", 0, 0, 80, 24, 0, 0},
      {"a window of no cells", "\x1b[4;912;1280t\x1b[8;0;0t\x1b[?62c", 0, 0, 80, 24, 0, 0},
      {"a window past reason", "\x1b[4;912;99999999t\x1b[8;48;128t\x1b[?62c", 0, 0, 80, 24, 0, 0},
  };
  for (const Case& c : cases) {
    const TerminalReport report = ReadTerminalReport(c.answers);
    EXPECT_TRUE(report.complete) << c.what;
    EXPECT_EQ(report.other, "") << c.what;
    const CellSize cell = ChooseCellSize(report, c.pixels_width, c.pixels_height, c.columns, c.rows);
    EXPECT_EQ(cell.width, c.want_width) << c.what;
    EXPECT_EQ(cell.height, c.want_height) << c.what;
  }
}

// Where auto's pixel mode falls behind, the next one down that the terminal draws.
TEST(TerminalReport, ModesDownFromAPixelModeThatFallsBehind) {
  const TerminalReport both = ReadTerminalReport("\x1b_Gi=31;OK\x1b\\\x1b[?62;4c");
  const TerminalReport kitty_only = ReadTerminalReport("\x1b_Gi=31;OK\x1b\\\x1b[?62c");
  EXPECT_EQ(NextModeDown(TerminalPicture::kKitty, both, true), TerminalPicture::kSixel);
  EXPECT_EQ(NextModeDown(TerminalPicture::kKitty, kitty_only, true), TerminalPicture::kHalfBlocks);
  EXPECT_EQ(NextModeDown(TerminalPicture::kSixel, both, true), TerminalPicture::kHalfBlocks);
  EXPECT_EQ(NextModeDown(TerminalPicture::kSixel, both, false), TerminalPicture::kSymbols256);
  EXPECT_EQ(NextModeDown(TerminalPicture::kHalfBlocks, both, true), TerminalPicture::kHalfBlocks);
}

TEST(TerminalReport, ADumbTerminalIsRefusedNamingHeadless) {
  const std::string refusal = RefuseTerminal("dumb");
  EXPECT_NE(refusal.find("--headless"), std::string::npos) << refusal;
  EXPECT_EQ(refusal.find('\n'), std::string::npos) << refusal;
  EXPECT_EQ(RefuseTerminal("xterm-256color"), "");
  EXPECT_EQ(RefuseTerminal("linux"), "");
}

// A reply is input from outside: a cell size no terminal has is taken as not said.
TEST(TerminalReport, SizesBeyondReasonAreNotBelieved) {
  // One bad dimension drops both: the first answer's width of 10 is reasonable, yet it reads as 0
  // because the height is not. The third height overflows any integer type. The attributes after
  // the bad size must still be read, or the report would never be complete.
  for (const char* answer : {"\x1b[6;2000000000;10t\x1b[?62c", "\x1b[6;20;60000t\x1b[?62c",
                             "\x1b[6;99999999999999999999;10t\x1b[?62c"}) {
    const TerminalReport report = ReadTerminalReport(answer);
    EXPECT_EQ(report.cell_width, 0) << answer;
    EXPECT_EQ(report.cell_height, 0) << answer;
    EXPECT_TRUE(report.complete) << answer;
  }
  EXPECT_EQ(ReadTerminalReport("\x1b[6;256;256t").cell_width, 256);
}

TEST(TerminalReport, ReadsTheSixelLimitSynchronizedUpdatesAndDirectColour) {
  struct Case {
    const char* what;
    std::string answers;
    int max_width, max_height;
    bool synchronized, direct;
  };
  // For mode 2026 a status of 2 means reset but switchable, so it counts as support, while 0
  // (unknown) and 4 (permanently reset) do not. A colour echoed as 38:2 is direct, with or without
  // the empty colour space field, and 38;5 is a palette entry. In the sixel size reply, 0 after
  // the 2 is success and a width and height follow; 3 is a failure, so the limits stay 0.
  const Case cases[] = {
      {"xterm as a vt340",
       "\x1b[?2;0;1000;1000S\x1b[?2026;0$y\x1bP1$r0;38:2::1:2:3m\x1b\\\x1b[?63;4c", 1000, 1000,
       false, true},
      {"kitty", "\x1b[?2026;2$y\x1bP1$r0;38:2:1:2:3m\x1b\\\x1b[?62;c", 0, 0, true, true},
      {"a palette-only terminal", "\x1bP1$r0;38;5;16m\x1b\\\x1b[?62c", 0, 0, false, false},
      {"sixel refused", "\x1b[?2;3;0S\x1bP0$r\x1b\\\x1b[?62;4c", 0, 0, false, false},
      {"permanently reset", "\x1b[?2026;4$y\x1b[?62c", 0, 0, false, false},
  };
  for (const Case& c : cases) {
    const TerminalReport report = ReadTerminalReport(c.answers);
    EXPECT_TRUE(report.complete) << c.what;
    EXPECT_EQ(report.sixel_max_width, c.max_width) << c.what;
    EXPECT_EQ(report.sixel_max_height, c.max_height) << c.what;
    EXPECT_EQ(report.synchronized_update, c.synchronized) << c.what;
    EXPECT_EQ(report.direct_colour, c.direct) << c.what;
    EXPECT_EQ(report.other, "") << c.what << ": an answer taken for typed keys";
  }
  // A terminal that keeps 24-bit colour gets half blocks without COLORTERM.
  EXPECT_EQ(ChooseTerminalPicture(TerminalRequest::kAuto,
                                  ReadTerminalReport(cases[0].answers.substr(0, 60) + "\x1b[?63c"),
                                  "xterm", "", true)
                .picture,
            TerminalPicture::kHalfBlocks);
  // Inside tmux no kitty graphics query goes out: tmux takes an APC string for the title.
  EXPECT_EQ(TerminalQueries(true).find("\x1b_"), std::string::npos);
  // Outside tmux the query has to be there, so the check above cannot pass just because it is
  // missing everywhere.
  EXPECT_NE(TerminalQueries(false).find("\x1b_G"), std::string::npos);
}

TEST(TerminalReport, AutoChoosesByWhatTheTerminalAndTheEnvironmentSay) {
  struct Case {
    const char* term;
    const char* colorterm;
    std::string answers;
    TerminalPicture want;
    bool over_ssh = false;
    TmuxOuter tmux = {};
  };
  const Case cases[] = {
      {"xterm-256color", "truecolor", "\x1b[?1;2c", TerminalPicture::kHalfBlocks},
      {"tmux-256color", "24bit", "\x1b[?1;2c", TerminalPicture::kHalfBlocks},
      {"xterm-direct", "", "", TerminalPicture::kHalfBlocks},
      // Real pixels where the terminal reports them, unless the session is remote.
      {"xterm-kitty", "", "\x1b_Gi=31;OK\x1b\\\x1b[?62c", TerminalPicture::kKitty},
      {"xterm-kitty", "", "\x1b_Gi=31;OK\x1b\\\x1b[?62c", TerminalPicture::kHalfBlocks, true},
      // Both offered (Konsole): sixel, which such a terminal draws faster.
      {"xterm-256color", "", "\x1b_Gi=31;OK\x1b\\\x1b[?62;4c", TerminalPicture::kSixel},
      // tmux's own TERM says nothing of the terminal it runs in; tmux itself knows.
      {"tmux-256color", "", "\x1b[?1;2c", TerminalPicture::kHalfBlocks, false, {true, true}},
      {"tmux-256color", "", "\x1b[?1;2c", TerminalPicture::kSymbols256, false, {true, false}},
      {"xterm-256color", "", "\x1b[?62;4c", TerminalPicture::kSixel},
      {"xterm-256color", "", "\x1b[?62;4c", TerminalPicture::kSymbols256, true},
      {"screen", "", "", TerminalPicture::kSymbols256},
      {"linux", "", "", TerminalPicture::kSymbols16},
      {"xterm-color", "", "", TerminalPicture::kSymbols16},
      {"", "", "", TerminalPicture::kSymbols16},
  };
  for (const Case& c : cases) {
    const TerminalChoice choice =
        ChooseTerminalPicture(TerminalRequest::kAuto, ReadTerminalReport(c.answers), c.term,
                              c.colorterm, c.over_ssh, c.tmux);
    EXPECT_EQ(choice.picture, c.want) << c.term << " " << c.colorterm << ": " << choice.note;
    EXPECT_EQ(choice.note.find('\n'), std::string::npos);
  }
  // Over SSH, what the terminal can show beyond that is named, for the user to ask for.
  const TerminalChoice with_sixel = ChooseTerminalPicture(
      TerminalRequest::kAuto, ReadTerminalReport("\x1b[?62;4c"), "xterm", "truecolor", true);
  EXPECT_NE(with_sixel.note.find("--terminal=sixel"), std::string::npos) << with_sixel.note;
  // Asked for, a protocol is used even unannounced, and the note says so.
  const TerminalChoice forced =
      ChooseTerminalPicture(TerminalRequest::kKitty, {}, "xterm", "truecolor", false);
  EXPECT_EQ(forced.picture, TerminalPicture::kKitty);
  EXPECT_NE(forced.note.find("did not answer"), std::string::npos);
  // Half blocks and symbols by name, whatever the terminal says.
  EXPECT_EQ(ChooseTerminalPicture(TerminalRequest::kBlocks, {}, "linux", "", false).picture,
            TerminalPicture::kHalfBlocks);
  EXPECT_EQ(
      ChooseTerminalPicture(TerminalRequest::kSymbols, {}, "xterm-256color", "truecolor", false)
          .picture,
      TerminalPicture::kSymbols256);
  EXPECT_EQ(ChooseTerminalPicture(TerminalRequest::kSymbols, {}, "linux", "", false).picture,
            TerminalPicture::kSymbols16);
}

// Each mode the run turns on is turned off again on the way out.
TEST(TerminalMode, TheRestoreBytesUndoWhatEntryTurnedOn) {
  for (const bool kitty : {false, true}) {
    const TerminalModeFlags flags{kitty, kitty};
    const std::string enter = EnterBytes(flags);
    const std::string restore = RestoreBytes(flags);
    struct Pair {
      const char* on;
      const char* off;
    };
    // Comparing the two searches with each other works both ways: a mode turned on but not off
    // fails, and so does one turned off that was never turned on, such as popping a keyboard mode
    // that was not pushed.
    for (const Pair& p : {Pair{"\x1b[?1049h", "\x1b[?1049l"}, Pair{"\x1b[?25l", "\x1b[?25h"},
                          Pair{"\x1b[?7l", "\x1b[?7h"}, Pair{"\x1b[>11u", "\x1b[<u"}}) {
      EXPECT_EQ(enter.find(p.on) != std::string::npos, restore.find(p.off) != std::string::npos)
          << p.on;
    }
    // The sequence is 8 bytes long, so its start plus 8 equals the size only when nothing follows
    // it.
    EXPECT_EQ(restore.find("\x1b[?1049l") + 8, restore.size()) << "the normal screen comes last";
    EXPECT_EQ(restore.front(), '\x18') << "CAN first ends a sequence cut short";
    EXPECT_EQ(restore.find("\x1b_Ga=d") != std::string::npos, kitty);
    EXPECT_LE(restore.size(), 128u) << "the fatal-signal handler holds 128 bytes";
  }
}

}  // namespace
}  // namespace host
