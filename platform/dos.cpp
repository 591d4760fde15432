/*
 * Keeps the arena as a sorted list of blocks, and finds free space from the gaps between
 * neighbours instead of storing it. The program's block fills the arena at first, so allocations
 * are refused until Resize shrinks it. Segments are held in 32 bits for the sums and clamped or
 * narrowed to 16 in replies.
 */
#include "platform/dos.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

constexpr std::uint32_t kControlBlock = 1;  // paragraphs before every block

std::uint16_t Clamp16(std::uint32_t value) {
  return static_cast<std::uint16_t>(std::min<std::uint32_t>(value, 0xFFFF));
}

}  // namespace

DosMemory::DosMemory(std::uint32_t arena_kib)
    : arena_end_(kProgramPspSegment - kControlBlock + arena_kib * 1024 / kParagraphBytes) {
  // 640 KiB is 40960 paragraphs: one for the control block, 40959 for the program.
  const std::uint32_t arena_paragraphs = arena_kib * 1024 / kParagraphBytes;
  if (arena_paragraphs > kControlBlock) {
    blocks_.push_back(Block{kProgramPspSegment, arena_paragraphs - kControlBlock, nullptr});
  }
}

std::uint32_t DosMemory::FreeAfter(std::size_t index) const {
  const Block& block = blocks_[index];
  const std::uint32_t end = block.segment + block.paragraphs;
  // The gap stops at the next block's control block, which growth must not cover.
  const std::uint32_t next =
      index + 1 < blocks_.size() ? blocks_[index + 1].segment - kControlBlock : arena_end_;
  return next - end;
}

std::uint32_t DosMemory::LargestFreeRun() const {
  std::uint32_t largest = 0;
  std::uint32_t start = kProgramPspSegment - kControlBlock;
  for (const Block& block : blocks_) {
    const std::uint32_t gap = block.segment - kControlBlock - start;
    largest = std::max(largest, gap);
    start = block.segment + block.paragraphs;
  }
  largest = std::max(largest, arena_end_ - start);
  // A new block needs its own control block out of the gap, so a gap of one paragraph offers
  // nothing.
  return largest > kControlBlock ? largest - kControlBlock : 0;
}

DosReply DosMemory::Resize(std::uint16_t segment, std::uint16_t paragraphs) {
  const auto it = std::find_if(blocks_.begin(), blocks_.end(),
                               [segment](const Block& b) { return b.segment == segment; });
  if (it == blocks_.end()) return DosReply{};
  const auto index = static_cast<std::size_t>(it - blocks_.begin());
  // Growing in place keeps the existing control block, so the whole gap counts.
  const std::uint32_t room = it->paragraphs + FreeAfter(index);
  if (paragraphs > room) return DosReply{.largest_available = Clamp16(room), .bytes = {}};
  if (it->bytes) {
    // Fresh zeroed storage replaces the old even when shrinking, so earlier spans die here and
    // callers must go on with the reply's bytes.
    auto resized = std::make_unique<std::uint8_t[]>(paragraphs * kParagraphBytes);
    std::memcpy(resized.get(), it->bytes.get(),
                std::min(paragraphs, Clamp16(it->paragraphs)) * kParagraphBytes);
    it->bytes = std::move(resized);
  }
  it->paragraphs = paragraphs;
  return DosReply{.granted = true,
                  .segment = segment,
                  .bytes = it->bytes ? std::span(it->bytes.get(), paragraphs * kParagraphBytes)
                                     : std::span<std::uint8_t>{}};
}

DosReply DosMemory::Allocate(std::uint16_t paragraphs) {
  std::uint32_t start = kProgramPspSegment - kControlBlock;
  std::size_t insert_at = 0;
  for (; insert_at <= blocks_.size(); ++insert_at) {
    const std::uint32_t end =
        insert_at < blocks_.size() ? blocks_[insert_at].segment - kControlBlock : arena_end_;
    // With the program cut to 4096 paragraphs, its block ends at 4352; a request for 100 needs 101
    // there and gets segment 4353.
    if (end - start >= kControlBlock + paragraphs) break;
    if (insert_at == blocks_.size()) {
      return DosReply{.largest_available = Clamp16(LargestFreeRun()), .bytes = {}};
    }
    start = blocks_[insert_at].segment + blocks_[insert_at].paragraphs;
  }
  const std::uint32_t bytes = std::uint32_t{paragraphs} * kParagraphBytes;
  Block block{start + kControlBlock, paragraphs, std::make_unique<std::uint8_t[]>(bytes)};
  // Taken before the move; the array itself stays put when blocks_ shifts or reallocates.
  std::uint8_t* data = block.bytes.get();
  const auto segment = static_cast<std::uint16_t>(block.segment);
  blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(insert_at), std::move(block));
  return DosReply{.granted = true, .segment = segment, .bytes = std::span(data, bytes)};
}

bool DosMemory::Release(std::uint16_t segment) {
  const auto it = std::find_if(blocks_.begin(), blocks_.end(), [segment](const Block& b) {
    // The program's own block has no bytes, so it can't be released and stays first in the list.
    return b.segment == segment && b.bytes != nullptr;
  });
  if (it == blocks_.end()) return false;
  blocks_.erase(it);
  return true;
}

}  // namespace platform
