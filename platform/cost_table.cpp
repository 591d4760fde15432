#include "platform/cost_table.h"

#include <cmath>

namespace platform {

CostTable CostTable::Default() {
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
