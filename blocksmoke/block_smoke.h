// blocksmoke: a looping 200-step animation of 16 x 10 cell frames shown as 20 x 20 blocks,
// smeared by a smoke filter into a grey-red haze, with a logo in the lower right.
//
// All drawing goes into WorkBuffer, a 64 KiB block from DOS with the layout of mode 13h video
// memory; once per step rows 1-198 of it are copied to the screen.
#pragma once

#include <cstdint>
#include <span>

#include "platform/machine.h"

namespace blocksmoke {

inline constexpr std::uint32_t kWorkBufferBytes = 65'536;
inline constexpr std::uint16_t kProgramBlockParagraphs = 2'501;  // prefix, image and stack
inline constexpr std::uint16_t kWorkBufferParagraphs = 4'096;
// DOS's "insufficient memory"; the exit code when a start-up request is refused.
inline constexpr std::uint8_t kExitNotEnoughMemory = 8;

inline constexpr std::uint8_t kEscPressed = 0x01;
inline constexpr std::uint16_t kStartFramePosition = 2'560;  // step 16, so frame 17 is drawn
inline constexpr std::uint16_t kPositionStep = 160;          // one frame of the table
inline constexpr std::uint16_t kPositionLimit = 32'000;      // 200 steps a cycle
inline constexpr int kStartPauseRetraces = 144;
inline constexpr int kStepRetraces = 7;

// The program's module-level state beside the machine it runs on.
struct BlockSmoke {
  explicit BlockSmoke(platform::Machine& pc) : machine(pc) {}

  // Shrinks the program's own block and takes WorkBuffer from DOS. A refusal ends the program
  // with one line on standard error and kExitNotEnoughMemory, before anything is drawn.
  void AcquireWorkBuffer();

  void LoadSmokePalette();
  void ClearWorkBuffer();
  void DrawCellFrame(std::uint16_t position);
  void SmokePass();
  void DarkenWorkBuffer();
  void DrawLogo();
  void PresentWorkBuffer();

  platform::Machine& machine;
  std::span<std::uint8_t> WorkBuffer;  // 65,536 bytes; every offset into it is 16-bit
};

// The program: start-up, the still start frame, the step loop until Esc, then text mode.
void Run(platform::Machine& machine);

}  // namespace blocksmoke
