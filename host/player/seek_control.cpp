#include "host/player/seek_control.h"

#include <algorithm>

#include "host/run/last_frame.h"

namespace host {

SeekControl::Request SeekControl::Forward(std::uint64_t now) {
  to_end_ = false;
  target_ = std::min(From(now) + kStepFrames, kLastFrame);
  return Request::kNone;
}

SeekControl::Request SeekControl::Back(std::uint64_t now, std::uint64_t frames) {
  to_end_ = false;
  const std::uint64_t from = From(now);
  const std::uint64_t to = from > frames ? from - frames : 0;
  if (to >= now) {
    target_ = to;
    return Request::kNone;
  }
  if (!can_go_back_) {
    target_ = now;
    return Request::kRefused;
  }
  target_ = to;
  going_back_ = true;
  return Request::kGoBack;
}

SeekControl::Request SeekControl::StepBack(std::uint64_t now) {
  if (From(now) == 0) return Request::kAtStart;
  return Back(now, 1);
}

SeekControl::Request SeekControl::Restart(std::uint64_t now) {
  to_end_ = false;
  if (!can_go_back_) {
    target_ = now;
    return Request::kRefused;
  }
  target_ = 0;
  if (now == 0) return Request::kNone;
  going_back_ = true;
  return Request::kGoBack;
}

SeekControl::Request SeekControl::GoTo(std::uint64_t frame) {
  if (!can_go_back_) return Request::kRefused;
  target_ = frame;
  going_back_ = true;
  return Request::kGoBack;
}

void SeekControl::StopAt(std::uint64_t now) {
  to_end_ = false;
  going_back_ = false;
  target_ = now;
}

void SeekControl::ToEnd(std::uint64_t now) {
  to_end_ = !to_end_;
  target_ = now;
  end_search_from_ = now;
  last_change_ = now;
  last_picture_.Forget();
}

bool SeekControl::Hurries(const platform::Frame& frame) {
  // The fresh run has begun: its frames come before the target.
  if (going_back_ && frame.number <= target_) going_back_ = false;
  if (to_end_) {
    if (!last_picture_.Same(frame)) {
      last_picture_.Remember(frame);
      last_change_ = frame.number;
    }
    if (frame.number - last_change_ >= kStillFrames ||
        frame.number - end_search_from_ >= kEndSearchFrames) {
      to_end_ = false;
      target_ = frame.number;
    }
  }
  return WillHurry(frame.number);
}

}  // namespace host
