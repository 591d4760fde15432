// Runs a fuzz target over files and directories of inputs, as a test: every seed and every
// input that once crashed it must pass through it now. A fault shows as the sanitizers or the
// target's own checks show it: the process ends abnormally.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_target.h"

namespace {

int Replay(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  int inputs = 0;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path given = argv[i];
    // A target that never crashed has no directory of crashes.
    if (!std::filesystem::exists(given)) continue;
    if (!std::filesystem::is_directory(given)) {
      inputs += Replay(given);
      continue;
    }
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(given)) {
      if (entry.is_regular_file() && entry.path().filename() != "README") {
        files.push_back(entry.path());
      }
    }
    for (const auto& file : files) inputs += Replay(file);
  }
  std::printf("%d inputs replayed\n", inputs);
  // A target with no input at all is a corpus that went missing.
  return inputs > 0 ? 0 : 1;
}
