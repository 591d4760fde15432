/*
 * Keeps a target frame and a run-to-end flag, which the keys change and Hurries reads at every
 * frame. A target ahead of the frame shown is reached by hurrying; one behind it needs a fresh
 * run, which the caller must start on kGoBack.
 */
#include "host/player/seek_control.h"

#include <algorithm>

#include "host/cli/key_script.h"

namespace host {

SeekControl::Request SeekControl::Forward(std::uint64_t now) {
  to_end_ = false;
  target_ = std::min(std::max(now, target_) + kStepFrames, kLastFrame);
  return Request::kNone;
}

SeekControl::Request SeekControl::Back(std::uint64_t now, std::uint64_t frames) {
  to_end_ = false;
  const std::uint64_t from = std::max(now, target_);
  const std::uint64_t to = from > frames ? from - frames : 0;
  // A step back during a seek may still lie ahead. With frame 1000 shown and target 1700, 350 back
  // is 1350, so the run just hurries less far.
  if (to >= now) {
    target_ = to;
    return Request::kNone;
  }
  if (!can_go_back_) {
    // Drops any seek under way, so the run plays on from here.
    target_ = now;
    return Request::kRefused;
  }
  target_ = to;
  return Request::kGoBack;
}

SeekControl::Request SeekControl::StepBack(std::uint64_t now) {
  if (std::max(now, target_) == 0) return Request::kAtStart;
  return Back(now, 1);
}

SeekControl::Request SeekControl::Restart(std::uint64_t now) {
  to_end_ = false;
  if (!can_go_back_) {
    target_ = now;
    return Request::kRefused;
  }
  target_ = 0;
  return now == 0 ? Request::kNone : Request::kGoBack;
}

void SeekControl::ToEnd(std::uint64_t now) {
  to_end_ = !to_end_;
  target_ = now;
  end_search_from_ = now;
  last_change_ = now;
  last_picture_.Forget();
}

bool SeekControl::Hurries(const platform::Frame& frame) {
  if (to_end_) {
    if (!last_picture_.Same(frame)) {
      last_picture_.Remember(frame);
      last_change_ = frame.number;
    }
    if (frame.number - last_change_ >= kStillFrames ||
        frame.number - end_search_from_ >= kEndSearchFrames) {
      to_end_ = false;
      // WillHurry is false for a frame equal to the target, so this very frame is already paced.
      target_ = frame.number;
    }
  }
  return WillHurry(frame.number);
}

}  // namespace host
