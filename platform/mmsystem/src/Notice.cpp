/*
 * Passes notices on to PostMessage, dropping those with a null window and, once one shared atomic
 * flag is set, the rest.
 */
#include "Notice.h"

#include <atomic>

namespace mmsystem {

namespace {

constinit std::atomic<bool> NoticesStopped{false};

} // namespace

void PostNotice(HWND window, WPARAM code, MCIDEVICEID device)
{
    if (window != nullptr && !NoticesStopped.load())
        PostMessage(window, MM_MCINOTIFY, code, static_cast<LPARAM>(device));
}

void StopNotices()
{
    NoticesStopped = true;
}

} // namespace mmsystem
