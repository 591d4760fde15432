// SDL's scancodes (the USB HID key positions) to the keys of the PC keyboard, whose set-1 scan
// codes pc_keys.h holds. One table covers the whole 102/105-key layout, the E0 keys included.
#pragma once

#include <SDL_scancode.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "host/run/pc_keys.h"

namespace host {

struct ScancodeMapping {
  SDL_Scancode scancode;
  std::string_view pc_key;  // a name from pc_keys.h
};

std::span<const ScancodeMapping> AllScancodeMappings();

// The PC key at an SDL scancode; none for keys the PC keyboard lacks (media keys, F13-F24, ...).
std::optional<PcKey> PcKeyForScancode(SDL_Scancode scancode);

}  // namespace host
