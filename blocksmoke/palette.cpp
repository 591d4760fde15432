#include "blocksmoke/block_smoke.h"

namespace blocksmoke {

// A ramp from dark red to near white over entries 0-100, the only ones the haze reaches. The
// components are handed over as 8-bit values and the DAC keeps their low six bits, so red wraps
// from entry 120 and green and blue from 128: those entries are written but never shown.
void BlockSmoke::LoadSmokePalette() {
  for (unsigned i = 0; i <= 254; ++i) {
    const auto level = static_cast<std::uint8_t>(i >> 1);
    machine.SetDacEntry(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(level + 4), level,
                        level);
  }
  // The logo's four colours overwrite their ramp entries; 255 keeps the mode set's value.
  machine.SetDacEntry(128, 32, 0, 8);    // dark red
  machine.SetDacEntry(129, 0, 0, 0);     // black
  machine.SetDacEntry(130, 0, 32, 0);    // green
  machine.SetDacEntry(131, 20, 20, 63);  // light blue
}

}  // namespace blocksmoke
