// --keys LIST: any text gives events in frame order within the limits, or one line.
#include <cstdlib>
#include <string_view>

#include "host/cli/key_script.h"
#include "tests/fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const host::KeyScriptParse parsed = host::ParseKeyScript(text);
  if (!parsed.error.empty()) {
    if (!parsed.events.empty() || parsed.error.find('\n') != std::string::npos) std::abort();
    return 0;
  }
  if (parsed.events.size() > host::kMaxKeyEvents) std::abort();
  for (std::size_t i = 1; i < parsed.events.size(); ++i) {
    if (parsed.events[i].frame() < parsed.events[i - 1].frame()) std::abort();
  }
  return 0;
}
