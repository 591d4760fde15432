// Where a live run is going: the frames up to a target are gone through without waiting. A
// run is a pure function of its inputs, so going back is running a fresh machine to the
// target with the keys recorded before it; going forward is running on without sleeping.
#pragma once

#include <algorithm>
#include <cstdint>

#include "host/player/frame_picture.h"
#include "platform/frame.h"

namespace host {

class SeekControl {
 public:
  // How far one seek key goes: 5 s.
  static constexpr std::uint64_t kStepFrames = 350;
  // Running to the end stops where the picture has stood still this long (a program waiting
  // for a key), or this far on at most (a program that never ends by itself).
  static constexpr std::uint64_t kStillFrames = 211;         // 3 s
  static constexpr std::uint64_t kEndSearchFrames = 42'052;  // 10 min
  // The seek to the next part of the show runs on this far at most, as far as the page seeks:
  // a part that has not begun by then (a program waiting for a key) is not looked for further.
  static constexpr std::uint64_t kPartSearchFrames = 252'310;  // 1 hour

  // `can_go_back`: false while files take the frames, which a second run would write again.
  SeekControl(std::uint64_t start_at_frame, bool can_go_back)
      : target_(start_at_frame), can_go_back_(can_go_back) {}

  // What a seek key asks of the host.
  enum class Request {
    kNone,     // nothing more: the frames go on from here, hurried or not
    kGoBack,   // run a fresh machine to target()
    kRefused,  // going back is not possible in this run
    kAtStart,  // there is no frame before the first
  };
  // The keys, pressed while frame `now` is shown. A second key while seeking goes on from the
  // target already set.
  Request Forward(std::uint64_t now);
  Request Back(std::uint64_t now) { return Back(now, kStepFrames); }
  // One frame back, to the frame before the one shown or sought.
  Request StepBack(std::uint64_t now);
  Request Restart(std::uint64_t now);
  // Runs to the program's end, or stops doing so.
  void ToEnd(std::uint64_t now);
  // Goes to frame `frame` by a fresh run: the machine the screen showed is gone.
  Request GoTo(std::uint64_t frame);
  bool can_go_back() const { return can_go_back_; }
  // To frame `frame`, from frame `now` shown: forward by running on, back by a fresh run.
  Request ToFrame(std::uint64_t now, std::uint64_t frame);
  // Runs on to where the next part of the show begins after the frame shown or sought (a
  // second key, to the part after that), which PartBegins tells as the run finds it.
  void ToNextPart(std::uint64_t now);
  // A part of the show begins at frame `frame`, which the run has just handed over.
  void PartBegins(std::uint64_t frame);
  bool to_next_part() const { return parts_to_go_ > 0; }
  // True once after the search for the next part gave up, kPartSearchFrames on.
  bool TakePartSearchGaveUp();
  // Where the keys go on from while frame `now` is shown (the seek's target or the frame).
  std::uint64_t from(std::uint64_t now) const { return From(now); }
  // Ends a seek where the run is: frame `now` is played (or held) from here on.
  void StopAt(std::uint64_t now);

  // Called with every frame: true while the frame is to be gone through without waiting.
  bool Hurries(const platform::Frame& frame);
  // Whether frame `number` will be hurried, as far as is known now.
  bool WillHurry(std::uint64_t number) const {
    return number < target_ || to_end_ || parts_to_go_ > 0;
  }

  std::uint64_t target() const { return target_; }
  bool to_end() const { return to_end_; }

 private:
  Request Back(std::uint64_t now, std::uint64_t frames);
  // Where the keys go on from: the target while a fresh run is yet to start towards it (the
  // frame shown is then the old run's, after it), else the later of the two.
  std::uint64_t From(std::uint64_t now) const { return going_back_ ? target_ : std::max(now, target_); }

  std::uint64_t target_;
  bool can_go_back_;
  bool to_end_ = false;
  bool going_back_ = false;  // kGoBack asked, and the fresh run has not begun
  std::uint64_t end_search_from_ = 0;
  std::uint64_t last_change_ = 0;
  std::uint64_t parts_to_go_ = 0;  // parts still to begin before the seek to the next ends
  std::uint64_t part_search_from_ = 0;
  bool part_search_gave_up_ = false;
  FramePicture last_picture_;
};

}  // namespace host
