// The fire's colour scale, built from seven weighted ramps, and the closing fade through white
// to black. Fire heat 0-255 is shown directly as the palette index.

#include "cheerfire/cheerfire.h"

namespace cheerfire {

namespace {

struct RampColour {
  std::int16_t red, green, blue;
};

struct FireRamp {
  std::int16_t first, last;
  RampColour start, end;
};

// Black, deep blue, dark red, orange, yellow, white, and back to orange at the hot end.
constexpr std::array<FireRamp, 7> kFireRamps = {{
    {0, 4, {0, 0, 0}, {0, 0, 0}},
    {5, 9, {0, 0, 0}, {0, 0, 6}},
    {10, 45, {0, 0, 6}, {43, 0, 0}},
    {46, 75, {43, 0, 0}, {63, 30, 10}},
    {76, 85, {63, 30, 10}, {63, 60, 10}},
    {86, 149, {63, 60, 10}, {63, 63, 63}},
    {150, 255, {63, 63, 63}, {63, 43, 0}},
}};

constexpr std::uint8_t kBrightest = 63;

// start + ((end - start) x weight) / 256 in signed 32 bits. C++ division truncates toward
// zero, so a falling component rounds toward its start (-5.77 gives -5): entries 10, 45 and
// 255 of the fire palette depend on it. The low 8 bits go to the DAC.
std::uint8_t RampComponent(std::int16_t start, std::int16_t end, std::int16_t weight) {
  const std::int32_t product = (std::int32_t{end} - std::int32_t{start}) * std::int32_t{weight};
  return static_cast<std::uint8_t>(std::int32_t{start} + product / 256);
}

}  // namespace

void CheerFire::RampPalette(std::int16_t first, std::int16_t last, std::int16_t r0, std::int16_t g0,
                            std::int16_t b0, std::int16_t r1, std::int16_t g1, std::int16_t b1) {
  const auto span = static_cast<std::int16_t>(last - first);
  // A one-entry ramp (span 0) would divide by zero; no caller asks for one. With step 0 it
  // gets its start colour, which is what the first entry of every ramp gets.
  const auto step = static_cast<std::int16_t>(span == 0 ? 0 : 256 / span);
  if (first > last) return;
  // The weight starts at 1, not 0: entries 15, 47 and 152 of the fire palette depend on it.
  std::int16_t weight = 1;
  for (int i = first; i <= last; ++i) {
    machine.SetDacEntry(static_cast<std::uint8_t>(i), RampComponent(r0, r1, weight),
                        RampComponent(g0, g1, weight), RampComponent(b0, b1, weight));
    weight = static_cast<std::int16_t>(weight + step);
  }
}

void CheerFire::LoadFirePalette() {
  for (const FireRamp& ramp : kFireRamps) {
    RampPalette(ramp.first, ramp.last, ramp.start.red, ramp.start.green, ramp.start.blue,
                ramp.end.red, ramp.end.green, ramp.end.blue);
  }
}

void CheerFire::FadeOutPalette() {
  // Brighten: every entry needs at most 63 passes to reach white; the 64th changes nothing.
  for (int pass = 0; pass < 64; ++pass) {
    machine.WaitRetraceStart();
    for (int i = 0; i < 256; ++i) {
      const auto index = static_cast<std::uint8_t>(i);
      platform::DacEntry entry = machine.GetDacEntry(index);
      auto raise = [](std::uint8_t component) {
        return component < kBrightest ? static_cast<std::uint8_t>(component + 1) : component;
      };
      machine.SetDacEntry(index, raise(entry.red), raise(entry.green), raise(entry.blue));
    }
  }
  // Darken: one grey for the whole palette, a level darker per pass, from 63 down to 0. The
  // first pass writes the white that is already there.
  for (int level = kBrightest; level >= 0; --level) {
    machine.WaitRetraceStart();
    const auto grey = static_cast<std::uint8_t>(level);
    for (int i = 0; i < 256; ++i)
      machine.SetDacEntry(static_cast<std::uint8_t>(i), grey, grey, grey);
  }
}

}  // namespace cheerfire
