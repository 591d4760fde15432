/*
 * Turns the text of a key list into bytes due at given frames. ParseKeyScript cuts the list at its
 * commas and each item into a name, an optional verb and a time, which ParseTime reduces to a
 * frame number. The events are sorted only once the whole list has been read. The first bad item
 * ends the parse with `error` set and the earlier events still in the result, so a caller must
 * look at `error` first.
 */
#include "host/key_script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "host/pc_keys.h"
#include "platform/clock.h"

namespace host {

// At 70.086 frames a second, 2.5 s is 175.2 retraces, rounded up to 176, which is frame 175. The
// 1e-9 keeps a product that rounding left just above a whole number from slipping a frame.
std::uint64_t FrameAtOrAfterSeconds(double seconds) {
  // Frame n is handed over at tick (n + 1) x kTicksPerFrame.
  const double retraces = std::ceil(seconds * platform::kFramesPerSecond - 1e-9);
  // Testing before subtracting keeps time 0 at frame 0 instead of wrapping the unsigned value.
  return retraces <= 1.0 ? 0 : static_cast<std::uint64_t>(retraces) - 1;
}

namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  // The parameter is unsigned because std::tolower is undefined for negative values other than
  // EOF.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// The whole text has to be consumed, so 12xf is refused, but `frame` may already have been written
// by then.
bool ParseTime(std::string_view text, std::uint64_t& frame) {
  if (text.empty()) return false;
  if (text.back() == 'f') {
    text.remove_suffix(1);
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), frame);
    return ec == std::errc{} && end == text.data() + text.size() && !text.empty();
  }
  double seconds = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  if (ec != std::errc{} || end != text.data() + text.size()) return false;
  // Written as a negation so that NaN fails too. The upper bound rules out infinity and keeps the
  // later cast to 64 bits in range.
  if (!(seconds >= 0) || seconds > 1e7) return false;
  frame = FrameAtOrAfterSeconds(seconds);
  return true;
}

}  // namespace

KeyScriptParse ParseKeyScript(std::string_view list) {
  KeyScriptParse result;
  std::size_t start = 0;
  // The <= lets a trailing comma produce one last, empty item.
  while (start <= list.size()) {
    const std::size_t comma = std::min(list.find(',', start), list.size());
    const std::string_view item = list.substr(start, comma - start);
    start = comma + 1;
    if (item.empty()) {
      // One comma at the end is accepted after at least one event. An empty list and a doubled
      // comma are errors.
      if (comma == list.size() && !result.events.empty()) break;
      result.error = "empty key event in '" + std::string(list) + "'";
      return result;
    }
    const std::size_t at = item.find('@');
    if (at == std::string_view::npos) {
      result.error = "key event '" + std::string(item) + "' has no @time";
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
        result.error = "key event '" + std::string(item) + "': expected :down or :up";
        return result;
      }
      name = name.substr(0, colon);
    }
    const auto key = FindPcKey(Lower(name));
    if (!key) {
      result.error = "unknown key '" + std::string(name) + "' (see --help for key names)";
      return result;
    }
    std::uint64_t frame = 0;
    if (!ParseTime(item.substr(at + 1), frame)) {
      result.error =
          "key event '" + std::string(item) + "': time must be seconds (2.5) or frames (140f)";
      return result;
    }
    if (action != Action::kUp) result.events.push_back({frame, MakeBytes(*key)});
    // A tap is two events: space@140f presses at frame 140 and releases at 141.
    if (action == Action::kTap) result.events.push_back({frame + 1, BreakBytes(*key)});
    if (action == Action::kUp) result.events.push_back({frame, BreakBytes(*key)});
    if (comma == list.size()) break;
  }
  // Stable, so events of one frame keep the order they were given in: with esc@10f,space@11f the
  // release of esc still comes before the press of space.
  std::stable_sort(result.events.begin(), result.events.end(),
                   [](const auto& a, const auto& b) { return a.frame < b.frame; });
  // A key may have no bytes for its press or its release; such events are dropped, so each one
  // left carries at least one byte.
  std::erase_if(result.events, [](const auto& e) { return e.bytes.empty(); });
  return result;
}

}  // namespace host
