// --keys @FILE on a file of the largest size taken, 64 MiB, three ways: a recording's lines in
// their order, the shortest lines there are (8,388,608 events, the most a file gives), and
// presses in no order, which are sorted. Each reads the file from the page cache, parses it and
// sorts what it gives, as a run does; BM_ReadBytes reads the same file and looks at each byte
// once, the floor of any pass over it: `tools/bench_ratio.sh <this benchmark> BM_ReadBytes/0`
// prints the ratios.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "host/cli/key_file.h"

namespace {

namespace fs = std::filesystem;

enum Kind { kRecording, kShortestLines, kUnordered };

// One line after another until the next would pass 64 MiB.
template <typename Line>
std::string Fill(Line line) {
  std::string text;
  text.reserve(host::kMaxKeyFileBytes);
  for (std::uint64_t i = 0;; ++i) {
    const std::string next = line(i);
    if (text.size() + next.size() > host::kMaxKeyFileBytes) return text;
    text += next;
  }
}

std::string Contents(Kind kind) {
  constexpr std::array<const char*, 6> kKeys = {"a", "space", "lshift", "up", "kpenter", "f12"};
  switch (kind) {
    case kRecording:
      // What a live run writes: a press, its repeats and its release, at rising frames.
      return Fill([&](std::uint64_t i) {
        const std::string key = kKeys[i / 4 % kKeys.size()];
        const std::uint64_t frame = 1000 + i * 5;
        return key + (i % 4 == 3 ? ":up@" : ":down@") + std::to_string(frame) + "f\n";
      });
    case kShortestLines:
      return Fill([](std::uint64_t) { return std::string("a:up@0f\n"); });
    case kUnordered: {
      std::mt19937_64 random(42);
      return Fill([&](std::uint64_t) {
        char line[32];
        std::snprintf(line, sizeof line, "a:down@%07lluf\n",
                      static_cast<unsigned long long>(random() % 10'000'000));
        return std::string(line);
      });
    }
  }
  return {};
}

std::array<fs::path, 3> g_paths;

// The files go when the benchmarks end.
struct RemoveFiles {
  ~RemoveFiles() {
    for (const fs::path& path : g_paths) {
      if (!path.empty()) fs::remove(path);
    }
  }
} g_remove_files;

// The file of each kind, written when first asked for.
const fs::path& File(Kind kind) {
  fs::path& path = g_paths[kind];
  if (path.empty()) {
    path = fs::temp_directory_path() /
           ("keys_bench_" + std::to_string(getpid()) + "_" + std::to_string(kind) + ".txt");
    std::ofstream(path, std::ios::binary) << Contents(kind);
  }
  return path;
}

void BM_ReadBytes(benchmark::State& state) {
  const fs::path& path = File(static_cast<Kind>(state.range(0)));
  std::vector<char> buffer(std::size_t{1} << 16);
  std::size_t bytes = 0;
  for (auto _ : state) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::size_t lines = 0;
    ssize_t got = 0;
    while ((got = read(fd, buffer.data(), buffer.size())) > 0) {
      lines += static_cast<std::size_t>(std::count(buffer.data(), buffer.data() + got, '\n'));
      bytes += static_cast<std::size_t>(got);
    }
    close(fd);
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_ReadBytes)->Arg(kRecording)->Unit(benchmark::kMillisecond);

void BM_ReadKeyFile(benchmark::State& state) {
  const fs::path& path = File(static_cast<Kind>(state.range(0)));
  std::size_t events = 0;
  for (auto _ : state) {
    const host::KeyFileRead read = host::ReadKeyFile(path.string());
    if (!read.error.empty() || !read.parse.error.empty()) {
      state.SkipWithError((read.error + read.parse.error).c_str());
      break;
    }
    events = read.parse.events.size();
  }
  // A label, not a counter: every benchmark of a CSV report has to have the same counters.
  state.SetLabel(std::to_string(events) + " events");
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(events));
}
BENCHMARK(BM_ReadKeyFile)
    ->ArgName("kind")
    ->Arg(kRecording)
    ->Arg(kShortestLines)
    ->Arg(kUnordered)
    ->Unit(benchmark::kMillisecond);

}  // namespace
