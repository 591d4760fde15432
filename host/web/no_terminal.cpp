// The browser build: the page is the only live front-end.
#include "host/front_end.h"

namespace host {

TerminalOpenResult OpenTerminalFrontEnd(const std::string&, const HostOptions&) {
  return {nullptr, "--terminal: the browser build has no terminal"};
}

}  // namespace host
