// bannershow: one fixed script drawn straight into VideoMemory. A banner scrolls in and rises,
// bold titles and credits are typed, two bands are burnt away, two more lines are typed, the
// banner's colours turn, the picture is squeezed away, greetings fade in and out, and a closing
// line waits for a key.
//
// The program keeps no picture of its own: every routine reads and writes VideoMemory through
// the machine, so each step works on what the steps before it left on the screen. Its only
// pacing is WaitRetraceActive; everything else runs as fast as the machine's costs let it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/machine.h"

namespace bannershow {

inline constexpr int kBannerColumns = 90;
inline constexpr int kBannerRows = 42;
inline constexpr std::uint8_t kBannerFieldColour = 143;
inline constexpr std::uint8_t kBannerCrossColour = 70;
inline constexpr int kScriptSteps = 29;

struct RampColour {
  std::uint8_t red, green, blue;
};

// Colours 0-14: black up to a bright blue. Entry 15 is left as the BIOS set it (white).
inline constexpr std::array<RampColour, 15> BlueRamp = {{
    {0, 0, 0},
    {0, 0, 3},
    {0, 0, 7},
    {0, 0, 12},
    {0, 0, 16},
    {0, 0, 20},
    {0, 0, 24},
    {0, 0, 29},
    {0, 0, 33},
    {0, 0, 37},
    {0, 0, 41},
    {0, 0, 46},
    {0, 0, 50},
    {0, 0, 54},
    {0, 0, 58},
}};

// A text is its character codes (at most 255 of them); its length is the view's size.
using Text = std::string_view;

struct BannerShow {
  explicit BannerShow(platform::Machine& pc) : machine(pc) {}

  // Drawing (bold_text.cpp). Coordinates and offsets are 16-bit and wrap modulo 65,536.
  void PutPixel(std::uint16_t x, std::uint16_t y, std::uint8_t colour);
  void PutBlock(std::uint16_t x, std::uint16_t y, std::uint8_t colour);
  void DrawBoldText(Text text, std::uint16_t x, std::uint16_t y, std::uint8_t colour);
  void TypeBoldText(Text text, std::uint16_t x, std::uint16_t y, std::uint8_t colour);

  // Banner scenes (banner_scenes.cpp).
  void BuildBanner();
  void ScrollBannerIn();
  void ScrollBannerStep(int banner_row);  // one of the 42 steps: rows 158-199 up, then row 199
  void RaiseBanner();
  void RaiseBannerStep(int top_row);  // one of the 158 steps: band rows top to top + 42 up
  void MorphBannerColours();
  std::uint8_t BannerEntry(int column, int row) const {
    return BannerTable[static_cast<std::size_t>(column * kBannerRows + row)];
  }

  // Burn and stretch (burn_stretch.cpp), in place in VideoMemory.
  void BurnLowerBand();
  void BurnMiddleBand();
  void StretchScreen();

  // The script (show_script.cpp): steps 1 to 29, in order.
  void LoadBlueRamp();
  void PlayScriptStep(int step);
  void PlayScript();

  platform::Machine& machine;
  // Column by column: entry (x, y) is element x * 42 + y.
  std::array<std::uint8_t, kBannerColumns * kBannerRows> BannerTable{};

 private:
  void DrawBoldTextPaced(Text text, std::uint16_t x, std::uint16_t y, std::uint8_t colour,
                         bool typed);
  void MoveBandRowUp(int row);
  void BurnPass(std::uint16_t first_offset, std::uint16_t last_offset,
                std::uint16_t wait_above_offset);
  void FadeText(Text text, std::uint16_t x, std::uint16_t y, bool fade_in);
  void HoldRetraces(int calls);
};

// The program's entry: plays the script on a fresh machine and ends with exit code 0.
void Run(platform::Machine& machine);

}  // namespace bannershow
