// The window's picture: how frames get into an open SDL window and onto the screen, one of two
// ways chosen when the window opens (host/window/renderer_choice.h). What owns the window paces
// the frames and measures the present; the picture only draws.
//
// Open once, before anything else. For each frame to show: Upload it, then Draw and Present.
// Draw and Present may come again without an Upload, for the same frame, when the window was
// exposed, resized or switched to fullscreen or when the state line changed: the picture then
// fits what it shows to the window as it is now. The state line is drawn over the top of the
// picture from the Upload or Draw it is given to; empty: none.
#pragma once

#include <string>

#include "platform/frame.h"

namespace host {

class InspectorView;

class WindowPicture {
 public:
  virtual ~WindowPicture() = default;

  // Makes what the picture draws with and shows the window black; an error message when it
  // cannot, and then nothing else may be called.
  virtual std::string Open() = 0;
  // What draws, for the window's statistics; empty while not known.
  virtual std::string name() const = 0;

  // Takes `frame` in as the picture to show.
  virtual void Upload(const platform::Frame& frame, const std::string& state_line) = 0;
  // Lays the uploaded picture, `frame`, out in the window as the window is now.
  virtual void Draw(const platform::Frame& frame, const std::string& state_line) = 0;
  // Puts what was drawn on the screen: the call the driver's own time is spent in.
  virtual void Present() = 0;

  // The display has gone away: what the picture made in it is left as it is, since freeing it
  // would talk to a server that is no longer there.
  void Abandon() { abandoned_ = true; }

  // The inspector whose panel is laid out beside the picture while it is open
  // (host/window/inspector_view.h); it must outlive the picture. Its version() tells a Draw
  // without an Upload that the panel or the picture's tint has changed.
  void set_inspector(InspectorView* inspector) { inspector_ = inspector; }

 protected:
  bool abandoned() const { return abandoned_; }
  InspectorView* inspector() const { return inspector_; }

 private:
  bool abandoned_ = false;
  InspectorView* inspector_ = nullptr;
};

}  // namespace host
