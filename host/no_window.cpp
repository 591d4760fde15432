// Builds without the window front-end: every run must be headless.
#include "host/screens.h"

namespace host {

ScreenOpenResult OpenWindowScreen(const std::string&, const HostOptions&) {
  return {nullptr, "this build has no window; run with --headless"};
}

}  // namespace host
