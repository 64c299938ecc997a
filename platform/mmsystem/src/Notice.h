// Posting the completion notices of MCI commands.
#pragma once

#include <vcl/Messages.h>

#include <mmsystem/MMSystem.h>

namespace mmsystem {

// Posts MM_MCINOTIFY with the code and the device to the window; nothing once notices are off.
void PostNotice(HWND window, WPARAM code, MCIDEVICEID device);

// Turns notices off for good: the program is ending and the windows may be gone.
void StopNotices();

} // namespace mmsystem
