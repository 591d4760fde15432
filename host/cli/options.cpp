// The command line as the desktop reads it, with CLI11: its options, --help and the words taken
// apart. The only file that uses CLI11, and one the browser build leaves out: the page takes its
// few words through page_words.h, and CLI11 with the C++ library's streams it pulls in would be
// half of the download.
#include "host/cli/options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <functional>
#include <iostream>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "host/cli/option_groups.h"
#include "host/run/option_values.h"
#include "host/run/pc_keys.h"
#include "host/run/viewer_keys.h"
#include "host/stop_signals.h"

namespace host {

namespace {

// The options are added to the app, and so listed by --help, in this order whatever order the
// groups offer them in: the man pages are made from the help. An option not named here is
// listed last.
constexpr std::string_view kHelpOrder[] = {
    "--headless",    "--terminal",    "--terminal-rate", "--frames",      "--seconds",
    "--keys",        "--record-keys", "--time",          "--memory",      "--heap",
    "--speed",       "--dump",        "--png",           "--video",       "--video-quality",
    "--video-size",  "--events",      "--dump-frames", "--scale",         "--start-at",    "--paused",
    "--no-aspect",   "--integer",     "--crt",           "--fullscreen",  "--vsync",
    "--renderer",    "--inspect",     "--screenshots",   "--check-options"};

// --help is read at 80 columns: the options' names take 30 (column_width below), and their
// descriptions' further lines are led by as many spaces.
constexpr std::size_t kHelpNameWidth = 30;
constexpr std::size_t kHelpTextWidth = 80 - kHelpNameWidth;

void AddOption(CLI::App& app, const OptionEntry& entry) {
  if (bool* const* flag = std::get_if<bool*>(&entry.bound)) {
    app.add_flag(entry.name, **flag, WrapText(entry.help, kHelpTextWidth));
    return;
  }
  CLI::Option* option =
      app.add_option(entry.name, *std::get<std::optional<std::string>*>(entry.bound),
                     WrapText(entry.help, kHelpTextWidth));
  if (entry.value_after_equals_only) option->expected(0, 1);
  option->type_name(entry.value_name);
}

void AddInHelpOrder(CLI::App& app, const std::vector<std::vector<OptionEntry>>& groups) {
  std::vector<const OptionEntry*> entries;
  for (const auto& group : groups) {
    for (const OptionEntry& entry : group) entries.push_back(&entry);
  }
  const auto place = [](const OptionEntry* entry) {
    return std::find(std::begin(kHelpOrder), std::end(kHelpOrder), entry->name) -
           std::begin(kHelpOrder);
  };
  std::stable_sort(entries.begin(), entries.end(),
                   [&](const OptionEntry* a, const OptionEntry* b) { return place(a) < place(b); });
  for (const OptionEntry* entry : entries) AddOption(app, *entry);
}

std::string KeyNameList() {
  std::string names;
  for (const PcKey& key : AllPcKeys()) {
    if (!names.empty()) names += ' ';
    names += key.name;
  }
  return names;
}

std::string HelpFooter() {
  constexpr std::size_t kWidth = 80;
  // The keys in a column of their own, each description wrapped beside it.
  std::string keys;
  for (const ViewerKey& key : AllViewerKeys()) {
    std::string combination = ViewerKeyCombination(key);
    combination.resize(std::max<std::size_t>(combination.size(), 10), ' ');
    keys += "  " + combination + "  " + WrapText(key.what, kWidth, 14, 14) + "\n";
  }
  const std::string paragraphs[] = {
      "A double-click on the picture toggles fullscreen, as Alt+Enter does. A key typed for the "
      "program while paused waits, and enters when the run goes on. "
      "Closing the window ends the run (exit code 0). With VGA_WINDOW_STATS=FILE in the "
      "environment the window writes its pacing figures to FILE at the end.",
      "In the terminal (--terminal) the same keys work, but for Ctrl+F12 and Alt+Enter, which are "
      "the window's own, and Ctrl+F11, which needs a terminal that reports key releases (the "
      "kitty keyboard protocol); Ctrl+C stops the run as SIGINT does. Where the terminal reports "
      "no key releases, each key is held for 11 frames (157 ms) and then released.",
      "Key names for --keys: " + KeyNameList(),
      "A run's last line on standard error says how it ended. The exit code is the program's "
      "own; 0 when the host stopped it (--frames, --seconds, the window closed); 1 when an "
      "output cannot be written (a full disk, the file size limit), there is no display, the "
      "display went away or memory ran out; 2 for a bad option, or an output that another run "
      "is writing; 130, 143 and 129 after SIGINT, SIGTERM and SIGHUP.",
  };
  std::string footer = "Keys of the window and the terminal, never passed to the program:\n" + keys;
  for (const std::string& paragraph : paragraphs)
    footer += "\n" + WrapText(paragraph, kWidth) + "\n";
  footer.pop_back();
  return footer;
}

bool NamesAnOption(const CLI::App& app, std::string_view word) {
  if (!word.starts_with("--")) return false;
  return app.get_option_no_throw(std::string(word.substr(0, word.find('=')))) != nullptr;
}

// Takes the words apart before CLI11 does, because CLI11 reads some of them otherwise than our
// help says: "-headless" as -h and more, "--headless=0" as no --headless, and a value that
// starts with a dash sometimes as an option. Gives the words for CLI11, each option and its value
// apart and the last word first, or the line that refuses them.
std::string SplitWords(const CLI::App& app, int argc, const char* const* argv,
                       std::vector<std::string>& words) {
  std::set<std::string> given;
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (word == "--") {
      if (i + 1 < argc) return "unexpected argument " + Quoted(argv[i + 1]) + " (see --help)";
      break;
    }
    const std::string name(word.substr(0, word.find('=')));
    if (word.starts_with("--")) {
      const CLI::Option* option = app.get_option_no_throw(name);
      if (option == nullptr) return "unknown option " + Quoted(name) + " (see --help)";
      const bool inline_value = name.size() < word.size();
      if (option->get_items_expected_max() == 0) {
        if (inline_value) return name + " takes no value";
        words.push_back(name);
        continue;
      }
      if (!given.insert(name).second) return name + " is given more than once";
      if (option->get_items_expected_min() == 0) {
        // A value that may be left out is given after '=', or as the next word only when that
        // is one of the option's own words (--terminal kitty), as users type it.
        words.push_back(name);
        if (inline_value && name.size() + 1 == word.size()) return name + "=: empty value";
        if (inline_value) {
          words.emplace_back(word.substr(name.size() + 1));
        } else if (i + 1 < argc && IsOptionalValueWord(name, argv[i + 1])) {
          words.emplace_back(argv[++i]);
        }
        continue;
      }
      words.push_back(name);
      if (inline_value) {
        words.emplace_back(word.substr(name.size() + 1));
      } else if (i + 1 < argc && !NamesAnOption(app, argv[i + 1])) {
        // Whatever follows is the value, even "-5" or "-x.mp4": its own check judges it.
        words.emplace_back(argv[++i]);
      } else {
        return name + ": missing " + option->get_type_name();
      }
      continue;
    }
    if (word == "-h") {
      words.emplace_back(word);
      continue;
    }
    if (word.size() > 1 && word[0] == '-' && !(word[1] >= '0' && word[1] <= '9')) {
      const std::string long_name = "-" + name;
      if (app.get_option_no_throw(long_name) != nullptr) {
        return "unknown option " + Quoted(name) + "; did you mean " + Quoted(long_name) + "?";
      }
      return "unknown option " + Quoted(name) + " (see --help)";
    }
    return "unexpected argument " + Quoted(word) + " (see --help)";
  }
  std::reverse(words.begin(), words.end());
  return {};
}

}  // namespace

