/*
 * Turns seek keys into a target frame and decides frame by frame whether the run waits. Each
 * request sets the target and may ask the caller for a fresh run; Hurries then watches the frames,
 * ends searches that ran too long and compares with the target. Searching for the end and for a
 * part exclude each other, as starting one clears the other.
 */
#include "host/player/seek_control.h"

#include <algorithm>
#include <utility>

#include "host/run/last_frame.h"

namespace host {

SeekControl::Request SeekControl::Forward(std::uint64_t now) {
  to_end_ = false;
  parts_to_go_ = 0;
  target_ = std::min(From(now) + kStepFrames, kLastFrame);
  return Request::kNone;
}

SeekControl::Request SeekControl::Back(std::uint64_t now, std::uint64_t frames) {
  // Counting from the target lets presses add up: back from frame 1000 aims at 650, and again
  // before the fresh run begins, at 300. Nearer the start than one step gives 0, since the
  // unsigned difference would wrap.
  const std::uint64_t from = From(now);
  return ToFrame(now, from > frames ? from - frames : 0);
}

SeekControl::Request SeekControl::ToFrame(std::uint64_t now, std::uint64_t to) {
  to_end_ = false;
  parts_to_go_ = 0;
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
  parts_to_go_ = 0;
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
  parts_to_go_ = 0;
  going_back_ = false;
  target_ = now;
}

void SeekControl::ToNextPart(std::uint64_t now) {
  // The first press alone fixes the origin; later ones just raise the count, so two presses pass
  // one part and stop at the second.
  if (parts_to_go_ == 0) part_search_from_ = From(now);
  to_end_ = false;
  // Past the frame sought, the search goes on from it: the run stops there no more.
  target_ = part_search_from_;
  ++parts_to_go_;
}

void SeekControl::PartBegins(std::uint64_t frame) {
  if (parts_to_go_ == 0 || frame <= part_search_from_) return;
  if (--parts_to_go_ == 0) target_ = frame;
}

bool SeekControl::TakePartSearchGaveUp() {
  return std::exchange(part_search_gave_up_, false);
}

void SeekControl::ToEnd(std::uint64_t now) {
  parts_to_go_ = 0;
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
    // A picture last changed at frame 1000 ends the search at 1211. With the target on this very
    // frame, WillHurry is already false for it.
    if (frame.number - last_change_ >= kStillFrames ||
        frame.number - end_search_from_ >= kEndSearchFrames) {
      to_end_ = false;
      target_ = frame.number;
    }
  }
  if (parts_to_go_ > 0 && frame.number - part_search_from_ >= kPartSearchFrames) {
    parts_to_go_ = 0;
    target_ = frame.number;
    part_search_gave_up_ = true;
  }
  return WillHurry(frame.number);
}

}  // namespace host
