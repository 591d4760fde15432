// Two small programs that exercise the live window the way the real ones do, so the window can
// be tested before and apart from them.
#pragma once

#include "platform/machine.h"

namespace window_probes {

// Mode 13h with a palette of 256 distinct colours and a picture in which every pixel differs
// from its neighbours, so that a picture scaled one pixel off shows at the pixel centres. Each
// frame a bar moves one column right and the palette turns by one entry. Ends with exit code 0
// when the keyboard port reads 01h (Esc pressed) at the top of a frame.
void PictureProbe(platform::Machine& machine);

// Waits for keystrokes and writes one line per keystroke on the standard error device,
// "key SSCC" (scan code, character code, in hex); ends with exit code 0 after Esc.
void KeyProbe(platform::Machine& machine);

}  // namespace window_probes
