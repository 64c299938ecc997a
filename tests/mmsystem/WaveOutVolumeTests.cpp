// The volume of wave output 0.
#include "MmTestSupport.h"

#include <cstdlib>

namespace mmtest {
namespace {

TEST(WaveOutVolume, IsFullWhenTheProcessStarts)
{
    // This style runs the test program afresh for the child. A plain fork would inherit a volume
    // that this process had already changed.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A new process of its own: other tests of this one may have changed the volume.
    EXPECT_EXIT(
        {
            DWORD volume = 0;
            std::exit(waveOutGetVolume(0, &volume) == MMSYSERR_NOERROR && volume == 0xFFFFFFFF ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(WaveOutVolume, ReadsBackExactlyWhatWasWritten)
{
    // The uneven values catch swapped, mirrored or rounded channels: 0x12345678 must not come back
    // as 0x56781234.
    for (DWORD written : {0x00000000u, 0x0000FFFFu, 0xFFFF0000u, 0x12345678u, 0x80017FFEu, 0xFFFFFFFFu}) {
        ASSERT_EQ(waveOutSetVolume(0, written), MMSYSERR_NOERROR);
        DWORD read = 0;
        ASSERT_EQ(waveOutGetVolume(0, &read), MMSYSERR_NOERROR);
        EXPECT_EQ(read, written);
    }
}

TEST(WaveOutVolume, OnlyDeviceZeroExists)
{
    // Neither silence nor full level, so a refused call that altered the volume would show below.
    ASSERT_EQ(waveOutSetVolume(0, 0x11112222), MMSYSERR_NOERROR);
    const HWAVEOUT other = reinterpret_cast<HWAVEOUT>(1);
    DWORD volume = 0;
    EXPECT_EQ(waveOutGetVolume(other, &volume), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(waveOutSetVolume(other, 0), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(waveOutGetVolume(0, nullptr), MMSYSERR_INVALPARAM);
    ASSERT_EQ(waveOutGetVolume(0, &volume), MMSYSERR_NOERROR);
    EXPECT_EQ(volume, 0x11112222u) << "a refused call changes nothing";
    // The volume belongs to the whole process, so full level is put back for the tests that
    // follow.
    waveOutSetVolume(0, 0xFFFFFFFF);
}

} // namespace
} // namespace mmtest
