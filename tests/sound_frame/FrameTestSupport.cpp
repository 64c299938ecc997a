/*
 * Gives each panel test a working directory, sound files, device state and a panel of its own, and
 * undoes most of that when the objects die. The fixture's constructor runs after its scratch
 * directory exists, points the user folders into it, resets the volume and only then creates the
 * panel. Tests then write tones, drive the panel and look at the device through the MCI and
 * waveOut calls here, independently of what the panel shows.
 */
#include "FrameTestSupport.h"

#include <sndfile.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include <vcl/Forms.h>

namespace frame_test {

TScratchDirectory::TScratchDirectory() : FPrevious(std::filesystem::current_path())
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tonwerk-frame-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the string afterwards holds the name of the directory
    // really created.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a scratch directory from " + pattern);
    // The canonical form, as the current directory reads it back.
    FPath = std::filesystem::canonical(pattern);
    std::filesystem::current_path(FPath);
}

TScratchDirectory::~TScratchDirectory()
{
    // The error_code overloads keep the destructor from throwing; the process leaves the directory
    // before it is deleted.
    std::error_code error;
    std::filesystem::current_path(FPrevious, error);
    std::filesystem::remove_all(FPath, error);
}

std::vector<AnsiString> TScratchDirectory::FileNames() const
{
    std::vector<AnsiString> names;
    for (const auto& entry : std::filesystem::directory_iterator(FPath))
        if (entry.is_regular_file())
            names.push_back(entry.path().filename().string());
    // A directory iterator gives no particular order, so sorting makes lists comparable.
    std::sort(names.begin(), names.end());
    return names;
}

void WriteTone(const std::filesystem::path& path, double seconds, int rate, int channels)
{
    // The cast drops a partial frame: 0.5 s at 22050 gives 11025 frames, 0.0001 s gives 2.
    WriteToneFrames(path, static_cast<std::size_t>(seconds * rate), rate, channels);
}

void WriteToneFrames(const std::filesystem::path& path, std::size_t frames, int rate, int channels)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        throw std::runtime_error("cannot write " + path.string() + ": " + sf_strerror(nullptr));
    std::vector<short> samples(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i) {
        const double value = 0.5 * std::sin(2 * std::numbers::pi * 440.0 * static_cast<double>(i) / rate);
        // Every channel of a frame gets the same sample: with two channels, frame 3 fills elements
        // 6 and 7. The peak is half of full scale, about 16383.
        std::fill_n(samples.begin() + static_cast<std::ptrdiff_t>(i * static_cast<std::size_t>(channels)), channels,
                    static_cast<short>(value * 32767));
    }
    sf_writef_short(file, samples.data(), static_cast<sf_count_t>(frames));
    sf_close(file);
}

TWaveInfo ReadWaveInfo(const std::filesystem::path& path)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        ADD_FAILURE() << "cannot read " << path << ": " << sf_strerror(nullptr);
        // The failure is recorded without ending the test, so the caller goes on with all fields
        // zero.
        return {};
    }
    sf_close(file);
    return {info.channels, info.samplerate, info.format, static_cast<long long>(info.frames)};
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    return Application->ProcessMessagesUntil(condition, timeout);
}

void PrintTo(const TChannels& channels, std::ostream* os)
{
    *os << "{left " << channels.Left << ", right " << channels.Right << "}";
}

TEnvironmentVariable::TEnvironmentVariable(const char* name, const char* value) : FName(name)
{
    // Copied into a string because setenv may invalidate the pointer getenv returned. An unset
    // variable leaves the optional empty, which differs from one set to an empty text.
    if (const char* previous = getenv(name))
        FPrevious = previous;
    setenv(name, value, 1);
}

TEnvironmentVariable::~TEnvironmentVariable()
{
    if (FPrevious)
        setenv(FName, FPrevious->c_str(), 1);
    else
        unsetenv(FName);
}

AnsiString ErrorText(MCIERROR code)
{
    char text[1024] = {};
    mciGetErrorStringA(code, text, sizeof text);
    return text;
}

MCIDEVICEID OpenDevice()
{
    MCI_WAVE_STATISTICS statistics{};
    // Probes identifiers upwards and takes the first that answers the statistics query; with no
    // device open the loop ends before its first probe.
    for (MCIDEVICEID id = 1; id < 100000 && mciGetOpenDeviceCount() > 0; ++id)
        if (mciGetWaveStatistics(id, &statistics) == 0)
            return id;
    return 0;
}

DWORD_PTR OpenDeviceMode()
{
    const MCIDEVICEID device = OpenDevice();
    MCI_STATUS_PARMS status{};
    status.dwItem = MCI_STATUS_MODE;
    if (device == 0)
        return 0;
    if (mciSendCommandA(device, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&status)) != 0)
        return 0;
    return status.dwReturn;
}

TChannels ReadDeviceVolume()
{
    DWORD volume = 0;
    EXPECT_EQ(waveOutGetVolume(0, &volume), MMSYSERR_NOERROR);
    // The low word is left, the high word right: 0x8000FFFF reads as left 0xFFFF, right 0x8000.
    return {volume & 0xFFFF, volume >> 16};
}

void WriteDeviceVolume(TChannels channels)
{
    // Each level must fit 16 bits, as a larger left value would spill into the right one.
    EXPECT_EQ(waveOutSetVolume(0, channels.Right << 16 | channels.Left), MMSYSERR_NOERROR);
}

TFrameTest::TFrameTest()
{
    // The takes of the test's recordings, and those found again, go to folders of its own.
    setenv("XDG_STATE_HOME", (scratch.Path() / "user" / "state").c_str(), 1);
    setenv("XDG_DATA_HOME", (scratch.Path() / "user" / "data").c_str(), 1);
    // The device volume outlives panels: every test starts from full level.
    WriteDeviceVolume({0xFFFF, 0xFFFF});
    frame = std::make_unique<TTonwerkFrameKomp>(nullptr);
}

void TFrameTest::TearDown()
{
    // The panel goes first, so the count shows any device its destruction left open.
    frame.reset();
    EXPECT_EQ(mciGetOpenDeviceCount(), 0u);
}

void TFrameTest::PostNotice(WPARAM code)
{
    // The notice travels through the message queue and is dispatched before returning, so callers
    // can check its effect at once.
    ASSERT_TRUE(PostMessage(frame->GetHandle(), MM_MCINOTIFY, code, 0));
    DispatchPostedMessages();
}

AnsiString TFrameTest::Tone(const AnsiString& name, double seconds)
{
    const AnsiString path = scratch / name;
    WriteTone(path, seconds);
    return path;
}

}  // namespace frame_test
