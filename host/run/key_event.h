// One key going down (a press, or a repeat of a held key) or up at a frame, as --keys gives it
// and a recording writes it. It is kept in eight bytes and its scan codes and its text are made
// when asked for, as a key file can hold millions of events.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/run/pc_keys.h"

namespace host {

// The most key events one script gives, a tap being two: eight times what a day of typing at
// ten events a second comes to, and all that 64 MiB of a recording's shortest lines hold.
inline constexpr std::size_t kMaxKeyEvents = std::size_t{1} << 23;

class KeyEvent {
 public:
  // `key` is the key's place in AllPcKeys(). `order` ranks the events of one frame: a script's
  // events enter in the order given, however their frames are mixed.
  KeyEvent(std::uint64_t frame, std::size_t key, bool down, std::uint64_t order = 0);

  std::uint64_t frame() const { return packed_ >> kFrameShift; }
  const PcKey& key() const;
  bool down() const { return (packed_ & 1) != 0; }
  // What the keyboard sends.
  ScanCodes bytes() const { return KeyScanCodes(key(), down()); }
  // As a recording writes it: esc:down@140f.
  std::string text() const;

  // By frame, then by order.
  friend bool operator<(const KeyEvent& a, const KeyEvent& b) { return a.packed_ < b.packed_; }

 private:
  // From the top: the frame (30 bits), the order (26), the key (7), down (1).
  static constexpr int kFrameShift = 34;
  static constexpr int kOrderShift = 8;
  std::uint64_t packed_;
};

// One key going down or up at a frame, as a recording writes it.
std::string KeyEventText(std::string_view key_name, bool down, std::uint64_t frame);

}  // namespace host
