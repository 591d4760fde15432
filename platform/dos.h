// DOS memory services (int 21h functions 62h, 4Ah, 48h) on an arena of conventional memory.
//
// The arena begins with the program's own block (prefix and image), which the loader makes as
// large as all of the arena, as DOS does. Each block is preceded by a one-paragraph memory
// control block, so blocks cost one paragraph more than asked. Allocation is first fit.
// Every granted block other than the program's own is a real byte array of the asked size.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace platform {

inline constexpr std::uint32_t kParagraphBytes = 16;
inline constexpr std::uint32_t kDefaultConventionalMemoryKib = 640;
// Segment of the program's prefix; DOS itself and its drivers lie below.
inline constexpr std::uint16_t kProgramPspSegment = 0x0100;

// What a DOS memory request gives back: on success (carry clear) the block's segment and its
// bytes; on refusal (carry set) the largest block that could have been had, in paragraphs.
struct DosReply {
  bool granted = false;
  std::uint16_t segment = 0;
  std::uint16_t largest_available = 0;
  std::span<std::uint8_t> bytes;
};

class DosMemory {
 public:
  explicit DosMemory(std::uint32_t arena_kib = kDefaultConventionalMemoryKib);

  std::uint16_t psp_segment() const { return kProgramPspSegment; }
  // Function 4Ah: grows or shrinks the block at `segment` in place.
  DosReply Resize(std::uint16_t segment, std::uint16_t paragraphs);
  // Function 48h.
  DosReply Allocate(std::uint16_t paragraphs);
  // Function 49h.
  bool Release(std::uint16_t segment);

 private:
  struct Block {
    std::uint32_t segment;  // first paragraph of the block itself, after its control block
    std::uint32_t paragraphs;
    std::unique_ptr<std::uint8_t[]> bytes;  // empty for the program's own block
  };
  std::uint32_t LargestFreeRun() const;
  std::uint32_t FreeAfter(std::size_t block_index) const;

  std::uint32_t arena_end_;    // first segment past the arena
  std::vector<Block> blocks_;  // ascending by segment
};

}  // namespace platform
