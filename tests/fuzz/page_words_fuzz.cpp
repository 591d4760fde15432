// The page's words, from a URL or a recording opened in the page: NUL-separated words become
// options or one line that refuses them.
#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

#include "host/cli/page_words.h"
#include "tests/fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> words = {"cheerfire"};
  words.emplace_back();
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      words.emplace_back();
    } else {
      words.back() += static_cast<char>(data[i]);
    }
  }
  std::vector<const char*> argv;
  for (const std::string& word : words) argv.push_back(word.c_str());
  argv.push_back(nullptr);
  const auto read = host::ReadPageWords(static_cast<int>(words.size()), argv.data());
  if (const std::string* refusal = std::get_if<std::string>(&read)) {
    if (refusal->empty() || refusal->find('\n') != std::string::npos) std::abort();
  }
  return 0;
}
