// The browser build: the page is the only live front-end.
#include "host/screens.h"

namespace host {

ScreenOpenResult OpenTerminalScreen(const std::string&, const HostOptions&) {
  return {nullptr, "--terminal: the browser build has no terminal"};
}

}  // namespace host
