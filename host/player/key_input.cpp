#include "host/player/key_input.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "host/cli/option_values.h"

namespace host {

void KeyRecord::DropFrom(std::uint64_t frame) {
  std::erase_if(events_, [frame](const ScheduledKeyBytes& event) { return event.frame >= frame; });
}

std::string KeyRecord::Text(const std::vector<std::string>& header) const {
  std::string text;
  for (const std::string& line : header) text += "# " + line + "\n";
  for (const ScheduledKeyBytes& event : events_) text += event.text + "\n";
  return text;
}

std::vector<std::string> RecordingHeader(const std::string& program,
                                         const platform::TimeOfDay& time,
                                         const HostOptions& options) {
  char run[160];
  std::snprintf(run, sizeof run, "run: --time %02u:%02u:%02u.%02u --speed %s --memory %u --heap %u",
                unsigned{time.hours}, unsigned{time.minutes}, unsigned{time.seconds},
                unsigned{time.hundredths}, PlainDecimal(options.speed).c_str(),
                unsigned{options.memory_kib}, unsigned{options.heap_bytes});
  return {program + " key recording; replay it with --keys @FILE", run};
}

std::vector<ScheduledKeyBytes> KeysToSeekBack(const KeyRecord& record,
                                              const std::vector<ScheduledKeyBytes>& script,
                                              std::uint64_t target) {
  std::vector<ScheduledKeyBytes> keys;
  for (const ScheduledKeyBytes& event : record.events()) {
    if (event.frame < target) keys.push_back(event);
  }
  for (const ScheduledKeyBytes& event : script) {
    if (event.frame >= target) keys.push_back(event);
  }
  return keys;
}

void KeyInput::Send(const PcKey& key, KeyTransition transition) {
  std::vector<std::uint8_t> bytes = KeyEventBytes(key, transition);
  // Pause says nothing when it comes up or is held.
  if (bytes.empty()) return;
  Send(ScheduledKeyBytes{frame_, std::move(bytes),
                         KeyEventText(key.name, transition != KeyTransition::kRelease, frame_)});
}

void KeyInput::Send(ScheduledKeyBytes event) {
  for (const std::uint8_t byte : event.bytes) keyboard_.ReceiveScanCode(byte);
  record_.Add(std::move(event));
}

}  // namespace host
