// The sixteen messages of the fire, one per 16 frames, compiled in and never changed.
#pragma once

#include <array>
#include <cstdint>

#include "cheerfire/cheerfire.h"

namespace cheerfire {

inline constexpr std::uint16_t kMessageRow = 46;  // cell rows 46-53, pixel rows 92-107

inline constexpr std::array<Text, 16> Messages = {
    "GE MIG ETT B!!!",
    "GE MIG ETT A!!!",
    "GE MIG ETT S!!!",
    "GE MIG ETT T!!!",
    "VAD BLIR DET???",
    "uLMAR '97!",
    "...",
    "Kodare: Quorvandel",
    "Musik, grafik: Nej",
    "Greets till:",
    "F-N, helt omojligt",
    "att komma ihag alla",
    "som borde fa greets!",
    "Sa... Greets till:",
    "M A M M A",
    "...",
};

// The cell column that centres a text on the boundary between cell columns 79 and 80.
constexpr std::uint16_t MessageColumn(Text text) {
  return static_cast<std::uint16_t>(kGridColumns / 2 - 4 * text.size());
}

// 80 - 4 x length stays on the grid only up to 20 characters.
static_assert([] {
  for (const Text text : Messages) {
    if (text.size() > kGridColumns / kGlyphCells) return false;
  }
  return true;
}(), "a message of the fire is longer than 20 characters, the grid's width in glyphs");

}  // namespace cheerfire