std::variant<HostOptions, int> ParseCommandLine(const std::string& program,
                                                const std::string& summary, int argc,
                                                const char* const* argv, std::ostream& out,
                                                std::ostream& err) {
  HostOptions options;
  CLI::App app{WrapText(summary, 80), program};
  app.set_version_flag("--version", program + " 0.1.0");
  app.get_formatter()->column_width(kHelpNameWidth);
  app.footer(HelpFooter());

  RunValues run;
  OutputValues outputs;
  WindowValues window;
  TerminalValues terminal;
  AddInHelpOrder(app,
                 {RunOptionEntries(run, options), OutputOptionEntries(outputs),
                  WindowOptionEntries(window, options.window), TerminalOptionEntries(terminal)});

  auto fail = [&](const std::string& message) {
    err << program << ": " << message << "\n";
    return 2;
  };
  std::vector<std::string> words;
  if (std::string error = SplitWords(app, argc, argv, words); !error.empty()) return fail(error);
  try {
    app.parse(words);
  } catch (const CLI::CallForHelp&) {
    out << app.help();
    return 0;
  } catch (const CLI::CallForVersion&) {
    out << program << " 0.1.0\n";
    return 0;
  } catch (const CLI::ParseError& e) {
    bool cut = false;
    std::string message = Escaped(e.what(), 200, cut);
    return fail(cut ? message + "..." : message);
  }

  // Of two bad options the one these checks reach first is reported, so their order stays as
  // it is. The recording comes first: it brings values that the run's checks judge as if given.
  const std::function<std::string()> checks[] = {
      [&] { return ReadRecording(run, options); },
      [&] { return CheckTerminal(terminal, window, outputs, options); },
      [&] { return CheckHeadless(run, window, outputs, options); },
      [&] { return CheckRun(run, options); },
      [&] { return CheckWindowSize(window, options.window); },
      [&] { return CheckOutputFiles(outputs, options); },
      [&] { return CheckWindowRenderer(window, options.window); },
      [&] { return CheckOutputFrames(outputs, options); },
  };
  for (const auto& check : checks) {
    std::string refusal = check();
    if (refusal.empty()) continue;
    // A stop signal while the key file was read ends the run as it ends one that has started.
    if (run.stop_signal != 0) {
      err << program << ": " << refusal << "\n" << std::flush;
      return EndForStopSignal(run.stop_signal);
    }
    return fail(refusal);
  }
  return options;
}

std::variant<HostOptions, int> ReadProcessCommandLine(const std::string& program,
                                                      const std::string& summary, int argc,
                                                      const char* const* argv) {
  return ParseCommandLine(program, summary, argc, argv, std::cout, std::cerr);
}

}  // namespace host
