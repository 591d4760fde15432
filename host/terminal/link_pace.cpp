#include "host/terminal/link_pace.h"

#include <algorithm>

namespace host {

namespace {

// A measure needs this much of a frame taken while the writes waited: a pty hands room back a
// few kilobytes at a time.
constexpr std::size_t kMinMeasuredBytes = 4096;
constexpr Nanoseconds kMinMeasuredTime = 1'000'000;
// Frames are sent at this share of the rate measured, so that what a wrong guess left in the
// queue drains away instead of staying behind every frame that follows.
constexpr std::uint64_t kPacePercent = 90;
// A frame that went out without a wait may mean a faster link: the rate is taken this much
// higher, until a wait measures it again (or, past kFastLink, no pace is kept at all).
constexpr std::uint64_t kProbePercent = 125;
constexpr std::uint64_t kFastLink = 1'000'000'000;

Nanoseconds TimeFor(std::size_t bytes, std::uint64_t rate) {
  return static_cast<Nanoseconds>(static_cast<std::uint64_t>(bytes) * 1'000'000'000ULL / rate);
}

}  // namespace

void LinkPace::FrameStarted(std::size_t bytes, Nanoseconds now) {
  writing_ = true;
  blocked_ = false;
  bytes_ = bytes;
  started_ = now;
  next_at_ = now;
  // The cap holds from the start of the frame, whether or not the link keeps up.
  if (cap_ > 0) next_at_ = now + TimeFor(bytes, cap_);
}

void LinkPace::Blocked(std::size_t taken, Nanoseconds now) {
  if (!writing_ || blocked_) return;
  blocked_ = true;
  blocked_taken_ = taken;
  blocked_at_ = now;
}

void LinkPace::FrameWritten(Nanoseconds now) {
  if (!writing_) return;
  writing_ = false;
  const std::size_t taken_while_blocked = bytes_ - std::min(bytes_, blocked_taken_);
  const Nanoseconds waited = now - blocked_at_;
  if (blocked_ && taken_while_blocked >= kMinMeasuredBytes && waited >= kMinMeasuredTime) {
    const std::uint64_t measured =
        static_cast<std::uint64_t>(taken_while_blocked) * 1'000'000'000ULL /
        static_cast<std::uint64_t>(waited);
    // Half the last measure, half this one: a pty's room comes back in steps.
    rate_ = rate_ == 0 ? measured : (rate_ + measured) / 2;
  } else if (!blocked_ && rate_ > 0) {
    rate_ = rate_ * kProbePercent / 100;
    if (rate_ > kFastLink) rate_ = 0;
  }
  if (rate_ > 0) {
    next_at_ = std::max(next_at_, started_ + TimeFor(bytes_, rate_ * kPacePercent / 100));
  }
}

}  // namespace host
