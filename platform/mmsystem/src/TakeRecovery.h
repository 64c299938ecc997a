// The search for takes that processes left behind (mmsystem/Recovery.h).
#pragma once

namespace mmsystem {

// Runs the search unless it has run in this process; returns once it is done, also where another
// thread runs it.
void FindLeftTakesOnce();

} // namespace mmsystem
