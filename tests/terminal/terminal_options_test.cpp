/*
 * Checks how the command line's --terminal option is parsed, from argument words to a
 * TerminalRequest or an exit code. Both tests go through one helper, which builds an argv, runs
 * ParseCommandLine and hands back its result together with the error text. That result holds
 * either the options or an int, so the table loops assert which one came back before reading it.
 * One table pairs accepted words with the request they yield, the other pairs refused words with
 * the exact error output.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "host/cli/options.h"

namespace host {
namespace {

std::variant<HostOptions, int> Parse(std::vector<std::string> args, std::string& err) {
  // The program name goes in before any pointer is taken: inserting moves the strings, and a short
  // one can hold its characters inside itself, so an earlier c_str() would dangle.
  args.insert(args.begin(), "prog");
  std::vector<const char*> argv;
  for (const auto& a : args) argv.push_back(a.c_str());
  std::ostringstream out, errors;
  auto result = ParseCommandLine("prog", "A test program", static_cast<int>(argv.size()),
                                 argv.data(), out, errors);
  err = errors.str();
  return result;
}

TEST(TerminalOption, TakesItsValueAfterAnEqualsSignOrAsItsOwnWord) {
  struct Case {
    std::vector<std::string> args;
    TerminalRequest want;
  };
  const Case cases[] = {
      {{"--terminal"}, TerminalRequest::kAuto},
      {{"--terminal=auto"}, TerminalRequest::kAuto},
      {{"--terminal=kitty"}, TerminalRequest::kKitty},
      {{"--terminal=sixel", "--start-at", "70f", "--paused"}, TerminalRequest::kSixel},
      {{"--terminal=blocks"}, TerminalRequest::kBlocks},
      {{"--terminal=symbols"}, TerminalRequest::kSymbols},
      // As users type it: the next word is its value when it is one of its words.
      {{"--terminal", "kitty"}, TerminalRequest::kKitty},
      {{"--terminal", "blocks", "--frames", "5"}, TerminalRequest::kBlocks},
      // Otherwise the word after it is never its value: here another option's.
      {{"--terminal", "--frames", "5"}, TerminalRequest::kAuto},
  };
  for (const Case& c : cases) {
    std::string err;
    const auto parsed = Parse(c.args, err);
    ASSERT_TRUE(std::holds_alternative<HostOptions>(parsed)) << c.args[0] << ": " << err;
    EXPECT_EQ(std::get<HostOptions>(parsed).terminal, c.want) << c.args[0];
  }
  std::string err;
  // Without the option the field stays empty, which is distinct from the kAuto that a bare
  // --terminal gives.
  EXPECT_FALSE(std::get<HostOptions>(Parse({"--frames", "5"}, err)).terminal.has_value());
}

TEST(TerminalOption, RefusesBadValuesAndWindowOptionsInOneLine) {
  struct Case {
    std::vector<std::string> args;
    std::string line;
  };
  // The same bad word fails differently by spelling: after the equals sign it is a bad value, but
  // as its own word it is not taken as the value and becomes a stray argument.
  const Case cases[] = {
      {{"--terminal=pixels"},
       "prog: --terminal: 'pixels' is not auto, blocks, symbols, kitty or sixel\n"},
      {{"--terminal="}, "prog: --terminal=: empty value\n"},
      {{"--terminal", "pixels"}, "prog: unexpected argument 'pixels' (see --help)\n"},
      {{"--terminal-rate", "1000"}, "prog: --terminal-rate is for --terminal\n"},
      {{"--terminal", "--terminal-rate", "1e6"},
       "prog: --terminal-rate: '1e6' is not a whole number in digits\n"},
      {{"--terminal", "--terminal=sixel"}, "prog: --terminal is given more than once\n"},
      {{"--terminal", "--headless"}, "prog: --terminal and --headless exclude each other\n"},
      {{"--terminal", "--scale", "2"}, "prog: --scale is for the window, not --terminal\n"},
      {{"--fullscreen", "--terminal"}, "prog: --fullscreen is for the window, not --terminal\n"},
      {{"--terminal", "--renderer", "gpu"}, "prog: --renderer is for the window, not --terminal\n"},
      {{"--terminal", "--no-aspect"}, "prog: --no-aspect is for the window, not --terminal\n"},
      {{"--terminal", "--crt"}, "prog: --crt is for the window, not --terminal\n"},
      {{"--inspect", "--terminal"}, "prog: --inspect is for the window, not --terminal\n"},
  };
  for (const Case& c : cases) {
    std::string err;
    const auto parsed = Parse(c.args, err);
    ASSERT_TRUE(std::holds_alternative<int>(parsed)) << c.args[0];
    EXPECT_EQ(std::get<int>(parsed), 2);
    // Comparing the whole text also fails on a second line or a missing newline.
    EXPECT_EQ(err, c.line);
  }
}

}  // namespace
}  // namespace host
