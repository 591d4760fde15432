// What each platform operation costs in virtual time. This is the one place where the pace of
// the machine is set: programs that make no retrace wait (bannershow's scenes, burns and
// stretch) run exactly as fast as these costs let them, as they did on the PC they were made
// for. A program's own arithmetic on its own buffers costs nothing.
#pragma once

#include "platform/clock.h"

namespace platform {

struct CostTable {
  // One byte of VideoMemory read by any means: reads stall on the adapter's bus.
  Tick video_read;
  // One byte of VideoMemory written by program code (a pixel store).
  Tick video_write;
  // One byte of VideoMemory written by a block transfer (MoveBytes, a whole-picture copy).
  Tick video_block_write;
  // One read of an I/O port: the retrace status (3DAh) or the keyboard data port (60h).
  Tick port_read;
  // One SetDacEntry or GetDacEntry: an index write and three data transfers.
  Tick dac_access;

  // The table of the PC these programs were made for.
  static CostTable Default();
  // The whole table for a machine `speed` times as fast (2.0 halves every cost).
  CostTable ScaledBy(double speed) const;
};

}  // namespace platform
