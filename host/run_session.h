// The host's side of one run: everything that happens at a retrace start.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/front_end.h"
#include "host/outputs/frame_outputs.h"
#include "host/player/key_input.h"
#include "host/run/key_event.h"
#include "host/stop_signals.h"
#include "platform/frame.h"

namespace host {

enum class StopReason {
  kNone,
  kFrameLimit,
  kWindowClosed,
  kDisplayLost,
  kSignal,
  kOutputError,
  kSeekBack,  // the front-end asked for an earlier frame: the run starts again
};

class RunSession : public platform::FrameSink {
 public:
  // The key events `keys` enter at their frames; every key event that enters, the user's too,
  // is added to `record`. The keys are the caller's, kept until the session's last frame.
  RunSession(FrameOutputs& outputs, FrontEnd* front_end, const std::vector<KeyEvent>& keys,
             std::optional<std::uint64_t> frame_limit, KeyRecord& record);
  // A list that would be gone before the session's frames is refused where it is written.
  RunSession(FrameOutputs& outputs, FrontEnd* front_end, std::vector<KeyEvent>&& keys,
             std::optional<std::uint64_t> frame_limit, KeyRecord& record) = delete;

  Next OnFrame(const platform::Frame& frame, platform::Keyboard& keyboard) override;

  StopReason stop_reason() const { return stop_reason_; }
  // The run ended outside a frame: held after a step's operation, where the front-end said so.
  void StoppedFor(StopReason reason, int signal = 0) {
    stop_reason_ = reason;
    stop_signal_ = signal;
  }
  int stop_signal() const { return stop_signal_; }
  const std::string& output_error() const { return output_error_; }
  // Frames taken so far: handed to the outputs and the front-end.
  std::uint64_t frames_taken() const { return frames_taken_; }

 private:
  Next Stop(StopReason reason);
  Next TakeFrame(const platform::Frame& frame, platform::Keyboard& keyboard);

  FrameOutputs& outputs_;
  FrontEnd* front_end_;
  const std::vector<KeyEvent>* keys_;
  std::size_t next_key_ = 0;
  KeyRecord& record_;
  std::optional<std::uint64_t> frame_limit_;
  StopReason stop_reason_ = StopReason::kNone;
  int stop_signal_ = 0;
  std::string output_error_;
  std::uint64_t frames_taken_ = 0;
};

}  // namespace host
