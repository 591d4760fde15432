// A recording opened in the page, handed to the run before its main in pieces of any size and
// read as they come by the desktop's reader (KeyFileParser): a recording of 64 MiB never stands
// in one string, nor as one argument on the run's stack.
#pragma once

#include "host/cli/key_script.h"

namespace host {

// What the pieces held, once all are in: the events and the "# run:" options, or the line
// that refuses them. Null when the page handed no recording over.
KeyScriptParse* PageRecording();

}  // namespace host
