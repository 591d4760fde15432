/*
 * Packs a key event into one integer with the frame on top and the order below it, so that
 * comparing the integers sorts by frame, then order.
 */
#include "host/run/key_event.h"

#include "host/run/last_frame.h"

namespace host {

static_assert(kLastFrame < (std::uint64_t{1} << 30), "a frame fits its 30 bits");
static_assert(kMaxKeyEvents <= (std::size_t{1} << 26), "an order fits its 26 bits");

// Key 3 down at frame 140 with order 0 gives 140 << 34 | 7.
KeyEvent::KeyEvent(std::uint64_t frame, std::size_t key, bool down, std::uint64_t order)
    : packed_(frame << kFrameShift | (order & ((std::uint64_t{1} << 26) - 1)) << kOrderShift |
              (static_cast<std::uint64_t>(key) & 0x7F) << 1 | (down ? 1u : 0u)) {}

const PcKey& KeyEvent::key() const {
  return AllPcKeys()[(packed_ >> 1) & 0x7F];
}

std::string KeyEvent::text() const {
  return KeyEventText(key().name, down(), frame());
}

std::string KeyEventText(std::string_view key_name, bool down, std::uint64_t frame) {
  return std::string(key_name) + (down ? ":down@" : ":up@") + std::to_string(frame) + "f";
}

}  // namespace host
