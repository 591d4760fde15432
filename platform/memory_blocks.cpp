#include "platform/memory_blocks.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// Sixteen bytes, one SSE2 register (a GCC and Clang vector extension; the browser's build
// lowers it to plain code).
using Bytes16 = std::uint8_t __attribute__((vector_size(16)));

// Counts and copies sixteen bytes at a time: a lane of `a != b` is all ones (-1) where the
// bytes differ, so subtracting it counts one; a byte-wide tally holds at most 255 before it is
// summed.
template <bool kKeep>
std::uint64_t DifferingBlocks(std::uint8_t* before, const std::uint8_t* now, std::size_t size) {
  std::uint64_t differing = 0;
  std::size_t i = 0;
  while (i + 16 <= size) {
    const std::size_t stop = std::min(size - size % 16, i + 255 * 16);
    Bytes16 tally{};
    for (; i < stop; i += 16) {
      Bytes16 a;
      Bytes16 b;
      std::memcpy(&a, before + i, sizeof a);
      std::memcpy(&b, now + i, sizeof b);
      tally -= reinterpret_cast<Bytes16>(a != b);
      if constexpr (kKeep) std::memcpy(before + i, &b, sizeof b);
    }
    for (int lane = 0; lane < 16; ++lane) differing += tally[lane];
  }
  for (; i < size; ++i) {
    differing += before[i] != now[i] ? 1u : 0u;
    if constexpr (kKeep) before[i] = now[i];
  }
  return differing;
}

// Bytes of `now` that differ from `before`, the same length; with `keep`, `before` becomes
// `now`. A frame often leaves a block alone: the plain compare first, which stops at the first
// difference. Then one pass that counts and copies together: a fire rewrites bytes all over its
// canvas, and a second pass over 64,000 bytes would read them all again.
std::uint64_t BytesDiffering(std::uint8_t* before, const std::uint8_t* now, std::size_t size,
                             bool keep) {
  if (std::memcmp(before, now, size) == 0) return 0;
  return keep ? DifferingBlocks<true>(before, now, size) : DifferingBlocks<false>(before, now, size);
}

void Widen(std::uint32_t& first, std::uint32_t& end, std::uint32_t from, std::uint32_t to) {
  if (end == 0) {
    first = from;
    end = to;
    return;
  }
  first = std::min(first, from);
  end = std::max(end, to);
}

}  // namespace

std::optional<BlockSpot> FindBlockHolding(std::span<const WatchedBlock> blocks,
                                          const std::uint8_t* byte) {
  // Compared as addresses: the byte is in the block or it is not.
  const auto at = reinterpret_cast<std::uintptr_t>(byte);
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (!blocks[i].live) continue;
    const auto first = reinterpret_cast<std::uintptr_t>(blocks[i].bytes.data());
    if (at >= first && at < first + blocks[i].bytes.size()) {
      return BlockSpot{i, static_cast<std::uint32_t>(at - first)};
    }
  }
  return std::nullopt;
}

std::string BlockName(BlockOrigin origin, std::uint32_t order) {
  return (origin == BlockOrigin::kDos ? "dos" : "heap") + std::to_string(order);
}

void BlockWatch::Handed(BlockOrigin origin, std::uint16_t segment,
                        std::span<const std::uint8_t> bytes) {
  const auto order = static_cast<std::uint32_t>(
      1 + std::count_if(blocks_.begin(), blocks_.end(),
                        [origin](const WatchedBlock& b) { return b.origin == origin; }));
  blocks_.push_back(WatchedBlock{origin, order, segment, bytes, true});
  // Counted from what the block held when handed over: a heap block's fill, DOS's zeros.
  before_.emplace_back(watching_ ? std::vector<std::uint8_t>(bytes.begin(), bytes.end())
                                 : std::vector<std::uint8_t>{});
}

void BlockWatch::Resized(std::uint16_t segment, std::span<const std::uint8_t> bytes) {
  for (std::size_t i = 0; i < blocks_.size(); ++i) {
    WatchedBlock& block = blocks_[i];
    if (!block.live || block.origin != BlockOrigin::kDos || block.segment != segment) continue;
    block.bytes = bytes;
    if (watching_) before_[i].resize(bytes.size(), 0);
  }
}

void BlockWatch::Released(const std::uint8_t* data) {
  for (std::size_t i = 0; i < blocks_.size(); ++i) {
    if (!blocks_[i].live || blocks_[i].bytes.data() != data) continue;
    blocks_[i].live = false;
    blocks_[i].bytes = {};
    before_[i] = {};
  }
}

void BlockWatch::NoteMove(const std::uint8_t* data, std::size_t count, bool into) {
  // The range lies inside the block or not at all.
  const std::optional<BlockSpot> spot = FindBlockHolding(blocks_, data);
  if (!spot || spot->index >= kMaxWatchedBlocks) return;
  const std::uint32_t from = spot->offset;
  const auto to = static_cast<std::uint32_t>(
      std::min<std::size_t>(from + count, blocks_[spot->index].bytes.size()));
  BlockCounts& moves = moves_[spot->index];
  if (into) {
    moves.bytes_moved_in += to - from;
    Widen(moves.moved_in_first, moves.moved_in_end, from, to);
  } else {
    moves.bytes_moved_out += to - from;
    Widen(moves.moved_out_first, moves.moved_out_end, from, to);
  }
}

void BlockWatch::Count(std::array<BlockCounts, kMaxWatchedBlocks>& counts, std::uint32_t& count,
                       bool keep) {
  count = 0;
  if (!watching_) return;
  count = static_cast<std::uint32_t>(std::min(blocks_.size(), kMaxWatchedBlocks));
  for (std::uint32_t i = 0; i < count; ++i) {
    counts[i] = moves_[i];
    const WatchedBlock& block = blocks_[i];
    if (block.live) {
      counts[i].bytes_changed =
          BytesDiffering(before_[i].data(), block.bytes.data(), block.bytes.size(), keep);
    }
  }
}

void BlockWatch::SoFar(std::array<BlockCounts, kMaxWatchedBlocks>& counts, std::uint32_t& count) {
  Count(counts, count, false);
}

void BlockWatch::EndFrame(std::array<BlockCounts, kMaxWatchedBlocks>& counts,
                          std::uint32_t& count) {
  Count(counts, count, true);
  moves_ = {};
}

}  // namespace platform
