// The time of day the machine's clock starts from when --time gives none.
#pragma once

#include "platform/random.h"

namespace host {

// The local time of day now, to the hundredth of a second.
platform::TimeOfDay RealTimeOfDay();

}  // namespace host
