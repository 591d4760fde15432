#include "host/run_session.h"

#include <new>

namespace host {

RunSession::RunSession(FrameOutputs& outputs, FrontEnd* front_end,
                       const std::vector<KeyEvent>& keys, std::optional<std::uint64_t> frame_limit,
                       KeyRecord& record)
    : outputs_(outputs),
      front_end_(front_end),
      keys_(&keys),
      record_(record),
      frame_limit_(frame_limit) {}

platform::FrameSink::Next RunSession::Stop(StopReason reason) {
  stop_reason_ = reason;
  return Next::kStop;
}

platform::FrameSink::Next RunSession::OnFrame(const platform::Frame& frame,
                                              platform::Keyboard& keyboard) {
  try {
    return TakeFrame(frame, keyboard);
  } catch (const std::bad_alloc&) {
    // An output's buffer or the screen's (the inspector's history) could not be had: the run
    // ends here as on a full disk, its outputs finished with the frames taken.
    output_error_ = "out of memory: the host could not have the memory it asked for";
    return Stop(StopReason::kOutputError);
  }
}

platform::FrameSink::Next RunSession::TakeFrame(const platform::Frame& frame,
                                                platform::Keyboard& keyboard) {
  if (frame_limit_ && frame.number >= *frame_limit_) return Stop(StopReason::kFrameLimit);
  if (std::string error = outputs_.Write(frame); !error.empty()) {
    output_error_ = std::move(error);
    return Stop(StopReason::kOutputError);
  }
  ++frames_taken_;
  KeyInput input(keyboard, frame.number, record_);
  if (front_end_ != nullptr) {
    switch (front_end_->Present(frame, input)) {
      case FrontEnd::Status::kClosed:
        return Stop(StopReason::kWindowClosed);
      case FrontEnd::Status::kDisplayLost:
        return Stop(StopReason::kDisplayLost);
      case FrontEnd::Status::kSeekBack:
        return Stop(StopReason::kSeekBack);
      case FrontEnd::Status::kRunning:
        break;
    }
  }
  // Scripted keys enter after this frame has been taken: a read from now on sees them.
  while (next_key_ < keys_->size() && (*keys_)[next_key_].frame() <= frame.number) {
    input.Send((*keys_)[next_key_]);
    ++next_key_;
  }
  if (const int signal_number = PendingStopSignal(); signal_number != 0) {
    stop_signal_ = signal_number;
    return Stop(StopReason::kSignal);
  }
  if (frame_limit_ && frame.number + 1 >= *frame_limit_) return Stop(StopReason::kFrameLimit);
  return Next::kContinue;
}

}  // namespace host
