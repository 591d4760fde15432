#include "host/cli/page_words.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <vector>

#include "host/cli/option_groups.h"
#include "host/cli/option_values.h"

namespace host {

namespace {

// The run's options a URL can give; the others want files, a terminal or the desktop's window.
constexpr std::string_view kPageOptions[] = {"--time", "--keys", "--start-at", "--speed",
                                             "--paused"};

bool IsPageOption(std::string_view name) {
  return std::find(std::begin(kPageOptions), std::end(kPageOptions), name) !=
         std::end(kPageOptions);
}

std::string PageOptionList() {
  std::string list;
  for (std::size_t i = 0; i < std::size(kPageOptions); ++i) {
    if (i > 0) list += i + 1 < std::size(kPageOptions) ? ", " : " and ";
    list += kPageOptions[i];
  }
  return list;
}

}  // namespace

std::variant<HostOptions, std::string> ReadPageWords(int argc, const char* const* argv) {
  HostOptions options;
  RunValues run;
  std::vector<OptionEntry> entries = RunOptionEntries(run, options);
  std::erase_if(entries, [](const OptionEntry& entry) { return !IsPageOption(entry.name); });
  const auto entry_named = [&](std::string_view name) -> const OptionEntry* {
    for (const OptionEntry& entry : entries) {
      if (entry.name == name) return &entry;
    }
    return nullptr;
  };
  // As on the desktop, the word after an option is its value unless it names an option itself:
  // "-5" is a value for its check to judge.
  const auto names_an_option = [&](std::string_view word) {
    return word.starts_with("--") && entry_named(word.substr(0, word.find('='))) != nullptr;
  };

  std::vector<std::string_view> given;
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    const std::string_view name = word.substr(0, word.find('='));
    const OptionEntry* entry = word.starts_with("--") ? entry_named(name) : nullptr;
    if (entry == nullptr) {
      return "unknown option " + Quoted(name) + ": the page takes " + PageOptionList();
    }
    const bool inline_value = name.size() < word.size();
    if (bool* const* flag = std::get_if<bool*>(&entry->bound)) {
      if (inline_value) return std::string(name) + " takes no value";
      **flag = true;
      continue;
    }
    if (std::find(given.begin(), given.end(), name) != given.end()) {
      return std::string(name) + " is given more than once";
    }
    given.push_back(name);
    std::optional<std::string>& value = *std::get<std::optional<std::string>*>(entry->bound);
    if (inline_value) {
      value = std::string(word.substr(name.size() + 1));
    } else if (i + 1 < argc && !names_an_option(argv[i + 1])) {
      value = argv[++i];
    } else {
      return std::string(name) + ": missing " + entry->value_name;
    }
  }
  // A page has no files: its keys come in the URL itself.
  if (run.keys && run.keys->starts_with('@')) {
    return "--keys: " + Quoted(*run.keys) + ": the page reads no key files";
  }
  if (std::string refusal = CheckRun(run, options); !refusal.empty()) return refusal;
  return options;
}

}  // namespace host
