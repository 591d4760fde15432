#include "blocksmoke/block_smoke.h"

#include <string>

namespace blocksmoke {

namespace {

[[noreturn]] void RefuseToStart(platform::Machine& machine, const char* block,
                                std::uint16_t paragraphs, std::uint16_t largest_available) {
  machine.WriteErrorLine("blocksmoke: not enough conventional memory: " + std::string(block) +
                         " needs " + std::to_string(paragraphs) + " paragraphs, " +
                         std::to_string(largest_available) + " available");
  machine.ExitProgram(kExitNotEnoughMemory);
}

}  // namespace

void BlockSmoke::AcquireWorkBuffer() {
  // The loader hands the program all free memory; giving back what lies past its image and
  // stack is what lets the allocation below be met.
  const std::uint16_t psp = machine.GetPspSegment();
  const platform::DosReply resized = machine.ResizeProgramBlock(psp, kProgramBlockParagraphs);
  if (!resized.granted) {
    RefuseToStart(machine, "the program block", kProgramBlockParagraphs, resized.largest_available);
  }
  const platform::DosReply block = machine.AllocateParagraphs(kWorkBufferParagraphs);
  if (!block.granted || block.bytes.size() != kWorkBufferBytes) {
    RefuseToStart(machine, "the 64 KiB work buffer", kWorkBufferParagraphs,
                  block.largest_available);
  }
  WorkBuffer = block.bytes;
}

void Run(platform::Machine& machine) {
  BlockSmoke smoke(machine);

  smoke.AcquireWorkBuffer();
  machine.SetVideoMode(0x13);
  smoke.LoadSmokePalette();

  // The still start frame: one filter pass, no darkening and no logo, and no key test during
  // the pause.
  smoke.ClearWorkBuffer();
  smoke.DrawCellFrame(kStartFramePosition);
  smoke.SmokePass();
  smoke.PresentWorkBuffer();
  for (int i = 0; i < kStartPauseRetraces; ++i) machine.WaitRetraceStart();

  std::uint16_t position = 0;
  while (machine.ReadScanCode() != kEscPressed) {
    smoke.DarkenWorkBuffer();
    smoke.DrawCellFrame(position);
    smoke.SmokePass();
    smoke.SmokePass();
    smoke.DrawLogo();
    smoke.PresentWorkBuffer();
    for (int i = 0; i < kStepRetraces; ++i) machine.WaitRetraceStart();
    position = static_cast<std::uint16_t>(position + kPositionStep);
    if (position >= kPositionLimit) position = 0;
  }

  // WorkBuffer goes back to DOS with the ending program.
  machine.SetVideoMode(0x03);
  machine.ExitProgram(0);
}

}  // namespace blocksmoke
