// How fast the terminal takes the picture's bytes, and when the next frame may go. The link
// to the terminal (a pty, sshd and the network behind it, the emulator's own reading) holds a
// few tens of kilobytes the writer cannot see: the kernel reports no bytes queued on a pty.
// What it does show is the time a write waits: once a frame's bytes have filled that queue,
// the rest is taken exactly as fast as the far end drains it. Between two writes that each
// filled it, with the writer waiting for room all along, what the second wrote is what the
// link drained meanwhile. That rate, measured on every frame that has to wait, says when the
// frame will have drained, and the next one starts only then, so that nothing stands in the
// queue behind the newest frame. A link that never makes
// a write wait is fast enough for every frame: none is left out.
//
// On a link measured slow, the frame's bytes are handed over no faster than it drains them, a
// few milliseconds' worth ahead, so that little stands in the queue that a key's answer (the
// status line, sent ahead of the rest of a frame) would wait behind. Such a frame never waits,
// so it cannot tell whether the link has become faster: every few seconds one frame goes out
// whole again (a probe) and measures it afresh.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/player/frame_pacer.h"

namespace host {

class LinkPace {
 public:
  // `cap`: at most this many bytes a second on average, whatever the link takes (0: none).
  explicit LinkPace(std::uint64_t cap) : cap_(cap) {}

  // A frame of `bytes` begins to go out at `now`.
  void FrameStarted(std::size_t bytes, Nanoseconds now);
  // A write found the link full.
  void Blocked() { blocked_ = writing_; }
  // The link drained `bytes` in `took`: it was full at both ends of that time, and the writer
  // waited for room all along.
  void Drained(std::size_t bytes, Nanoseconds took);
  // The frame's last byte was written.
  void FrameWritten();

  // How many more of the frame's bytes to hand over at `now`.
  std::size_t Allowance(Nanoseconds now);
  // `bytes` of the allowance were handed over.
  void Wrote(std::size_t bytes);
  // When an allowance used up is worth a write again.
  Nanoseconds AllowanceAt() const;

  // The run is ending: what is left goes as fast as the terminal takes it, measured no more.
  void Release() { writing_ = false; }

  // Whether a new frame may start at `now`.
  bool Ready(Nanoseconds now) const { return now >= next_at_; }
  // The rate the link was measured to drain, bytes a second; 0 while it has kept up.
  std::uint64_t drain_rate() const { return rate_; }
  // The frame in flight: started and not yet written whole.
  bool writing() const { return writing_; }

 private:
  std::uint64_t cap_;
  std::uint64_t rate_ = 0;
  bool writing_ = false;
  bool blocked_ = false;
  std::size_t bytes_ = 0;
  // What the frame measured: bytes drained, in this time.
  std::uint64_t drained_bytes_ = 0;
  Nanoseconds drained_time_ = 0;
  Nanoseconds started_ = 0;
  Nanoseconds next_at_ = 0;
  // The frame goes out whole, to measure the link.
  bool probe_ = true;
  Nanoseconds probed_at_ = 0;
  // What may be handed over now, in bytes (may be negative after a write), as of tokens_at_.
  std::int64_t tokens_ = 0;
  Nanoseconds tokens_at_ = 0;
};

}  // namespace host
