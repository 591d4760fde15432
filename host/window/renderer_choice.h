// How the window comes to draw: SDL's video started on a real display, and of the two ways of
// drawing in a window (host/window/window_picture.h) the one that suits it. --renderer gpu
// takes SDL's renderer, software our own scaler into the window's surface; auto takes the
// surface where the display's OpenGL draws on the CPU or there is none, and the renderer
// where it has a GPU, or where SDL_RENDER_DRIVER names one of SDL's renderers. When the
// surface auto chose cannot be opened, the renderer is tried.
#pragma once

#include <memory>
#include <string>

#include "host/run/host_options.h"
#include "host/window/window_picture.h"

struct SDL_Window;

namespace host {

// Starts SDL's video on a real display; an error message when there is none.
std::string InitVideo();

// Whether the choice needs the name of the display's OpenGL: auto, without SDL_RENDER_DRIVER.
bool AsksForTheOpenGlRenderer(const WindowOptions& options);
// The name the display's OpenGL gives itself (GL_RENDERER), empty when there is none, asked by
// a short-lived child process before this one starts SDL: the driver that answers (Mesa's
// llvmpipe starts a thread a core and takes 60 MB) is not kept by a window that then draws
// without it.
std::string ProbeOpenGlRenderer();

struct PictureChoice {
  std::unique_ptr<WindowPicture> picture;  // open; null when none could be opened
  // What draws, for the window's statistics; on success with the name the display's OpenGL
  // gives itself, where auto asked it.
  std::string name;
  std::string error;  // empty when the picture opened
};

// Opens the picture `options` ask for in `window`, which must outlive it. The surface cannot
// wait for the display's refresh: where --vsync asks it to, that is said on stderr after
// `title` and options.vsync is cleared, and the frames are shown at their deadlines.
// `gl_renderer`: ProbeOpenGlRenderer's answer, where AsksForTheOpenGlRenderer.
PictureChoice OpenWindowPicture(SDL_Window* window, const std::string& title,
                                WindowOptions& options, const std::string& gl_renderer);

}  // namespace host
