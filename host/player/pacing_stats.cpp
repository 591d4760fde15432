/*
 * Collects lateness in a histogram of fixed bins, beside running totals of CPU and present time,
 * and turns them into a text report. Percentiles and late-frame counts are read from the bins, so
 * memory stays constant however long the run, at the cost of bin-wide precision. The maximum is
 * kept apart and stays exact.
 */
#include "host/player/pacing_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace host {

void PacingStats::RecordLateness(Nanoseconds lateness) {
  // A frame ahead of its deadline counts as on time; a negative value would also make a wrong bin
  // index.
  lateness = std::max<Nanoseconds>(lateness, 0);
  // 25,000 ns falls in bin 2; 100 ms or more is held to bin 9999.
  const auto bin = std::min(static_cast<std::size_t>(lateness / kBinWidth), kBins - 1);
  ++lateness_bins_[bin];
  max_lateness_ = std::max(max_lateness_, lateness);
  ++paced_;
}

void PacingStats::RecordCpu(Nanoseconds host_cpu, Nanoseconds present_cpu,
                            Nanoseconds present_wall) {
  // Counted apart from paced_, because a frame can have its lateness recorded and then end before
  // its CPU time is.
  ++cpu_frames_;
  host_cpu_ += host_cpu;
  max_host_cpu_ = std::max(max_host_cpu_, host_cpu);
  present_cpu_ += present_cpu;
  present_wall_ += present_wall;
}

std::uint64_t PacingStats::late_frames(Nanoseconds over) const {
  std::uint64_t count = 0;
  // Counts whole bins, starting with the one that holds the limit: 1,000,000 ns starts at bin 100,
  // so a frame exactly 1 ms late is included.
  for (std::size_t bin = static_cast<std::size_t>(over / kBinWidth); bin < kBins; ++bin) {
    count += lateness_bins_[bin];
  }
  return count;
}

Nanoseconds PacingStats::LatenessPercentile(double fraction) const {
  if (paced_ == 0) return 0;
  // Rounded up to a whole frame: half of 3 paced frames asks for 2.
  const auto wanted = static_cast<std::uint64_t>(std::ceil(fraction * static_cast<double>(paced_)));
  std::uint64_t seen = 0;
  for (std::size_t bin = 0; bin < kBins; ++bin) {
    seen += lateness_bins_[bin];
    // Gives the bin's upper edge, so frames that were all on time report 10,000 ns, not 0.
    if (seen >= wanted) return static_cast<Nanoseconds>(bin + 1) * kBinWidth;
  }
  return max_lateness_;
}

std::string PacingStats::Report(const std::string& renderer, Nanoseconds process_cpu) const {
  auto ms = [](Nanoseconds ns) { return static_cast<double>(ns) / 1e6; };
  auto per_frame = [&](Nanoseconds total) {
    // A run without CPU records reports 0 instead of dividing by zero.
    return cpu_frames_ == 0 ? 0.0 : ms(total) / static_cast<double>(cpu_frames_);
  };
  char text[1024];
  std::snprintf(
      text, sizeof text,
      "renderer: %s\n"
      "frames_presented: %llu\n"
      "frames_not_shown: %llu\n"
      "frames_unchanged: %llu\n"
      "paced_frames: %llu\n"
      "late_over_1ms: %llu\n"
      "late_over_one_frame: %llu\n"
      "lateness_p50_ms: %.2f\n"
      "lateness_p99_ms: %.2f\n"
      "lateness_max_ms: %.3f\n"
      "reanchors: %llu\n"
      "host_cpu_per_frame_ms: %.4f\n"
      "host_cpu_max_frame_ms: %.4f\n"
      "present_call_cpu_per_frame_ms: %.4f\n"
      "present_call_wall_per_frame_ms: %.4f\n"
      "process_cpu_per_frame_ms: %.4f\n",
      renderer.c_str(), static_cast<unsigned long long>(presented_),
      static_cast<unsigned long long>(skipped_), static_cast<unsigned long long>(unchanged_),
      static_cast<unsigned long long>(paced_),
      static_cast<unsigned long long>(late_frames(1'000'000)),
      static_cast<unsigned long long>(late_frames(kFrameNanoseconds)), ms(LatenessPercentile(0.5)),
      ms(LatenessPercentile(0.99)), ms(max_lateness_), static_cast<unsigned long long>(reanchors_),
      per_frame(host_cpu_), ms(max_host_cpu_), per_frame(present_cpu_), per_frame(present_wall_),
      cpu_frames_ == 0 ? 0.0 : ms(process_cpu) / static_cast<double>(cpu_frames_));
  return text;
}

}  // namespace host
