// The command line of the desktop, NUL-separated words judged with --check-options: options to
// run with, or exit code 0 or 2 and one line. Words that name a file to read (@FILE) are left
// out: a fuzzer must not wait on /dev/stdin or read the disk at random.
#include <cstdlib>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "host/cli/options.h"
#include "tests/fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> words = {"cheerfire", "--check-options"};
  words.emplace_back();
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      words.emplace_back();
    } else {
      words.back() += static_cast<char>(data[i]);
    }
  }
  for (const std::string& word : words) {
    if (word.find('@') != std::string::npos) return 0;
  }
  std::vector<const char*> argv;
  for (const std::string& word : words) argv.push_back(word.c_str());
  argv.push_back(nullptr);
  std::ostringstream out, err;
  const auto parsed = host::ParseCommandLine("cheerfire", "A fire.", static_cast<int>(words.size()),
                                             argv.data(), out, err);
  if (const int* code = std::get_if<int>(&parsed)) {
    const std::string said = err.str();
    if (*code == 2 && (said.empty() || said.find('\n') != said.size() - 1)) std::abort();
    if (*code != 0 && *code != 2) std::abort();
  }
  return 0;
}
