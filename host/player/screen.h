// What the live player drives: a screen that shows the frames it is handed and reports the
// user's input. The window, the terminal and the page are each one of these and nothing more;
// pacing, pausing, seeking, the viewer's keys and the state line's words are the player's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/player/frame_pacer.h"
#include "host/player/pacing_stats.h"
#include "host/run/pc_keys.h"
#include "host/run/viewer_keys.h"
#include "platform/frame.h"
#include "platform/random.h"

namespace host {

class Inspector;

// What the run is doing, in the player's words.
struct PlayState {
  // "paused", "seeking to 1:05.00", "seeking to the end", "x48", why a seek key was refused;
  // empty while the run plays.
  std::string words;
  // The state line, "cheerfire  1:05.32  frame 4578  paused", while a screen that lays it
  // over the picture is to show it (the run held or hurried, or for a while after a viewer
  // key); empty otherwise.
  std::string line;
  // The player's notice in that line while it is shown ("op 5120: DAC write of entry 70",
  // "Ctrl+F5 runs to: DAC write"), for a screen that puts the state in a place of its own.
  std::string notice;
  bool over_picture = false;
  bool paused = false;
  // The part of the show the frame belongs to ("message 3 of 16, crisp",
  // host/inspector/phases.h); empty where the program has no table. The window's line holds
  // it already, on a line of its own.
  std::string phase;
  // The frame is the first of its part.
  bool part_begins = false;
  // How many seeks to a part of the show (Ctrl+Down, Ctrl+Up) have come to rest: the page
  // answers an embedding page's ask for one when this grows.
  std::uint64_t part_seeks = 0;
};

// One frame as the player hands it to the screen.
struct ShownFrame {
  const platform::Frame& frame;
  const PlayState& state;
  // False when the frame's picture is the one handed over last (bannershow's and blocksmoke's
  // holds show one picture for seconds).
  bool changed;
  // Gone through without waiting (a seek, fast-forward): only some of these are handed over.
  bool hurried;
};

// What came of a Show.
struct ShowResult {
  enum class Outcome {
    kShown,
    kUnchanged,  // the screen shows this picture already and was not drawn again
    kLeftOut,    // the screen could not take it now (output still going out)
  };
  Outcome outcome = Outcome::kShown;
  // The screen's present call (the driver's), apart from the host's own work.
  Nanoseconds present_cpu = 0;
  Nanoseconds present_wall = 0;
};

// A key of the PC keyboard going down, repeating or coming up on a screen, with the modifiers
// held at the time.
struct ScreenKey {
  PcKey key;
  KeyTransition transition;
  bool ctrl = false;
  bool alt = false;
};

// Where a screen's key goes.
enum class KeyRoute {
  kViewer,   // a viewer key, or a repeat or release of one: the player has acted on it
  kDropped,  // typed while frames are hurried through: the machine runs on recorded keys
  kMachine,  // for the machine
};

// Where a screen's input goes: the player.
class ScreenInput {
 public:
  // Decides where `key` goes and acts on it if it is a viewer key.
  virtual KeyRoute RouteKey(const ScreenKey& key) = 0;
  // A key event for the machine, entering after the frame shown.
  virtual void ToMachine(const PcKey& key, KeyTransition transition) = 0;
  // Route, then ToMachine if it is for the machine; true if it went to the machine.
  bool Key(const ScreenKey& key) {
    if (RouteKey(key) != KeyRoute::kMachine) return false;
    ToMachine(key.key, key.transition);
    return true;
  }
  // The page's own controls.
  virtual void TogglePause() = 0;
  virtual bool paused() const = 0;
  // A screen that cannot be seen (a hidden browser tab) holds the run until it can be again.
  virtual void SetHidden(bool hidden) = 0;
  // A seek going on (--start-at, a seek key, the run to the end) ends at the frame reached,
  // which is played, or held, from there: the page's way out of a seek that takes long.
  virtual void StopSeeking() = 0;

 protected:
  ~ScreenInput() = default;
};

class Screen {
 public:
  enum class State {
    kOpen,
    kClosed,  // the user closed it: the run ends
    kLost,    // the display is gone: nothing may touch it again, even when it is destroyed
  };
  virtual ~Screen() = default;

  // Called once, before the first frame: where input goes from now on.
  virtual void Attach(ScreenInput& input) { (void)input; }
  // The run begins, on a machine whose clock says `time_of_day`.
  virtual void Starting(const platform::TimeOfDay& time_of_day) { (void)time_of_day; }

  virtual State state() = 0;

  // A new frame has been taken; the screen may hand over key events it keeps for the user
  // (keys it holds down for a terminal that reports no releases).
  virtual void FrameTaken(const platform::Frame& frame, ScreenInput& input) {
    (void)frame;
    (void)input;
  }
  // Waits until `deadline` on the monotonic clock, exactly. Input that comes meanwhile may be
  // handed to `input` then, or at the look that follows the frame's Show (WaitForInput).
  virtual void WaitUntil(Nanoseconds deadline, ScreenInput& input) = 0;
  // Waits for input for at most `at_most` (0: only takes what is there), handing it to
  // `input`.
  virtual void WaitForInput(Nanoseconds at_most, ScreenInput& input) = 0;

  // Whether the screen would show a frame due at `deadline` now: a screen can leave frames out
  // (the newest finished one each refresh, an output budget).
  virtual bool WantsFrame(Nanoseconds deadline, bool paced) {
    (void)deadline;
    (void)paced;
    return true;
  }
  // Readies the frame before its deadline, so that Show at the deadline costs little.
  virtual void Prepare(const ShownFrame& shown) { (void)shown; }
  // Shows the frame and the state.
  virtual ShowResult Show(const ShownFrame& shown) = 0;
  // True when the screen must be drawn again though the frame has not changed (exposed,
  // resized).
  virtual bool NeedsRedraw() const { return false; }
  // How often a screen wants a picture while frames are hurried through.
  virtual Nanoseconds HurriedRedraw() const { return 16'000'000; }
  // Whether a key's release is reported; where it is not, a viewer key is not held down.
  virtual bool ReportsKeyReleases() const { return true; }

  // The screen's own viewer keys (screenshot, fullscreen); true when the action took long
  // enough that the run should go on from now instead of catching up.
  virtual bool RunAction(ViewerAction action, const platform::Frame& frame) {
    (void)action;
    (void)frame;
    return false;
  }
  // What the last RunAction did, in a line for the state line ("saved cheerfire-000225.png");
  // empty when it has nothing to say. Taking it clears it.
  virtual std::string TakeNotice() { return {}; }
  virtual void PauseChanged(bool paused) { (void)paused; }
  // The inspector's panel beside the picture, shown or put away; a screen without one ignores
  // the key.
  virtual void ToggleInspector() {}
  // The inspector's model, for what a step finer than a frame goes to (the pinned byte, the
  // selected block); none on a screen without one.
  virtual const Inspector* inspector_model() const { return nullptr; }
  // Where the pinned byte's value came from, in the panel's lines, for the state whose
  // operations are `operations` (Inspector::set_provenance).
  virtual void ShowProvenance(std::vector<std::string> lines, std::uint64_t operations) {
    (void)lines;
    (void)operations;
  }
  // The run starts again from its first frame, to go to `target`: key events the screen
  // noted at or after it are gone.
  virtual void Restarting(std::uint64_t target) { (void)target; }

  // The program has ended; `last` is the screen as it left it.
  virtual void Finish(const ShownFrame& last) = 0;
  // The player's figures, when the screen writes them out (bench tools).
  virtual void WriteStats(const PacingStats& stats) { (void)stats; }
};

}  // namespace host
