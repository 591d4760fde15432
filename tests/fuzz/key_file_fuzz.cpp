// A key file (--keys @FILE, a recording), however its bytes come: in one piece or cut
// anywhere, the parse is the same.
#include <cstdlib>
#include <string_view>

#include "host/cli/key_file.h"
#include "tests/fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const host::KeyScriptParse whole = host::ParseKeyFile(bytes);
  // The same bytes in pieces of a size the input picks, as a pipe or a slow writer hands them.
  const std::size_t piece = size == 0 ? 1 : std::size_t{data[0] % 7u} + 1;
  host::KeyFileParser parser;
  for (std::size_t at = 0; at < size; at += piece) {
    if (!parser.Feed(bytes.substr(at, piece))) break;
  }
  const host::KeyScriptParse pieces = parser.Finish();
  if (whole.error != pieces.error || whole.events.size() != pieces.events.size() ||
      whole.run_options.size() != pieces.run_options.size()) {
    std::abort();
  }
  for (std::size_t i = 0; i < whole.events.size(); ++i) {
    if (whole.events[i] < pieces.events[i] || pieces.events[i] < whole.events[i]) std::abort();
  }
  return 0;
}
