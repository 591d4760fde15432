// Key events on their way into the machine at a frame boundary, written down as they go in:
// what a live run was given is what replays it, bit for bit, and what a seek back runs again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/run/host_options.h"
#include "host/run/key_event.h"
#include "host/run/pc_keys.h"
#include "platform/keyboard.h"

namespace host {

// Every key event a run has delivered, in the order it entered the machine.
class KeyRecord {
 public:
  void Add(const KeyEvent& event) { events_.push_back(event); }
  // Forgets the events that entered at `frame` or later.
  void DropFrom(std::uint64_t frame);
  const std::vector<KeyEvent>& events() const { return events_; }
  // One event a line, after the comment lines of `header` (each given without its "# ").
  std::string Text(const std::vector<std::string>& header) const;

 private:
  std::vector<KeyEvent> events_;
};

// The comment lines a recording of `program`'s run starts with, each without its "# ": what the
// file is, and the options the run had, as the command line writes them, so that a replay of it
// runs the same machine. The last line is the run's; a run the program did not end itself adds
// its --frames to it.
std::vector<std::string> RecordingHeader(const std::string& program,
                                         const platform::TimeOfDay& time,
                                         const HostOptions& options);

// The key events a run sought back to `target` is given: those recorded before it, then the
// script's own events from it on.
std::vector<KeyEvent> KeysToSeekBack(const KeyRecord& record, const std::vector<KeyEvent>& script,
                                     std::uint64_t target);

// The keys entering the machine after one frame: each is sent to the keyboard and recorded.
class KeyInput {
 public:
  KeyInput(platform::Keyboard& keyboard, std::uint64_t frame, KeyRecord& record)
      : keyboard_(keyboard), frame_(frame), record_(record) {}

  // A key the user pressed, held (a repeat) or let go.
  void Send(const PcKey& key, KeyTransition transition);
  // A key event of a script.
  void Send(const KeyEvent& event);

  std::uint64_t frame() const { return frame_; }

 private:
  platform::Keyboard& keyboard_;
  std::uint64_t frame_;
  KeyRecord& record_;
};

}  // namespace host
