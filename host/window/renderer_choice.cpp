#include "host/window/renderer_choice.h"

#include <SDL.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string_view>
#include <utility>
#include <vector>

#include "host/player/live_clock.h"
#include "host/window/scaled_surface.h"
#include "host/window/texture_picture.h"

namespace host {

namespace {

bool EnvironmentSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// The name the OpenGL of this display gives itself (GL_RENDERER), read through a context on a
// hidden window; empty when there is no OpenGL. Runs in the child of ProbeOpenGlRenderer.
std::string OpenGlRendererName() {
  SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (probe == nullptr) return {};
  std::string name;
  if (SDL_GLContext context = SDL_GL_CreateContext(probe); context != nullptr) {
    constexpr unsigned kGlRenderer = 0x1F01;
    using GetString = const unsigned char* (*)(unsigned);
    const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (get_string != nullptr) {
      if (const unsigned char* text = get_string(kGlRenderer); text != nullptr) {
        name = reinterpret_cast<const char*>(text);
      }
    }
    SDL_GL_DeleteContext(context);
  }
  SDL_DestroyWindow(probe);
  return name;
}

// Mesa's OpenGL drawn on the CPU. There every present of a scaled quad wakes the driver's
// threads to draw a window-sized picture, most of a core at 1280 x 960, where our own scaler
// and a 1:1 copy to the window cost a few per cent.
bool DrawnOnTheCpu(std::string_view gl_renderer) {
  if (gl_renderer.empty()) return true;
  for (const std::string_view name : {"llvmpipe", "softpipe", "swrast"}) {
    if (gl_renderer.find(name) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace

std::string ProbeOpenGlRenderer() {
  int out[2];
  if (pipe(out) != 0) return {};
  const pid_t child = fork();
  if (child < 0) {
    close(out[0]);
    close(out[1]);
    return {};
  }
  if (child == 0) {
    // A connection of its own to the display; it and the driver go with the process.
    close(out[0]);
    std::string name;
    if (InitVideo().empty()) name = OpenGlRendererName();
    const char* at = name.data();
    std::size_t left = name.size();
    while (left > 0) {
      const ssize_t written = write(out[1], at, left);
      if (written <= 0) break;
      at += written;
      left -= static_cast<std::size_t>(written);
    }
    _exit(0);
  }
  close(out[1]);
  // A driver that hangs is no driver to draw with: the surface path is taken.
  std::string name;
  const Nanoseconds give_up = MonotonicNow() + 10'000'000'000;
  for (;;) {
    const Nanoseconds left = give_up - MonotonicNow();
    if (left <= 0) {
      kill(child, SIGKILL);
      name.clear();
      break;
    }
    pollfd in{out[0], POLLIN, 0};
    const int ready = poll(&in, 1, static_cast<int>(left / 1'000'000) + 1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) break;
    if (ready == 0) continue;
    char buffer[256];
    const ssize_t got = read(out[0], buffer, sizeof buffer);
    if (got > 0) {
      name.append(buffer, static_cast<std::size_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    break;  // the end: the child has said all and gone
  }
  close(out[0]);
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  return name;
}

// Left to itself, SDL would fall back to its invisible "offscreen" driver when there is no
// display, and probing Wayland without a compositor prints to stderr; so only the drivers whose
// display the environment names are tried, unless SDL_VIDEODRIVER chooses one.
std::string InitVideo() {
  if (EnvironmentSet("SDL_VIDEODRIVER")) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return {};
    return SDL_GetError();
  }
  std::vector<std::pair<const char*, std::string>> candidates;
  if (EnvironmentSet("DISPLAY")) candidates.emplace_back("x11", std::getenv("DISPLAY"));
  if (EnvironmentSet("WAYLAND_DISPLAY")) {
    candidates.emplace_back("wayland", std::getenv("WAYLAND_DISPLAY"));
  }
  if (std::filesystem::exists("/dev/dri")) candidates.emplace_back("KMSDRM", "/dev/dri");
  if (candidates.empty()) return "neither DISPLAY nor WAYLAND_DISPLAY is set";
  std::string errors;
  for (const auto& [driver, display] : candidates) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return {};
    if (!errors.empty()) errors += "; ";
    errors += display + ": " + SDL_GetError();
  }
  return errors;
}

bool AsksForTheOpenGlRenderer(const WindowOptions& options) {
  // SDL_RENDER_DRIVER names a renderer of SDL's: that is a choice of the renderer path.
  return options.renderer == WindowRenderer::kAuto && !EnvironmentSet("SDL_RENDER_DRIVER");
}

PictureChoice OpenWindowPicture(SDL_Window* window, const std::string& title,
                                WindowOptions& options, const std::string& gl_renderer) {
  // Without a renderer the frame goes to the window's surface, scaled by us and shown 1:1.
  bool use_surface = options.renderer == WindowRenderer::kSoftware;
  if (AsksForTheOpenGlRenderer(options)) use_surface = DrawnOnTheCpu(gl_renderer);
  PictureChoice choice;
  // A picture that fails to open is let go at once, freeing what it made in the window. Its
  // name is kept where it had one, for the statistics of a window that could not draw.
  auto open = [&choice](std::unique_ptr<WindowPicture> picture) {
    choice.error = picture->Open();
    if (std::string name = picture->name(); !name.empty()) choice.name = std::move(name);
    if (choice.error.empty()) choice.picture = std::move(picture);
  };
  if (use_surface) {
    if (options.vsync) {
      std::cerr << title
                << ": --vsync: the window's surface cannot wait for the display's refresh; frames"
                   " are presented at their deadlines\n";
      options.vsync = false;
    }
    open(std::make_unique<ScaledSurface>(window, options));
    if (choice.picture == nullptr && options.renderer == WindowRenderer::kAuto) {
      open(std::make_unique<TexturePicture>(window, options));
    }
  } else {
    open(std::make_unique<TexturePicture>(window, options));
  }
  if (choice.picture != nullptr && !gl_renderer.empty()) {
    choice.name += " (OpenGL: " + gl_renderer + ")";
  }
  return choice;
}

}  // namespace host
