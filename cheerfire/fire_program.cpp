// The run of the program: start-up, one frame per retrace until Esc, the closing fade,
// shut-down and exit.

#include "cheerfire/cheerfire.h"
#include "cheerfire/messages.h"

namespace cheerfire {

namespace {

constexpr std::uint8_t kMode13h = 0x13;
constexpr std::uint8_t kTextMode03h = 0x03;
constexpr std::uint8_t kEscPressed = 0x01;
constexpr std::uint8_t kEscReleased = 0x81;
constexpr std::uint8_t kStampPhase = 8;
constexpr std::uint8_t kCrispPhases = 9;  // phases 0-8 of the increased counter

constexpr std::uint8_t MessageIndex(std::uint8_t frame_counter) {
  return frame_counter >> 4;
}
constexpr std::uint8_t Phase(std::uint8_t frame_counter) {
  return frame_counter & 0x0F;
}

}  // namespace

void CheerFire::FireStartUp() {
  machine.SeedRandomFromClock();
  machine.SetVideoMode(kMode13h);
  FillRowOffsets();
  LoadFirePalette();
  // A heap that cannot supply a block ends the program here with run-time error 203, with
  // mode 13h and the fire palette already set: no fade, no shut-down.
  FireCanvas = machine.HeapAllocate(kCanvasBytes);
  DisplayCanvas = machine.HeapAllocate(kCanvasBytes);
  // DisplayCanvas is not cleared: every frame overwrites all of it before it is shown.
  FillCanvas(FireCanvas, 0);
}

void CheerFire::FireLoop() {
  FrameCounter = 0;
  do {
    ComposeFrame();
    // The picture reaches the screen as one whole copy right after the retrace begins.
    machine.WaitRetraceStart();
    CopyCanvas(DisplayCanvas, VideoMemory);
  } while (!KeyTestEndsLoop());
}

void CheerFire::ComposeFrame() {
  SeedFire();
  FilterFire();
  StampMessage();
  ++FrameCounter;  // 8-bit: 255 wraps to 0 and the cycle of messages begins again
  CopyCanvas(FireCanvas, DisplayCanvas);
  OverlayMessage();
}

void CheerFire::StampMessage() {
  // The message enters the fire as cells of 255 and burns away upward in the frames after.
  if (Phase(FrameCounter) != kStampPhase) return;
  const Text text = Messages[MessageIndex(FrameCounter)];
  DrawText(MessageColumn(text), kMessageRow, text, FireCanvas);
}

void CheerFire::OverlayMessage() {
  // Tested on the increased counter: the first frame shows message 0, and phase 15 already
  // shows the next message. The overlay never enters the fire.
  if (Phase(FrameCounter) >= kCrispPhases) return;
  const Text text = Messages[MessageIndex(FrameCounter)];
  DrawText(MessageColumn(text), kMessageRow, text, DisplayCanvas);
}

bool CheerFire::KeyTestEndsLoop() {
  // Port 60h holds the last scan code received: a press of Esc shows as 01h, a release as
  // 81h; any key event after the Esc hides it. The second read is made only when the first was
  // not 01h.
  if (machine.ReadScanCode() == kEscPressed) return true;
  return machine.ReadScanCode() == kEscReleased;
}

void CheerFire::FireShutDown() {
  machine.HeapRelease(FireCanvas, kCanvasBytes);
  machine.HeapRelease(DisplayCanvas, kCanvasBytes);
  FireCanvas = {};
  DisplayCanvas = {};
  machine.SetVideoMode(kTextMode03h);
}

void Run(platform::Machine& machine) {
  CheerFire fire(machine);
  fire.FireStartUp();
  fire.FireLoop();
  fire.FadeOutPalette();
  fire.FireShutDown();
  machine.ExitProgram(0);
}

}  // namespace cheerfire
