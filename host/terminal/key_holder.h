// Terminal keys as the machine's keyboard sends them: presses, repeats and releases. Under the
// kitty keyboard protocol the terminal says when a key goes down, repeats and comes up, and the
// codes follow it. Otherwise a terminal sends a key only as it is typed: the key then stays down
// for kHoldFrames (about 150 ms, longer than one blocksmoke step of 7 frames, so that a program
// that looks at the key once a step sees a single press) and comes up by itself; Shift, Ctrl and
// Alt, which such a terminal sends only as part of the key, go down before it and up after it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "host/run/pc_keys.h"
#include "host/terminal/key_decoder.h"

namespace host {

class KeyHolder {
 public:
  // 11 frames of 14.27 ms: 157 ms.
  static constexpr std::uint64_t kHoldFrames = 11;

  explicit KeyHolder(bool releases_reported) : releases_reported_(releases_reported) {}

  // The keyboard's events for `event`, which came after frame `frame`, appended to `out`.
  void Event(const TerminalKeyEvent& event, std::uint64_t frame, std::vector<PcKeyEvent>& out);
  // The releases due once frame `frame` has been taken.
  void Tick(std::uint64_t frame, std::vector<PcKeyEvent>& out);

  bool holding() const { return !held_.empty(); }

 private:
  struct Held {
    std::string_view key;
    std::vector<std::string_view> modifiers;  // went down with it, come up after it
    std::uint64_t release_after;              // the frame after which it comes up
  };
  void Release(const Held& held, std::vector<PcKeyEvent>& out);

  bool releases_reported_;
  std::vector<Held> held_;
};

}  // namespace host
