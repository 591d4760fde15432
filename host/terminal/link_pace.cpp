#include "host/terminal/link_pace.h"

#include <algorithm>

namespace host {

namespace {

// A measure needs this much of a frame drained while the writes waited: a pty hands room back
// a few kilobytes at a time.
constexpr std::size_t kMinMeasuredBytes = 4096;
constexpr Nanoseconds kMinMeasuredTime = 1'000'000;
// Frames are sent at this share of the rate measured, so that what a wrong guess left in the
// queue drains away instead of staying behind every frame that follows.
constexpr std::uint64_t kPacePercent = 90;
// A probe that went out without a wait may mean a faster link: the rate is taken this much
// higher, until a wait measures it again (or, past kFastLink, no pace is kept at all).
constexpr std::uint64_t kProbePercent = 200;
constexpr std::uint64_t kFastLink = 1'000'000'000;
// On a link measured slow, what is handed over ahead of its draining: this long's worth.
constexpr Nanoseconds kAhead = 20'000'000;
constexpr std::int64_t kMinAhead = 2048;
// How often a frame goes out whole there, to measure the link again.
constexpr Nanoseconds kProbeEvery = 4'000'000'000;

Nanoseconds TimeFor(std::size_t bytes, std::uint64_t rate) {
  return static_cast<Nanoseconds>(static_cast<std::uint64_t>(bytes) * 1'000'000'000ULL / rate);
}

}  // namespace

std::size_t LinkPace::Allowance(Nanoseconds now) {
  if (!writing_ || rate_ == 0 || probe_) return static_cast<std::size_t>(-1);
  const std::int64_t most =
      std::max(kMinAhead, static_cast<std::int64_t>(rate_ * static_cast<std::uint64_t>(kAhead) /
                                                    1'000'000'000ULL));
  const std::int64_t earned = static_cast<std::int64_t>(
      rate_ * static_cast<std::uint64_t>(std::max<Nanoseconds>(0, now - tokens_at_)) /
      1'000'000'000ULL);
  tokens_ = std::min(most, tokens_ + earned);
  tokens_at_ = now;
  return tokens_ > 0 ? static_cast<std::size_t>(tokens_) : 0;
}

void LinkPace::Wrote(std::size_t bytes) {
  if (!writing_ || rate_ == 0 || probe_) return;
  tokens_ -= static_cast<std::int64_t>(bytes);
}

Nanoseconds LinkPace::AllowanceAt() const {
  if (!writing_ || rate_ == 0 || probe_ || tokens_ >= kMinAhead / 2) return tokens_at_;
  // Enough for a write of some size: half the least that is handed over ahead.
  const auto wanted = static_cast<std::uint64_t>(kMinAhead / 2 - tokens_);
  return tokens_at_ + static_cast<Nanoseconds>(wanted * 1'000'000'000ULL / rate_);
}

void LinkPace::FrameStarted(std::size_t bytes, Nanoseconds now) {
  writing_ = true;
  drained_bytes_ = 0;
  drained_time_ = 0;
  if (rate_ > 0 && now - probed_at_ >= kProbeEvery) probe_ = true;
  if (probe_) probed_at_ = now;
  blocked_ = false;
  bytes_ = bytes;
  started_ = now;
  next_at_ = now;
  // The cap holds from the start of the frame, whether or not the link keeps up.
  if (cap_ > 0) next_at_ = now + TimeFor(bytes, cap_);
}

void LinkPace::Drained(std::size_t bytes, Nanoseconds took) {
  if (!writing_ || took <= 0) return;
  drained_bytes_ += bytes;
  drained_time_ += took;
}

void LinkPace::FrameWritten() {
  if (!writing_) return;
  writing_ = false;
  if (blocked_ && drained_bytes_ >= kMinMeasuredBytes && drained_time_ >= kMinMeasuredTime) {
    const std::uint64_t measured =
        drained_bytes_ * 1'000'000'000ULL / static_cast<std::uint64_t>(drained_time_);
    // A probe's measure, or the first, stands alone: what was measured before may be of a
    // link that has changed since. Otherwise half the last, half this: a pty hands room back
    // in steps, and a frame holds a few of them.
    rate_ = rate_ == 0 || probe_ ? measured : (rate_ + measured) / 2;
    probe_ = false;
  } else if (!blocked_ && probe_ && rate_ > 0) {
    // Taken whole without a wait: the link may be faster; the next frame probes again, at a
    // rate taken higher, and past any link's no pace is kept at all.
    rate_ = rate_ * kProbePercent / 100;
    if (rate_ > kFastLink) rate_ = 0;
  } else if (rate_ == 0) {
    probe_ = true;
  }
  if (rate_ > 0) {
    next_at_ = std::max(next_at_, started_ + TimeFor(bytes_, rate_ * kPacePercent / 100));
  }
}

}  // namespace host
