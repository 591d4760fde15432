// The show, step by step: banner, typed titles and credits, burns, two more lines, the colour
// morph, the squeeze, the greeting fades and the closing line.

#include "bannershow/bannershow.h"

namespace bannershow {

namespace {

constexpr int kSqueezePasses = 37;

}  // namespace

void BannerShow::LoadBlueRamp() {
  // Only 0-14: the texts in colour 15 rely on the BIOS's white staying there.
  for (std::size_t i = 0; i < BlueRamp.size(); ++i) {
    machine.SetDacEntry(static_cast<std::uint8_t>(i), BlueRamp[i].red, BlueRamp[i].green,
                        BlueRamp[i].blue);
  }
}

void BannerShow::FadeText(Text text, std::uint16_t x, std::uint16_t y, bool fade_in) {
  // Each drawing recolours exactly the pixels of the one before (the pixels set depend only on
  // the text and the place), so the text walks the blue ramp; at 0 it leaves black blocks.
  for (int step = 0; step <= 14; ++step) {
    DrawBoldText(text, x, y, static_cast<std::uint8_t>(fade_in ? step : 14 - step));
    machine.WaitRetraceActive();
  }
}

void BannerShow::PlayScriptStep(int step) {
  // One line a step, so that the script reads as the show runs.
  // clang-format off
  switch (step) {
    case 1: machine.SetVideoMode(0x13); break;  // also clears the bytes past the picture
    case 2: LoadBlueRamp(); break;
    case 3: BuildBanner(); break;
    case 4:
      machine.SetDacEntry(kBannerCrossColour, 63, 63, 63);
      machine.SetDacEntry(kBannerFieldColour, 63, 0, 0);
      break;
    case 5: ScrollBannerIn(); break;
    case 6: RaiseBanner(); break;
    // Colours 15 (white) and 25 (grey) are the default palette's, never written.
    case 7: TypeBoldText("Trevolk", 75, 20, 25); break;
    case 8: TypeBoldText("Presents", 75, 51, 15); break;
    case 9: TypeBoldText("THE END!", 74, 71, 15); break;
    case 10: TypeBoldText("Coded by ", 10, 155, 15); break;
    case 11: TypeBoldText("Mulvin & Dorneck ", 10, 174, 15); break;
    case 12: BurnLowerBand(); break;   // the two credit lines
    case 13: BurnMiddleBand(); break;  // titles 2 and 3
    case 14: TypeBoldText("Skulle inte", 40, 110, 15); break;
    case 15: TypeBoldText("tro det!", 60, 130, 15); break;
    case 16: MorphBannerColours(); break;
    case 17: for (int pass = 0; pass < kSqueezePasses; ++pass) StretchScreen(); break;
    case 18: FadeText("Greets goto", 20, 10, true); break;
    case 19: FadeText("Vimsaplokkerund", 20, 30, true); break;
    // The holds follow a wait that ended in a retrace: a short hold, not 5 or 6 frames.
    case 20: HoldRetraces(5); break;
    case 21: FadeText("Vimsaplokkerund", 20, 30, false); break;
    // Drawn over the black blocks the first name left at the same place.
    case 22: FadeText("Trodelfimbrasken", 20, 30, true); break;
    case 23: HoldRetraces(6); break;
    case 24: FadeText("Trodelfimbrasken", 20, 30, false); break;
    case 25: FadeText("Greets goto", 20, 10, false); break;
    case 26: DrawBoldText("!!!!ZUB!!!!", 50, 150, 30); break;  // grey 30 of the default palette
    // Nothing reads the keyboard before this: a key typed during the show is already queued.
    case 27: machine.WaitForKey(); break;
    case 28: machine.SetVideoMode(0x03); break;
    case 29: machine.ExitProgram(0);
    default: break;
  }
  // clang-format on
}

void BannerShow::PlayScript() {
  for (int step = 1; step <= kScriptSteps; ++step) PlayScriptStep(step);
}

void Run(platform::Machine& machine) {
  BannerShow show(machine);
  show.PlayScript();
}

}  // namespace bannershow
