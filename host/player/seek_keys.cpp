/*
 * Passes seek actions to the control and keeps what its answer leaves behind: a flag that the run
 * must go back, held until taken, and a notice for the state line. The notice stays until the next
 * answered key or ClearNotice.
 */
#include "host/player/seek_keys.h"

#include <utility>

#include "host/player/play_state_text.h"

namespace host {

bool SeekKeys::Press(ViewerAction action, std::uint64_t frame) {
  SeekControl::Request request = SeekControl::Request::kNone;
  switch (action) {
    case ViewerAction::kSeekForward:
      request = control_.Forward(frame);
      break;
    case ViewerAction::kSeekBack:
      request = control_.Back(frame);
      break;
    case ViewerAction::kStepBack:
      request = control_.StepBack(frame);
      break;
    case ViewerAction::kRestart:
      request = control_.Restart(frame);
      break;
    case ViewerAction::kRunToEnd:
      control_.ToEnd(frame);
      break;
    case ViewerAction::kNextPart:
      control_.ToNextPart(frame);
      break;
    default:
      // Leaving before Answer keeps the notice standing when the key was no seek key.
      return false;
  }
  Answer(request);
  return true;
}

void SeekKeys::PressPreviousPart(std::uint64_t frame, std::optional<std::uint64_t> start) {
  if (!start) {
    notice_ = "at the first part";
    // Nothing reaches the control here, so a seek already under way goes on.
    return;
  }
  Answer(control_.ToFrame(frame, *start));
}

void SeekKeys::Answer(SeekControl::Request request) {
  notice_.clear();
  if (request == SeekControl::Request::kGoBack) going_back_ = true;
  // A second run would write its frames to the files again.
  if (request == SeekControl::Request::kRefused) {
    notice_ = "no seeking back while --dump, --png, --video or --events take the frames";
  }
  if (request == SeekControl::Request::kAtStart) notice_ = "at the first frame";
}

bool SeekKeys::TakeGoingBack() {
  return std::exchange(going_back_, false);
}

std::string SeekKeys::Words(bool seeking) const {
  // A notice hides the progress words. The order of the next two tests doesn't matter, as the
  // control never has both searches on.
  if (!notice_.empty()) return notice_;
  if (control_.to_end()) return "seeking to the end";
  if (control_.to_next_part()) return "seeking next part";
  if (seeking) return "seeking to " + FrameTimeText(control_.target());
  return {};
}

}  // namespace host
