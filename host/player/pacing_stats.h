// What the live player measures about its pacing, for a screen to write out (the window's
// VGA_WINDOW_STATS): frames presented, how late each came after its deadline, and the host's
// own CPU time per frame, apart from the screen's present call.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "host/player/frame_pacer.h"

namespace host {

class PacingStats {
 public:
  // A paced frame: how late after its deadline the present began.
  void RecordLateness(Nanoseconds lateness);
  void RecordPresented() { ++presented_; }
  void RecordSkipped() { ++skipped_; }
  // A frame that showed what the window already shows, so was not presented again.
  void RecordUnchanged() { ++unchanged_; }
  // CPU time of the host's own work for one frame, and of the driver's present call.
  void RecordCpu(Nanoseconds host_cpu, Nanoseconds present_cpu, Nanoseconds present_wall);

  // How often the player re-anchored its deadlines after a stall.
  void SetReanchors(std::uint64_t reanchors) { reanchors_ = reanchors; }
  std::uint64_t reanchors() const { return reanchors_; }

  std::uint64_t paced_frames() const { return paced_; }
  std::uint64_t late_frames(Nanoseconds over) const;
  // The lateness that `fraction` of paced frames stay within, to 10 us.
  Nanoseconds LatenessPercentile(double fraction) const;

  // A few lines of "name: value" text.
  std::string Report(const std::string& renderer, Nanoseconds process_cpu) const;

 private:
  static constexpr Nanoseconds kBinWidth = 10'000;
  static constexpr std::size_t kBins = 10'000;  // up to 100 ms; the last bin holds the rest

  std::array<std::uint32_t, kBins> lateness_bins_{};
  Nanoseconds max_lateness_ = 0;
  std::uint64_t paced_ = 0;
  std::uint64_t presented_ = 0;
  std::uint64_t skipped_ = 0;
  std::uint64_t unchanged_ = 0;
  std::uint64_t reanchors_ = 0;
  std::uint64_t cpu_frames_ = 0;
  Nanoseconds host_cpu_ = 0;
  Nanoseconds max_host_cpu_ = 0;
  Nanoseconds present_cpu_ = 0;
  Nanoseconds present_wall_ = 0;
};

}  // namespace host
