#include "host/cli/page_words.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "host/cli/option_groups.h"
#include "host/run/option_values.h"

namespace host {

namespace {

// The run's options a URL can give; the others want files, a terminal or the desktop's window.
// Each is bound to the value CheckRun judges, as the run's entries bind it, with the value's name
// as --help gives it. Not the entries themselves: making them makes all of --help's text, which
// a page that has just been opened would wait for.
struct PageOption {
  std::string_view name;
  std::string_view value_name;                   // empty for a flag
  std::optional<std::string> RunValues::*value;  // null for a flag
  bool WindowOptions::*flag = nullptr;           // what a flag sets
};

constexpr PageOption kPageOptions[] = {
    {"--time", "HH:MM:SS.hh", &RunValues::time},
    {"--keys", "LIST|@FILE", &RunValues::keys},
    {"--start-at", "T", &RunValues::start_at},
    {"--speed", "F", &RunValues::speed},
    // A recording opened in the page brings the machine and the length of its run.
    {"--memory", "KIB", &RunValues::memory},
    {"--heap", "BYTES", &RunValues::heap},
    {"--frames", "N", &RunValues::frames},
    {"--paused", "", nullptr, &WindowOptions::start_paused},
    {"--inspect", "", nullptr, &WindowOptions::inspect},
};

const PageOption* PageOptionNamed(std::string_view name) {
  for (const PageOption& option : kPageOptions) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

// As on the desktop, the word after an option is its value unless it names an option itself:
// "-5" is a value for its check to judge.
bool NamesAPageOption(std::string_view word) {
  return word.starts_with("--") && PageOptionNamed(word.substr(0, word.find('='))) != nullptr;
}

std::string PageOptionList() {
  std::string list;
  for (std::size_t i = 0; i < std::size(kPageOptions); ++i) {
    if (i > 0) list += i + 1 < std::size(kPageOptions) ? ", " : " and ";
    list += kPageOptions[i].name;
  }
  return list;
}

}  // namespace

std::variant<HostOptions, std::string> ReadPageWords(int argc, const char* const* argv,
                                                     KeyScriptParse* recording) {
  HostOptions options;
  RunValues run;
  std::vector<std::string_view> given;
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    const std::string_view name = word.substr(0, word.find('='));
    const PageOption* option = word.starts_with("--") ? PageOptionNamed(name) : nullptr;
    if (option == nullptr) {
      return "unknown option " + Quoted(name) + ": the page takes " + PageOptionList();
    }
    const bool inline_value = name.size() < word.size();
    if (option->value == nullptr) {
      if (inline_value) return std::string(name) + " takes no value";
      options.window.*option->flag = true;
      continue;
    }
    if (std::find(given.begin(), given.end(), name) != given.end()) {
      return std::string(name) + " is given more than once";
    }
    given.push_back(name);
    std::optional<std::string>& value = run.*option->value;
    if (inline_value) {
      value = std::string(word.substr(name.size() + 1));
    } else if (i + 1 < argc && !NamesAPageOption(argv[i + 1])) {
      value = argv[++i];
    } else {
      return std::string(name) + ": missing " + std::string(option->value_name);
    }
  }
  // A page has no files: its keys come in the URL itself, or in the recording it handed over.
  if (run.keys && run.keys->starts_with('@')) {
    if (recording == nullptr) return "--keys: " + Quoted(*run.keys) + ": the page reads no key files";
    std::string refusal = TakeRecording(run, options, std::move(*recording),
                                        "--keys " + ShownPath(run.keys->substr(1)) + ": ");
    if (!refusal.empty()) return refusal;
  }
  if (std::string refusal = CheckRun(run, options); !refusal.empty()) return refusal;
  return options;
}

}  // namespace host
