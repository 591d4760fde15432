// The browser's KeyboardEvent.code (the physical key position, whatever the layout) to the keys
// of the PC keyboard, whose set-1 scan codes pc_keys.h holds.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "host/run/pc_keys.h"

namespace host {

struct DomKeyMapping {
  std::string_view code;    // "KeyA", "Escape", "ArrowUp", ...
  std::string_view pc_key;  // a name from pc_keys.h
};

std::span<const DomKeyMapping> AllDomKeyMappings();

// The PC key at a KeyboardEvent.code; none for keys the PC keyboard lacks.
std::optional<PcKey> PcKeyForDomCode(std::string_view code);

}  // namespace host
