#include "platform/heap.h"

#include <algorithm>
#include <cstring>

namespace platform {

RuntimeHeap::RuntimeHeap(std::uint32_t pool_bytes) : pool_bytes_(pool_bytes) {}

std::optional<std::span<std::uint8_t>> RuntimeHeap::Allocate(std::uint16_t size) {
  std::uint32_t start = 0;
  std::size_t insert_at = 0;
  for (; insert_at <= blocks_.size(); ++insert_at) {
    const std::uint32_t end = insert_at < blocks_.size() ? blocks_[insert_at].address : pool_bytes_;
    if (end - start >= size) break;
    if (insert_at == blocks_.size()) return std::nullopt;
    start = blocks_[insert_at].address + blocks_[insert_at].size;
  }
  // A zero-byte request still gets a distinct, empty block.
  auto bytes = std::make_unique<std::uint8_t[]>(std::max<std::size_t>(size, 1));
  // memset, not fill_n: built for size, fill_n stays a loop a byte at a time, which the browser
  // runs in its first, plainest compile of the code before a program's first frame.
  std::memset(bytes.get(), kFreshHeapFill, size);
  std::uint8_t* data = bytes.get();
  blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(insert_at),
                 Block{start, size, std::move(bytes)});
  return std::span(data, size);
}

bool RuntimeHeap::Release(std::span<std::uint8_t> block, std::uint16_t size) {
  const auto it = std::find_if(blocks_.begin(), blocks_.end(), [&](const Block& b) {
    return b.bytes.get() == block.data() && b.size == size;
  });
  if (it == blocks_.end()) return false;
  blocks_.erase(it);
  return true;
}

std::uint32_t RuntimeHeap::bytes_in_use() const {
  std::uint32_t total = 0;
  for (const Block& b : blocks_) total += b.size;
  return total;
}

}  // namespace platform
