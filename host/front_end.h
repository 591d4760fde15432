// Where frames go to be seen: the live player (host/player/live_player.h), which shows them on
// a window, a terminal or a browser canvas. The headless host has none.
#pragma once

#include "host/inspector/provenance.h"
#include "host/player/key_input.h"
#include "host/run/host_options.h"
#include "platform/frame.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/random.h"

namespace host {

class FrontEnd {
 public:
  // kDisplayLost: the connection to the display is gone (the X server died); the front-end
  // shows nothing more and must not touch the display again, even when it is destroyed.
  // kSeekBack: the viewer asked for an earlier frame, seek_back_target(). The host runs a fresh
  // machine from the start with the key events recorded before that frame, handing every frame
  // on the way to the front-end, which shows them without waiting.
  enum class Status { kRunning, kClosed, kDisplayLost, kSeekBack };
  virtual ~FrontEnd() = default;

  // Shows one frame at its moment. A live front-end waits here for the frame's deadline,
  // presents it and sends the key events the user made since the last frame through `keys`.
  // This is the only place where the run loop may wait, so that a single-threaded host (a
  // browser's event loop) plugs in at the same point.
  virtual Status Present(const platform::Frame& frame, KeyInput& keys) = 0;
  // The frame a kSeekBack goes back to.
  virtual std::uint64_t seek_back_target() const { return 0; }
  // The run begins, on a machine whose clock says `time_of_day`.
  virtual void Starting(const platform::TimeOfDay& time_of_day) { (void)time_of_day; }
  // The program has ended; `last` is the screen as it left it.
  virtual void Finish(const platform::Frame& last) = 0;

  // Steps finer than a frame (host/inspector/operation_steps.h). A fresh machine, before its
  // program runs: a front-end that asked for a step sets its watch on it.
  virtual void Arm(platform::Machine& machine) { (void)machine; }
  // The watch stopped the run after the operation it sought (platform::OperationStop): the
  // front-end shows the machine as it stands and holds it until the viewer goes on, with
  // kSeekBack (another step, or a frame, by a fresh run), or the run ends.
  virtual Status HoldStopped(platform::Machine& machine) {
    (void)machine;
    return Status::kClosed;
  }
  // What a fresh run of this run needs besides its keys, and the record of the keys that enter
  // it (provenance.h): for the inspector's story of a pinned byte, told on fresh machines of
  // its own.
  virtual void Rerunnable(const RunInputs& inputs, const KeyRecord& record) {
    (void)inputs;
    (void)record;
  }
};

}  // namespace host
