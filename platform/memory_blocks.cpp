#include "platform/memory_blocks.h"

#include <algorithm>

namespace platform {

namespace {

// Bytes of `now` that differ from `before`, the same length.
std::uint64_t BytesDiffering(const std::uint8_t* before, const std::uint8_t* now,
                             std::size_t size) {
  std::uint64_t differing = 0;
  for (std::size_t i = 0; i < size; ++i) differing += before[i] != now[i] ? 1u : 0u;
  return differing;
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
  const std::size_t watched = std::min(blocks_.size(), kMaxWatchedBlocks);
  for (std::size_t i = 0; i < watched; ++i) {
    const WatchedBlock& block = blocks_[i];
    if (!block.live || block.bytes.empty()) continue;
    // Compared as addresses: the range lies inside the block or not at all.
    const auto begin = reinterpret_cast<std::uintptr_t>(block.bytes.data());
    const auto at = reinterpret_cast<std::uintptr_t>(data);
    if (at < begin || at >= begin + block.bytes.size()) continue;
    const auto from = static_cast<std::uint32_t>(at - begin);
    const auto to = static_cast<std::uint32_t>(std::min<std::size_t>(from + count,
                                                                     block.bytes.size()));
    BlockCounts& moves = moves_[i];
    if (into) {
      moves.bytes_moved_in += to - from;
      Widen(moves.moved_in_first, moves.moved_in_end, from, to);
    } else {
      moves.bytes_moved_out += to - from;
      Widen(moves.moved_out_first, moves.moved_out_end, from, to);
    }
    return;
  }
}

void BlockWatch::SoFar(std::array<BlockCounts, kMaxWatchedBlocks>& counts,
                       std::uint32_t& count) const {
  count = 0;
  if (!watching_) return;
  count = static_cast<std::uint32_t>(std::min(blocks_.size(), kMaxWatchedBlocks));
  for (std::uint32_t i = 0; i < count; ++i) {
    counts[i] = moves_[i];
    const WatchedBlock& block = blocks_[i];
    if (block.live) {
      counts[i].bytes_changed =
          BytesDiffering(before_[i].data(), block.bytes.data(), block.bytes.size());
    }
  }
}

void BlockWatch::EndFrame(std::array<BlockCounts, kMaxWatchedBlocks>& counts,
                          std::uint32_t& count) {
  SoFar(counts, count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const WatchedBlock& block = blocks_[i];
    if (block.live) std::copy(block.bytes.begin(), block.bytes.end(), before_[i].begin());
  }
  moves_ = {};
}

}  // namespace platform
