/*
 * Passes key events to the keyboard and records them under their frame, so that a later run can be
 * fed the same input. Both Send overloads end in the same place, so typed keys and script keys
 * land in one record. Text writes that record out, and KeysToSeekBack draws on it for a fresh run.
 */
#include "host/player/key_input.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "host/run/option_values.h"

namespace host {

void KeyRecord::DropFrom(std::uint64_t frame) {
  std::erase_if(events_, [frame](const KeyEvent& event) { return event.frame() >= frame; });
}

std::string KeyRecord::Text(const std::vector<std::string>& header) const {
  std::string text;
  for (const std::string& line : header) text += "# " + line + "\n";
  for (const KeyEvent& event : events_) {
    text += event.text();
    text += '\n';
  }
  return text;
}

std::vector<std::string> RecordingHeader(const std::string& program,
                                         const platform::TimeOfDay& time,
                                         const HostOptions& options) {
  char run[160];
  // Braces widen the small integers for %u and refuse a narrowing type.
  std::snprintf(run, sizeof run, "run: --time %02u:%02u:%02u.%02u --speed %s --memory %u --heap %u",
                unsigned{time.hours}, unsigned{time.minutes}, unsigned{time.seconds},
                unsigned{time.hundredths}, PlainDecimal(options.speed).c_str(),
                unsigned{options.memory_kib}, unsigned{options.heap_bytes});
  return {program + " key recording; replay it with --keys @FILE", run};
}

std::vector<KeyEvent> KeysToSeekBack(const KeyRecord& record, const std::vector<KeyEvent>& script,
                                     std::uint64_t target) {
  std::vector<KeyEvent> keys;
  // With target 100, a recorded event at frame 99 stays and one at 100 goes. Script events before
  // 100 come from the record, where Send put them; taking them from the script too would send them
  // twice.
  for (const KeyEvent& event : record.events()) {
    if (event.frame() < target) keys.push_back(event);
  }
  for (const KeyEvent& event : script) {
    if (event.frame() >= target) keys.push_back(event);
  }
  return keys;
}

void KeyInput::Send(const PcKey& key, KeyTransition transition) {
  // Pause says nothing when it comes up or is held.
  if (key.name == kPauseKeyName && transition != KeyTransition::kPress) return;
  const std::optional<std::size_t> index = PcKeyIndex(key.name);
  // A name without an index is neither sent nor recorded.
  if (!index) return;
  // A repeat counts as down, like a press.
  Send(KeyEvent(frame_, *index, transition != KeyTransition::kRelease));
}

void KeyInput::Send(const KeyEvent& event) {
  for (const std::uint8_t byte : event.bytes()) keyboard_.ReceiveScanCode(byte);
  record_.Add(event);
}

}  // namespace host
