// The seek keys of a live front-end (Ctrl+Right, Ctrl+Left, Ctrl+Home, Ctrl+End, Ctrl+F7 one
// frame back, Ctrl+Down and Ctrl+Up to the next and the previous part of the show): what each
// asks of the run, and the words the state line gives it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/player/seek_control.h"
#include "host/run/viewer_keys.h"

namespace host {

class SeekKeys {
 public:
  // `can_go_back`: false while files take the frames.
  SeekKeys(std::uint64_t start_at_frame, bool can_go_back) : control_(start_at_frame, can_go_back) {}

  // `action` pressed while frame `frame` is shown; false when it is not a seek key.
  bool Press(ViewerAction action, std::uint64_t frame);
  // The key to the previous part, pressed while frame `frame` is shown: to `start`, the first
  // frame of the part control().from(frame) is in, or of the one before at a part's first
  // frame (PreviousPartStart); none when there is no part before.
  void PressPreviousPart(std::uint64_t frame, std::optional<std::uint64_t> start);
  // A key asked to go back: the front-end ends its Present with kSeekBack.
  bool going_back() const { return going_back_; }
  bool TakeGoingBack();

  SeekControl& control() { return control_; }
  const SeekControl& control() const { return control_; }

  // What the state line says of seeking while the frame shown is `seeking` or not: "seeking
  // to 1:05.00", "seeking to the end", why a key was refused; empty otherwise.
  std::string Words(bool seeking) const;
  void ClearNotice() { notice_.clear(); }
  bool has_notice() const { return !notice_.empty(); }

 private:
  // The notice a request leaves, and the run going back for it.
  void Answer(SeekControl::Request request);

  SeekControl control_;
  bool going_back_ = false;
  std::string notice_;
};

}  // namespace host
