// The window's connection to an X server, watched for its loss. By default Xlib ends the whole
// process when the connection breaks (the server killed, the window killed from outside),
// before the host can finish its outputs; here the loss is only noted, and the window's
// front-end ends the run cleanly at the next frame.
#pragma once

struct SDL_Window;

namespace host {

// Notes X errors instead of letting Xlib end the process, from before SDL starts to after it
// has quit: SDL puts back at its quit the handler it found at its start, and its second
// connection, which wakes a wait for events, can still bring an error then (a wakeup sent as
// the window was being destroyed, the window closed while the run was held).
void CatchX11Errors();

// Watches the connection of `window` when it is on X11; does nothing on other displays.
void WatchX11Connection(SDL_Window* window);

// True once the connection is gone. Nothing may be drawn or asked of the display after that.
bool X11ConnectionLost();
// True once a request failed with an X error: in practice, the window was destroyed by another
// client. The run then ends as when the window is closed.
bool X11WindowGone();

}  // namespace host
