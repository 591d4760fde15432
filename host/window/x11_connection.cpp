#include "host/window/x11_connection.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <csignal>

namespace host {

namespace {

volatile std::sig_atomic_t g_connection_lost = 0;
volatile std::sig_atomic_t g_window_gone = 0;

// Replaces Xlib's handler, which prints a line of its own; the host's end line says it.
extern "C" int OnIoError(Display*) {
  g_connection_lost = 1;
  return 0;
}

// Returning, instead of exiting as Xlib's own handler does, leaves the display inert: later
// calls on it fail quietly instead of reaching the dead server.
extern "C" void OnIoErrorExit(Display*, void*) {
  g_connection_lost = 1;
}

// A request on a window that another client destroyed (xdotool windowclose, a window manager
// that kills it) fails with BadWindow or BadDrawable, and Xlib's own handler (or SDL's, which
// ends in it) would exit the process there. Any such error is only noted: the window has gone,
// and the run ends as if it had been closed, its outputs finished.
extern "C" int OnProtocolError(Display*, XErrorEvent*) {
  g_window_gone = 1;
  return 0;
}

}  // namespace

void CatchX11Errors() {
  XSetErrorHandler(OnProtocolError);
}

void WatchX11Connection(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  XSetIOErrorHandler(OnIoError);
  XSetErrorHandler(OnProtocolError);
  XSetIOErrorExitHandler(info.info.x11.display, OnIoErrorExit, nullptr);
}

bool X11ConnectionLost() {
  return g_connection_lost != 0;
}

bool X11WindowGone() {
  return g_window_gone != 0;
}

}  // namespace host
