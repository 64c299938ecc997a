// A command whose worker thread cannot be started fails and leaves the device as it was; a
// worker whose wait the kernel refuses does not spin.
//
// This test program's own pthread_create and poll come before the C library's: the first refuses
// the threads that std::thread starts while a test asks for it, and lets every other thread
// (SDL's own, the sound server client's) start; the second fails the waits of the library's
// workers on their wake signal (one eventfd) while a test asks for it.
#include "MmTestSupport.h"

#include <dlfcn.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

namespace {

std::atomic<bool> RefuseWorkers{false};
std::atomic<bool> FailWorkerWaits{false};
std::atomic<unsigned> FailedWaits{0};

bool IsEventDescriptor(int descriptor)
{
    char target[64] = "";
    const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
    const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
    return length > 0 && std::strstr(target, "eventfd") != nullptr;
}

// std::thread starts every thread through a routine of the C++ library's own.
bool IsStdThreadStart(void* (*start)(void*))
{
    Dl_info info{};
    return dladdr(reinterpret_cast<void*>(start), &info) != 0 && info.dli_fname != nullptr &&
           std::strstr(info.dli_fname, "libstdc++") != nullptr;
}

} // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*), void* argument)
{
    using TCreate = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto create = reinterpret_cast<TCreate>(dlsym(RTLD_NEXT, "pthread_create"));
    if (RefuseWorkers.load() && IsStdThreadStart(start))
        return EAGAIN;
    return create(thread, attributes, start, argument);
}

extern "C" int poll(pollfd* descriptors, nfds_t count, int timeout)
{
    using TPoll = int (*)(pollfd*, nfds_t, int);
    static const auto next = reinterpret_cast<TPoll>(dlsym(RTLD_NEXT, "poll"));
    if (FailWorkerWaits.load() && count == 1 && IsEventDescriptor(descriptors[0].fd)) {
        ++FailedWaits;
        errno = ENOMEM;
        return -1;
    }
    return next(descriptors, count, timeout);
}

namespace mmtest {
namespace {

class ThreadFailure : public TMmTest {
protected:
    void TearDown() override
    {
        RefuseWorkers = false;
        FailWorkerWaits = false;
        TMmTest::TearDown();
    }

    static DWORD Mode(MCIDEVICEID device)
    {
        MCI_STATUS_PARMS parms{};
        parms.dwItem = MCI_STATUS_MODE;
        EXPECT_EQ(mciSendCommandA(device, MCI_STATUS, MCI_STATUS_ITEM, reinterpret_cast<DWORD_PTR>(&parms)), 0u);
        return static_cast<DWORD>(parms.dwReturn);
    }
};

TEST_F(ThreadFailure, PlayFailsAndTheDeviceStaysStopped)
{
    WriteWaveFile("sound.wav", {1, 8000, 16}, NoiseSamples(800, 1, 16, 1));
    const MCIDEVICEID device = OpenFile("sound.wav");
    const HWND window = Log.NewWindow();
    RefuseWorkers = true;
    EXPECT_EQ(Play(device, window), MCIERR_OUT_OF_RESOURCES);
    RefuseWorkers = false;
    EXPECT_EQ(Mode(device), MCI_MODE_STOP);
    Log.Settle();
    EXPECT_TRUE(Log.Notices().empty()) << "no notice is armed by a command that failed";

    ASSERT_EQ(Play(device, window), 0u) << "the next play works";
    ASSERT_TRUE(Log.WaitForCount(1));
    EXPECT_EQ(Log.Notices()[0].Code, MCI_NOTIFY_SUCCESSFUL);
    ASSERT_EQ(Generic(device, MCI_CLOSE), 0u);
}

// A seek whose worker cannot start leaves the playback as it was: it goes on, and its notice comes
// at its end.
TEST_F(ThreadFailure, SeekFailsAndThePlaybackGoesOn)
{
    WriteWaveFile("sound.wav", {1, 8000, 16}, NoiseSamples(8000, 1, 16, 1));
    const MCIDEVICEID device = OpenFile("sound.wav");
    const HWND window = Log.NewWindow();
    ASSERT_EQ(Play(device, window), 0u);
    ASSERT_TRUE(WaitUntil([&] { return DeviceStatus(device, MCI_STATUS_POSITION) > 0; }));
    RefuseWorkers = true;
    MCI_SEEK_PARMS seek{0, 100};
    EXPECT_EQ(mciSendCommandA(device, MCI_SEEK, MCI_TO | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&seek)), MCIERR_OUT_OF_RESOURCES);
    RefuseWorkers = false;
    EXPECT_EQ(Mode(device), MCI_MODE_PLAY);
    const DWORD_PTR position = DeviceStatus(device, MCI_STATUS_POSITION);
    EXPECT_TRUE(WaitUntil([&] { return DeviceStatus(device, MCI_STATUS_POSITION) > position; })) << "it plays on";
    ASSERT_TRUE(Log.WaitForCount(1));
    EXPECT_EQ(Log.Notices()[0], (TNotice{window, MCI_NOTIFY_SUCCESSFUL, static_cast<LPARAM>(device)}));
    EXPECT_EQ(DeviceStatus(device, MCI_STATUS_POSITION), 1000u);
    ASSERT_EQ(Generic(device, MCI_CLOSE), 0u);
}

// The kernel that cannot wait (out of memory) makes a worker wait a little by other means, not
// spin; once it can again, the playback goes on to its end.
TEST_F(ThreadFailure, AWorkerWhoseWaitFailsDoesNotSpin)
{
    WriteWaveFile("sound.wav", {1, 8000, 16}, NoiseSamples(8000, 1, 16, 1));
    const MCIDEVICEID device = OpenFile("sound.wav");
    const HWND window = Log.NewWindow();
    ASSERT_EQ(Play(device, window), 0u);
    FailWorkerWaits = true;
    std::this_thread::sleep_for(300ms);
    FailWorkerWaits = false;
    // A spinning worker fails hundreds of thousands of waits in that time.
    EXPECT_LE(FailedWaits.load(), 300u / 5) << "waits in 300 ms";
    ASSERT_TRUE(Log.WaitForCount(1));
    EXPECT_EQ(Log.Notices()[0], (TNotice{window, MCI_NOTIFY_SUCCESSFUL, static_cast<LPARAM>(device)}));
    ASSERT_EQ(Generic(device, MCI_CLOSE), 0u);
}

TEST_F(ThreadFailure, RecordFailsAndTheRecordingStaysEmpty)
{
    const MCIDEVICEID device = OpenRecording();
    RefuseWorkers = true;
    EXPECT_EQ(Record(device), MCIERR_OUT_OF_RESOURCES);
    RefuseWorkers = false;
    EXPECT_EQ(Mode(device), MCI_MODE_STOP);
    EXPECT_EQ(Statistics(device).FramesRecorded, 0u);
    ASSERT_EQ(Record(device), 0u) << "the next record works";
    EXPECT_EQ(Mode(device), MCI_MODE_RECORD);
    ASSERT_EQ(Generic(device, MCI_CLOSE), 0u);
}

} // namespace
} // namespace mmtest
