#include "host/cli/key_script.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "host/cli/option_values.h"
#include "host/player/pc_keys.h"

namespace host {

std::optional<std::uint64_t> FrameAtOrAfterSeconds(double seconds) {
  if (!(seconds >= 0)) return std::nullopt;
  // Frame n is handed over at tick (n + 1) x kTicksPerFrame.
  const double retraces = std::ceil(seconds * platform::kFramesPerSecond - 1e-9);
  if (!(retraces <= static_cast<double>(kLastFrame + 1))) return std::nullopt;
  return retraces <= 1.0 ? 0 : static_cast<std::uint64_t>(retraces) - 1;
}

namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

}  // namespace

std::string KeyEventText(std::string_view key_name, bool down, std::uint64_t frame) {
  return std::string(key_name) + (down ? ":down@" : ":up@") + std::to_string(frame) + "f";
}

TimeText ParseVirtualTime(std::string_view text, std::uint64_t& frame) {
  if (!text.empty() && text.back() == 'f') {
    switch (ParseWholeNumber(text.substr(0, text.size() - 1), frame)) {
      case NumberText::kOk:
        return frame <= kLastFrame ? TimeText::kOk : TimeText::kTooLate;
      case NumberText::kTooLarge:
        return TimeText::kTooLate;
      case NumberText::kNotANumber:
      case NumberText::kNegative:
        return TimeText::kMalformed;
    }
  }
  double seconds = 0;
  switch (ParseDecimal(text, seconds)) {
    case NumberText::kOk:
      break;
    case NumberText::kTooLarge:
      return TimeText::kTooLate;
    case NumberText::kNotANumber:
    case NumberText::kNegative:
      return TimeText::kMalformed;
  }
  const std::optional<std::uint64_t> at = FrameAtOrAfterSeconds(seconds);
  if (!at) return TimeText::kTooLate;
  frame = *at;
  return TimeText::kOk;
}

KeyScriptParse ParseKeyScript(std::string_view list) {
  KeyScriptParse result;
  if (list.empty()) {
    result.error = "no key events";
    return result;
  }
  std::size_t start = 0;
  while (start <= list.size()) {
    const std::size_t comma = std::min(list.find(',', start), list.size());
    const std::string_view item = list.substr(start, comma - start);
    start = comma + 1;
    if (item.empty()) {
      if (comma == list.size() && !result.events.empty()) break;
      result.error = "empty key event in " + Quoted(list);
      return result;
    }
    const std::size_t at = item.find('@');
    if (at == std::string_view::npos) {
      result.error = "key event " + Quoted(item) + " has no @time";
      return result;
    }
    std::string_view name = item.substr(0, at);
    enum class Action { kTap, kDown, kUp } action = Action::kTap;
    if (const std::size_t colon = name.find(':'); colon != std::string_view::npos) {
      const std::string verb = Lower(name.substr(colon + 1));
      if (verb == "down") {
        action = Action::kDown;
      } else if (verb == "up") {
        action = Action::kUp;
      } else {
        result.error = "key event " + Quoted(item) + ": expected :down or :up";
        return result;
      }
      name = name.substr(0, colon);
    }
    const auto key = FindPcKey(Lower(name));
    if (!key) {
      result.error = "unknown key " + Quoted(name) + " (see --help for key names)";
      return result;
    }
    std::uint64_t frame = 0;
    switch (ParseVirtualTime(item.substr(at + 1), frame)) {
      case TimeText::kOk:
        break;
      case TimeText::kMalformed:
        result.error =
            "key event " + Quoted(item) + ": time must be seconds (2.5) or frames (140f)";
        return result;
      case TimeText::kTooLate:
        result.error = "key event " + Quoted(item) + " is past frame " +
                       std::to_string(kLastFrame) + ", the last a run can reach";
        return result;
    }
    // The release of a tap comes a frame later, and has to lie within the run as well.
    if (action == Action::kTap && frame == kLastFrame) {
      result.error = "key event " + Quoted(item) + " is released past frame " +
                     std::to_string(kLastFrame) + ", the last a run can reach";
      return result;
    }
    if (action != Action::kUp) {
      result.events.push_back({frame, MakeBytes(*key), KeyEventText(key->name, true, frame)});
    }
    if (action == Action::kTap) {
      result.events.push_back(
          {frame + 1, BreakBytes(*key), KeyEventText(key->name, false, frame + 1)});
    }
    if (action == Action::kUp) {
      result.events.push_back({frame, BreakBytes(*key), KeyEventText(key->name, false, frame)});
    }
    if (comma == list.size()) break;
  }
  std::stable_sort(result.events.begin(), result.events.end(),
                   [](const auto& a, const auto& b) { return a.frame < b.frame; });
  std::erase_if(result.events, [](const auto& e) { return e.bytes.empty(); });
  return result;
}

KeyScriptParse ParseKeyFile(std::string_view contents) {
  KeyScriptParse result;
  std::size_t line_number = 0;
  std::size_t start = 0;
  while (start < contents.size()) {
    const std::size_t end = std::min(contents.find('\n', start), contents.size());
    std::string_view line = contents.substr(start, end - start);
    start = end + 1;
    ++line_number;
    line = line.substr(0, std::min(line.find('#'), line.size()));
    std::size_t from = 0;
    while (from <= line.size()) {
      const std::size_t comma = std::min(line.find(',', from), line.size());
      std::string_view item = line.substr(from, comma - from);
      from = comma + 1;
      while (!item.empty() && std::isspace(static_cast<unsigned char>(item.front())))
        item.remove_prefix(1);
      while (!item.empty() && std::isspace(static_cast<unsigned char>(item.back())))
        item.remove_suffix(1);
      if (!item.empty()) {
        KeyScriptParse one = ParseKeyScript(item);
        if (!one.error.empty()) {
          result.error = "line " + std::to_string(line_number) + ": " + one.error;
          result.events.clear();
          return result;
        }
        for (ScheduledKeyBytes& event : one.events) result.events.push_back(std::move(event));
      }
      if (comma == line.size()) break;
    }
  }
  // A file of comments alone is a run in which no key was touched.
  std::stable_sort(result.events.begin(), result.events.end(),
                   [](const auto& a, const auto& b) { return a.frame < b.frame; });
  return result;
}

}  // namespace host
