/*
 * Turns written key events, a key name with an optional :down or :up and an @time, into a
 * frame-ordered list of presses and releases. ParseKeyScript cuts a comma-separated list into
 * items and hands each to AddKeyEvents, which the key file parser shares; that resolves the key,
 * has ParseVirtualTime turn the time into a frame, and appends one event or two. Items may come in
 * any time order, so SortKeyEvents has to run once after the last of them. Errors travel back as
 * text, an empty string meaning success.
 */
#include "host/cli/key_script.h"

#include <algorithm>
#include <cmath>

#include "host/run/option_values.h"
#include "host/run/pc_keys.h"

namespace host {

std::optional<std::uint64_t> FrameAtOrAfterSeconds(double seconds) {
  // Written as a negated comparison so that NaN is refused along with negative times.
  if (!(seconds >= 0)) return std::nullopt;
  // Frame n is handed over at tick (n + 1) x kTicksPerFrame.
  const double retraces = std::ceil(seconds * platform::kFramesPerSecond - 1e-9);
  // Tested while still a double: an infinite or huge value must not reach the integer cast below.
  if (!(retraces <= static_cast<double>(kLastFrame + 1))) return std::nullopt;
  // Retrace counts start at 1 and frames at 0: a time of three frame periods gives 3 retraces and
  // so frame 2, while 0 and 1 both give frame 0.
  return retraces <= 1.0 ? 0 : static_cast<std::uint64_t>(retraces) - 1;
}

// `frame` is meaningful only when kOk is returned: a frame number past the last has already been
// stored in it by then. A trailing lower-case f selects a frame count, so 140f is frame 140
// itself, without the rounding that seconds go through.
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

namespace {

// ASCII alone: the key names are, and the C library's locale has no say.
char LowerLetter(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// A key's name in lower case, as the table has it; nothing for a name longer than any there.
std::optional<std::size_t> KeyIndexOf(std::string_view name) {
  char lower[16];
  // A name of exactly 16 characters still fits, since the buffer needs no terminator.
  if (name.size() > sizeof lower) return std::nullopt;
  for (std::size_t i = 0; i < name.size(); ++i) lower[i] = LowerLetter(name[i]);
  return PcKeyIndex(std::string_view(lower, name.size()));
}

// Only `text` is folded, so `lower` must already be in lower case. The sizes are compared first
// because std::equal reads as many characters from `lower` as `text` has.
bool SameLetters(std::string_view text, std::string_view lower) {
  return text.size() == lower.size() &&
         std::equal(text.begin(), text.end(), lower.begin(),
                    [](char a, char b) { return LowerLetter(a) == b; });
}

}  // namespace

// Every check comes before the first append, so a refused item leaves `events` as it was. For
// example, a tap at 140f appends a press in frame 140 and a release in frame 141.
std::string AddKeyEvents(std::string_view item, std::vector<KeyEvent>& events) {
  const std::size_t at = item.find('@');
  if (at == std::string_view::npos) return "key event " + Quoted(item) + " has no @time";
  std::string_view name = item.substr(0, at);
  enum class Action { kTap, kDown, kUp } action = Action::kTap;
  if (const std::size_t colon = name.find(':'); colon != std::string_view::npos) {
    const std::string_view verb = name.substr(colon + 1);
    if (SameLetters(verb, "down")) {
      action = Action::kDown;
    } else if (SameLetters(verb, "up")) {
      action = Action::kUp;
    } else {
      return "key event " + Quoted(item) + ": expected :down or :up";
    }
    name = name.substr(0, colon);
  }
  const std::optional<std::size_t> key = KeyIndexOf(name);
  if (!key) return "unknown key " + Quoted(name) + " (see --help for key names)";
  std::uint64_t frame = 0;
  switch (ParseVirtualTime(item.substr(at + 1), frame)) {
    case TimeText::kOk:
      break;
    case TimeText::kMalformed:
      return "key event " + Quoted(item) + ": time must be seconds (2.5) or frames (140f)";
    case TimeText::kTooLate:
      return "key event " + Quoted(item) + " is past frame " + std::to_string(kLastFrame) +
             ", the last a run can reach";
  }
  // The release of a tap comes a frame later, and has to lie within the run as well.
  if (action == Action::kTap && frame == kLastFrame) {
    return "key event " + Quoted(item) + " is released past frame " + std::to_string(kLastFrame) +
           ", the last a run can reach";
  }
  // Counts what the item is about to add, so a tap is refused when only one place is left.
  if (events.size() + (action == Action::kTap ? 2 : 1) > kMaxKeyEvents) {
    return "more than " + std::to_string(kMaxKeyEvents) + " key events, the most a run takes";
  }
  // Pause sends nothing when it comes up: no event.
  const bool pause = AllPcKeys()[*key].name == kPauseKeyName;
  // The last argument is the list's size before the append, which numbers the events 0, 1, 2 in
  // the order given.
  if (action != Action::kUp) events.emplace_back(frame, *key, true, events.size());
  if (action != Action::kDown && !pause) {
    events.emplace_back(action == Action::kTap ? frame + 1 : frame, *key, false, events.size());
  }
  return {};
}

void SortKeyEvents(std::vector<KeyEvent>& events) {
  // A recording is in order already; a hand-written script is sorted in place, each event's
  // order within its frame keeping the order given.
  if (!std::is_sorted(events.begin(), events.end())) std::sort(events.begin(), events.end());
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
      // One trailing comma is accepted after at least one event; a leading or doubled comma is an
      // error.
      if (comma == list.size() && !result.events.empty()) break;
      result.error = "empty key event in " + Quoted(list);
      result.events.clear();
      return result;
    }
    if (std::string error = AddKeyEvents(item, result.events); !error.empty()) {
      result.error = std::move(error);
      // Events of earlier items are dropped too, so an error never comes with half a script.
      result.events.clear();
      return result;
    }
    if (comma == list.size()) break;
  }
  SortKeyEvents(result.events);
  return result;
}

}  // namespace host
