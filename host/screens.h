// The screens a live run can be shown on, each in a folder of its own; the host puts the one
// asked for behind a LivePlayer.
#pragma once

#include <memory>
#include <string>

#include "host/player/screen.h"
#include "host/run/host_options.h"

namespace host {

// A screen, or an error message saying why there is none (no display, say).
struct ScreenOpenResult {
  std::unique_ptr<Screen> screen;
  std::string error;
};

// The live window.
ScreenOpenResult OpenWindowScreen(const std::string& title, const HostOptions& options);
// The picture in the terminal on standard output (--terminal).
ScreenOpenResult OpenTerminalScreen(const std::string& title, const HostOptions& options);

}  // namespace host
