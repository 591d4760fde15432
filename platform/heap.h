// The run-time heap: blocks of up to 65,535 bytes from a pool of a settable size.
//
// Accounting is first fit over the pool's address range; each block is its own byte array of
// exactly the asked size, so a program that strays past its block is caught by the sanitizers.
// A new block's contents are not cleared: it holds a fixed fill pattern, the same on every run.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace platform {

inline constexpr std::uint32_t kDefaultHeapBytes = 256 * 1024;
inline constexpr std::uint8_t kFreshHeapFill = 0xA5;

class RuntimeHeap {
 public:
  explicit RuntimeHeap(std::uint32_t pool_bytes = kDefaultHeapBytes);

  // A block of `size` bytes, or nothing when no free run of the pool is large enough.
  std::optional<std::span<std::uint8_t>> Allocate(std::uint16_t size);
  // Gives a block back; false when `block` is not a live block of this size.
  bool Release(std::span<std::uint8_t> block, std::uint16_t size);

  std::uint32_t bytes_in_use() const;

 private:
  struct Block {
    std::uint32_t address;
    std::uint32_t size;
    std::unique_ptr<std::uint8_t[]> bytes;
  };
  std::uint32_t pool_bytes_;
  std::vector<Block> blocks_;  // ascending by address
};

}  // namespace platform
