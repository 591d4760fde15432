#include "platform/keyboard.h"

#include <string_view>

namespace platform {

using namespace std::string_view_literals;

namespace {

// Characters of the set-1 make codes 00h-58h, without and with Shift; 0 where a key makes a
// keystroke with no character (function and cursor keys) or none at all (modifiers).
constexpr std::string_view kPlain =
    "\0\x1b"
    "1234567890-=\b\t"
    "qwertyuiop[]\r\0"
    "asdfghjkl;'`\0\\"
    "zxcvbnm,./\0*\0 \0"
    "\0\0\0\0\0\0\0\0\0\0\0\0"
    "789-456+1230."
    "\0\0\0\0\0"sv;
constexpr std::string_view kShifted =
    "\0\x1b"
    "!@#$%^&*()_+\b\t"
    "QWERTYUIOP{}\r\0"
    "ASDFGHJKL:\"~\0|"
    "ZXCVBNM<>?\0*\0 \0"
    "\0\0\0\0\0\0\0\0\0\0\0\0"
    "789-456+1230."
    "\0\0\0\0\0"sv;

constexpr std::uint8_t kLeftShift = 0x2A, kRightShift = 0x36, kCtrl = 0x1D, kAlt = 0x38;
constexpr std::uint8_t kCapsLock = 0x3A, kNumLock = 0x45, kScrollLock = 0x46;
constexpr std::uint8_t kKeypadFirst = 0x47, kKeypadLast = 0x53;

bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

void Keyboard::ReceiveScanCode(std::uint8_t byte) {
  latch_ = byte;
  // Pause sends E1 1D 45 E1 9D C5 and makes no keystroke.
  if (pause_sequence_left_ > 0) {
    --pause_sequence_left_;
    return;
  }
  if (byte == 0xE1) {
    pause_sequence_left_ = 2;
    return;
  }
  if (byte == 0xE0) {
    extended_prefix_ = true;
    return;
  }
  const bool extended = extended_prefix_;
  extended_prefix_ = false;
  const bool release = (byte & 0x80) != 0;
  const std::uint8_t make = byte & 0x7F;

  switch (make) {
    case kLeftShift:
      // E0 2A and E0 AA are the fake shifts that wrap the cursor keys; they change nothing.
      if (!extended) left_shift_ = !release;
      return;
    case kRightShift:
      if (!extended) right_shift_ = !release;
      return;
    case kCtrl:
      ctrl_ = !release;
      return;
    case kAlt:
      alt_ = !release;
      return;
    case kCapsLock:
      if (!release) caps_lock_ = !caps_lock_;
      return;
    case kNumLock:
      if (!release && !extended) num_lock_ = !num_lock_;
      return;
    case kScrollLock:
      return;
    default:
      break;
  }
  if (release || make == 0) return;

  if (extended) {
    // Keypad Enter and keypad slash keep their characters; the cursor block has none.
    const std::uint8_t character = make == 0x1C ? '\r' : make == 0x35 ? '/' : 0xE0;
    Enqueue(static_cast<Keystroke>((make << 8) | character));
    return;
  }
  Enqueue(static_cast<Keystroke>((make << 8) | CharacterFor(make)));
}

std::uint8_t Keyboard::CharacterFor(std::uint8_t make) const {
  if (make >= kPlain.size()) return 0;
  const bool shift = left_shift_ || right_shift_;
  if (alt_) return 0;
  char c = kPlain[make];
  if (make >= kKeypadFirst && make <= kKeypadLast) {
    // The keypad gives digits with Num Lock xor Shift, cursor keys otherwise.
    if (c == '-' || c == '+') return static_cast<std::uint8_t>(c);
    return (num_lock_ != shift) ? static_cast<std::uint8_t>(c) : 0;
  }
  if (IsLetter(c)) {
    if (ctrl_) return static_cast<std::uint8_t>(c - 'a' + 1);
    if (shift != caps_lock_) c = kShifted[make];
  } else if (shift) {
    c = kShifted[make];
  }
  return static_cast<std::uint8_t>(c);
}

void Keyboard::Enqueue(Keystroke keystroke) {
  if (count_ == kKeystrokeQueueSize) return;
  queue_[(head_ + count_) % kKeystrokeQueueSize] = keystroke;
  ++count_;
}

std::optional<Keystroke> Keyboard::TakeKeystroke() {
  if (count_ == 0) return std::nullopt;
  const Keystroke keystroke = queue_[head_];
  head_ = (head_ + 1) % kKeystrokeQueueSize;
  --count_;
  return keystroke;
}

}  // namespace platform
