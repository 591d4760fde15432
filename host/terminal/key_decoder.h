// The bytes a terminal sends for keys, turned back into keys of the PC keyboard. A terminal
// sends Esc as one byte, and the arrow and function keys as sequences that begin with it:
// an Esc that nothing follows within kEscapeTimeout is the key itself. Under the kitty keyboard
// protocol every key comes as a sequence that says whether it went down, repeated or came up.
// The terminal's answers to queries (device attributes, protocol replies) are left out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/player/frame_pacer.h"
#include "host/run/pc_keys.h"

namespace host {

struct TerminalKeyEvent {
  std::string_view key;  // a name of pc_keys.h
  KeyTransition transition = KeyTransition::kPress;
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  friend bool operator==(const TerminalKeyEvent&, const TerminalKeyEvent&) = default;
};

class KeyDecoder {
 public:
  static constexpr Nanoseconds kEscapeTimeout = 50'000'000;

  // Decodes the bytes that came at `now`, appending the keys they complete to `out`.
  void Feed(std::string_view bytes, Nanoseconds now, std::vector<TerminalKeyEvent>& out);
  // Gives what is still waiting once kEscapeTimeout has passed since it came: a lone Esc as the
  // Esc key, Esc and a character as that character with Alt.
  void Expire(Nanoseconds now, std::vector<TerminalKeyEvent>& out);
  // When Expire has something to give, if anything waits.
  std::optional<Nanoseconds> deadline() const;

 private:
  // Decodes from the start of pending_; false when more bytes are needed.
  bool DecodeOne(std::vector<TerminalKeyEvent>& out, bool timed_out);

  std::string pending_;
  Nanoseconds pending_since_ = 0;
};

}  // namespace host
