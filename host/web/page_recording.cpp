#include "host/web/page_recording.h"

#include <emscripten.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "host/cli/key_file.h"

namespace host {

namespace {

// A run is an instance of its own: one recording at most, fed before its main.
std::optional<KeyFileParser> g_parser;
std::optional<KeyScriptParse> g_parsed;
std::size_t g_bytes = 0;
bool g_too_large = false;

}  // namespace

KeyScriptParse* PageRecording() {
  if (!g_parser) return nullptr;
  if (!g_parsed) {
    g_parsed = g_parser->Finish();
    if (g_too_large) {
      g_parsed->events = {};
      g_parsed->run_options.clear();
      g_parsed->error = "larger than " + std::to_string(kMaxKeyFileBytes >> 20) +
                        " MiB, the largest recording a run reads";
    }
  }
  return &*g_parsed;
}

}  // namespace host

extern "C" {

// `length` bytes of the recording at `bytes`, which the page frees once this returns; 0 for
// the last, empty piece of a recording with no bytes.
EMSCRIPTEN_KEEPALIVE void vga_recording_piece(const char* bytes, int length) {
  if (!host::g_parser) host::g_parser.emplace();
  if (length <= 0 || host::g_too_large) return;
  host::g_bytes += static_cast<std::size_t>(length);
  if (host::g_bytes > host::kMaxKeyFileBytes) {
    host::g_too_large = true;
    return;
  }
  host::g_parser->Feed(std::string_view(bytes, static_cast<std::size_t>(length)));
}

}  // extern "C"
