// The bytes a terminal sends for keys, in pieces at times the input picks: every key decoded
// is one of the PC keyboard's.
#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "host/terminal/key_decoder.h"
#include "tests/fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  host::KeyDecoder decoder;
  std::vector<host::TerminalKeyEvent> keys;
  host::Nanoseconds now = 0;
  // Each piece: a byte that says its length and the time since the last, then the bytes.
  for (std::size_t at = 0; at < size;) {
    const std::uint8_t lead = data[at++];
    const std::size_t length = std::min<std::size_t>(lead % 16u + 1, size - at);
    now += host::Nanoseconds{lead / 16} * 10'000'000;
    decoder.Expire(now, keys);
    decoder.Feed(std::string_view(reinterpret_cast<const char*>(data + at), length), now, keys);
    at += length;
  }
  decoder.Expire(now + host::KeyDecoder::kEscapeTimeout, keys);
  for (const host::TerminalKeyEvent& key : keys) {
    if (!host::FindPcKey(key.key)) std::abort();
  }
  return 0;
}
