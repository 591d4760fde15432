// The keyboard: the controller's data port 60h and the BIOS keystroke queue.
//
// The host feeds the bytes the keyboard sends (scan code set 1: the make code on a press, the
// make code | 80h on a release, E0h before the extended keys). The port latch holds the last
// byte received and takes nothing out of the queue. The BIOS turns presses into keystrokes and
// queues up to 15 of them; Shift, Ctrl, Alt and the lock keys alone make none, releases make
// none, and a keystroke that finds the queue full is dropped (the PC beeps).
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace platform {

inline constexpr std::size_t kKeystrokeQueueSize = 15;

// A BIOS keystroke: scan code in the high byte, character code in the low byte, as int 16h
// function 00h returns it in AX.
using Keystroke = std::uint16_t;

class Keyboard {
 public:
  // One byte from the keyboard, as the controller receives it. Enters the machine at a frame
  // boundary.
  void ReceiveScanCode(std::uint8_t byte);

  // Port 60h: 00h until the first byte arrives.
  std::uint8_t port_value() const { return latch_; }

  // The oldest queued keystroke, taken out of the queue.
  std::optional<Keystroke> TakeKeystroke();
  std::size_t queued_keystrokes() const { return count_; }

 private:
  void Enqueue(Keystroke keystroke);
  std::uint8_t CharacterFor(std::uint8_t make_code) const;

  std::uint8_t latch_ = 0;
  bool extended_prefix_ = false;
  int pause_sequence_left_ = 0;
  bool left_shift_ = false, right_shift_ = false, ctrl_ = false, alt_ = false;
  bool caps_lock_ = false, num_lock_ = false;
  std::array<Keystroke, kKeystrokeQueueSize> queue_{};
  std::size_t head_ = 0;
  std::size_t count_ = 0;
};

}  // namespace platform
