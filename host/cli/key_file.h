// A key script kept in a file, as --keys @FILE reads it: the events of --keys separated by
// commas or line breaks, blanks around them ignored, and `#` starting a comment to the end of
// its line. A recording's "# run:" line names the options of the run it recorded.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "host/cli/key_script.h"

namespace host {

// A key file is read whole, in one pass, line by line as its bytes come; anything larger than
// this is not one.
inline constexpr std::size_t kMaxKeyFileBytes = std::size_t{64} << 20;

// Takes a file's bytes in pieces of any size, keeping no more than the line they end in.
class KeyFileParser {
 public:
  // False once a line has been refused: what follows need not be read.
  bool Feed(std::string_view bytes);
  // After the last piece. An error names the line.
  KeyScriptParse Finish();

 private:
  void Line(std::string_view line);

  std::string partial_;  // the start of a line the last piece did not end
  std::size_t line_number_ = 0;
  KeyScriptParse result_;
};

KeyScriptParse ParseKeyFile(std::string_view contents);

struct KeyFileRead {
  KeyScriptParse parse;
  std::string error;    // why the file could not be read
  int stop_signal = 0;  // a stop signal came while the read waited (a FIFO, a slow writer)
};

// Reads and parses the file at `path`. A stop signal ends a wait for its bytes.
KeyFileRead ReadKeyFile(const std::string& path);

}  // namespace host
