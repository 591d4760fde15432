// Builds without the window front-end: every run must be headless.
#include "host/front_end.h"

namespace host {

WindowOpenResult OpenWindowFrontEnd(const std::string&, const HostOptions&) {
  return {nullptr, "this build has no window; run with --headless"};
}

}  // namespace host
