#include "platform/cost_table.h"

#include <cmath>

namespace platform {

CostTable CostTable::Default() {
  // What rests on these values, measured with bannershow's script:
  // - video_read + video_block_write (1.1 us a byte moved within the screen): the banner takes
  //   12.5 frames to scroll in and 47 to rise (42 and 158 steps of 90-byte row moves).
  // - video_read + video_write (2 us a pixel resampled): one in-place stretch of rows 0-191 is
  //   123 ms, so the 37-pass squeeze lasts 318 frames, 4.5 s.
  // - video_write (9 us a 3 x 3 block): a 63.6 us retrace holds only a few glyph rows, so typing
  //   shows about 3.6 glyph rows a frame, blank ones included. With four reads a pixel,
  //   the burns treat about a dozen pixels a retrace between hot ones: 215 frames for the lower
  //   band, 96 for the middle one.
  // - port_read: 55 status reads (55 us) end inside one retrace, so a colour-morph step is one
  //   frame (62 in all); from about 1.16 us the runs spill into the next retrace (73 frames at
  //   1.2 us).
  // - video_block_write: a 64,000-byte copy takes 6.4 ms, well inside a 14.27 ms frame.
  return CostTable{
      .video_read = MicrosecondsToTicks(1.0),
      .video_write = MicrosecondsToTicks(1.0),
      .video_block_write = MicrosecondsToTicks(0.1),
      .port_read = MicrosecondsToTicks(1.0),
      .dac_access = MicrosecondsToTicks(4.0),
  };
}

CostTable CostTable::ScaledBy(double speed) const {
  auto scale = [speed](Tick cost) {
    return static_cast<Tick>(std::llround(static_cast<double>(cost) / speed));
  };
  return CostTable{
      .video_read = scale(video_read),
      .video_write = scale(video_write),
      .video_block_write = scale(video_block_write),
      .port_read = scale(port_read),
      .dac_access = scale(dac_access),
  };
}

}  // namespace platform
