// The blocks of main memory the machine has handed the program (DOS blocks, heap blocks), as it
// sees them: where each came from, its bytes, and what happened to them in a frame.
//
// A program works on its blocks with plain loads and stores, which no bus of ours carries; so
// the machine sees them the way a logic analyser on the memory would see the result: it keeps
// a copy of every block from the frame before and counts the bytes whose value differs at the
// frame's end. Block moves (MoveBytes) are operations of the machine, so the bytes each moves
// into or out of a block are counted as they happen. Watching costs a copy and a compare of
// each block a frame, so the machine does it only when asked (--events, a live front-end).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

enum class BlockOrigin : std::uint8_t { kDos, kHeap };

// The blocks a frame's counts name; a program handed more has the rest left out of them.
inline constexpr std::size_t kMaxWatchedBlocks = 8;

struct BlockCounts {
  std::uint64_t bytes_changed = 0;    // differ at the frame's end from its start, by any means
  std::uint64_t bytes_moved_in = 0;   // written by MoveBytes into the block
  std::uint64_t bytes_moved_out = 0;  // read by MoveBytes out of the block
  // The offsets the moves touched this frame, [first, end); empty when end == 0.
  std::uint32_t moved_in_first = 0, moved_in_end = 0;
  std::uint32_t moved_out_first = 0, moved_out_end = 0;
  friend bool operator==(const BlockCounts&, const BlockCounts&) = default;
};

struct WatchedBlock {
  BlockOrigin origin;
  std::uint32_t order;  // 1 for the first block of its origin, 2 for the next, ...
  std::uint16_t segment;              // a DOS block's segment; 0 for the heap
  std::span<const std::uint8_t> bytes;  // empty once released
  bool live;
};

// What wrote a byte of video memory last, kept a byte a byte while the machine watches.
enum class VideoWriter : std::uint8_t {
  kModeSet,     // cleared by the mode set (or never written since)
  kCpuStore,    // WriteVideoMemory: a pixel store, a burn's or a stretch's store
  kBlockMove,   // MoveBytes, from main memory or within video memory
};

// Where a byte of main memory lies: the index of the live block that holds it (in the order
// handed over) and its offset there.
struct BlockSpot {
  std::size_t index = 0;
  std::uint32_t offset = 0;
};
// None for a byte in no live block of `blocks`.
std::optional<BlockSpot> FindBlockHolding(std::span<const WatchedBlock> blocks,
                                          const std::uint8_t* byte);

// "dos1", "heap2": the block's name in the counts, the inspector and --events' columns.
std::string BlockName(BlockOrigin origin, std::uint32_t order);
inline std::string BlockName(const WatchedBlock& block) {
  return BlockName(block.origin, block.order);
}

class BlockWatch {
 public:
  explicit BlockWatch(bool watching) : watching_(watching) {}

  bool watching() const { return watching_; }
  std::span<const WatchedBlock> blocks() const { return blocks_; }

  // A block handed to the program, or one DOS gave new bytes on a resize.
  void Handed(BlockOrigin origin, std::uint16_t segment, std::span<const std::uint8_t> bytes);
  void Resized(std::uint16_t segment, std::span<const std::uint8_t> bytes);
  // A block given back: its bytes are gone; its counts stay (zero from now on).
  void Released(const std::uint8_t* data);

  void MovedOut(const std::uint8_t* data, std::size_t count) {
    if (watching_) NoteMove(data, count, false);
  }
  void MovedIn(const std::uint8_t* data, std::size_t count) {
    if (watching_) NoteMove(data, count, true);
  }

  // The counts of the frame that ends now, one per block in the order of blocks(); the next
  // frame's count from here.
  void EndFrame(std::array<BlockCounts, kMaxWatchedBlocks>& counts, std::uint32_t& count);
  // The counts of the frame in progress as they stand, leaving it running.
  void SoFar(std::array<BlockCounts, kMaxWatchedBlocks>& counts, std::uint32_t& count);

 private:
  void Count(std::array<BlockCounts, kMaxWatchedBlocks>& counts, std::uint32_t& count, bool keep);
  void NoteMove(const std::uint8_t* data, std::size_t count, bool into);

  bool watching_;
  std::vector<WatchedBlock> blocks_;
  // Each block's bytes at the start of the frame, and this frame's moves.
  std::vector<std::vector<std::uint8_t>> before_;
  std::array<BlockCounts, kMaxWatchedBlocks> moves_{};
};

}  // namespace platform
