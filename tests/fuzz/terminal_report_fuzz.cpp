// A terminal's answers to the start's questions, and whatever else it sends meanwhile: read
// into a report, and a picture mode chosen from it.
#include <cstdlib>
#include <string_view>

#include "host/terminal/terminal_report.h"
#include "tests/fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const host::TerminalReport report = host::ReadTerminalReport(bytes);
  if (report.cell_width < 0 || report.cell_height < 0 || report.sixel_max_width < 0 ||
      report.sixel_max_height < 0 || report.other.size() > size) {
    std::abort();
  }
  for (const host::TerminalRequest request :
       {host::TerminalRequest::kAuto, host::TerminalRequest::kSixel}) {
    const host::TerminalChoice choice =
        host::ChooseTerminalPicture(request, report, "xterm-256color", "", false);
    if (choice.note.find('\n') != std::string::npos) std::abort();
  }
  return 0;
}
