/*
 * Gives each test an emptied working directory, its own state and data folders and a sound
 * directory holding only Test1.wav, and provides the tone writer, format reader and queued action
 * the tests use. SetUp remembers the old current directory before changing it, and TearDown
 * destroys the application's forms before going back. A queued action made before WinMain waits in
 * the message queue until WinMain's loop dispatches it.
 */
#include "TestFormFixture.h"

#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <ostream>
#include <vector>

#include <TonwerkDlgTest.h>
#include <vcl/Forms.h>

namespace fs = std::filesystem;

void PrintTo(const TWaveFileFormat& format, std::ostream* os)
{
    *os << format.Channels << " channels, " << format.SampleRate << " Hz, subformat 0x" << std::hex
        << format.Subformat << std::dec;
}

void WriteTone(const fs::path& file, double seconds)
{
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* sound = sf_open(file.c_str(), SFM_WRITE, &info);
    ASSERT_NE(sound, nullptr) << sf_strerror(nullptr);
    // The fraction is cut off: 0.5 seconds give 22050 frames, so 44100 samples for the two
    // channels.
    const auto frames = static_cast<sf_count_t>(seconds * info.samplerate);
    std::vector<short> samples(static_cast<std::size_t>(frames) * 2);
    for (sf_count_t i = 0; i < frames; ++i) {
        const double phase = 2 * std::numbers::pi * 440.0 * static_cast<double>(i) / info.samplerate;
        samples[2 * i] = samples[2 * i + 1] = static_cast<short>(8000 * std::sin(phase));
    }
    EXPECT_EQ(sf_writef_short(sound, samples.data(), frames), frames);
    sf_close(sound);
}

TWaveFileFormat ReadWaveFileFormat(const fs::path& file)
{
    // libsndfile wants the format field zero when it opens a file for reading.
    SF_INFO info{};
    SNDFILE* sound = sf_open(file.c_str(), SFM_READ, &info);
    if (sound == nullptr) {
        // ASSERT macros need a void function, so a failed open is recorded here and a zeroed
        // format returned.
        ADD_FAILURE() << file << ": " << sf_strerror(nullptr);
        return {};
    }
    sf_close(sound);
    EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_WAV) << file;
    return {info.channels, info.samplerate, info.format & SF_FORMAT_SUBMASK};
}

fs::path TestSoundDir() { return TONWERK_TEST_SOUND_DIR; }

TQueuedAction::TQueuedAction(std::function<void()> action)
    : FAction(std::move(action)), FHandle(AllocateHWnd(TWndMethod(this, &TQueuedAction::WndProc)))
{
    PostMessage(FHandle, WM_USER, 0, 0);
}

TQueuedAction::~TQueuedAction() { DeallocateHWnd(FHandle); }

void TQueuedAction::WndProc(TMessage& message)
{
    if (message.Msg != WM_USER)
        return;
    // Set before the action runs, so Ran() is true even when the action throws.
    FRan = true;
    FAction();
}

void TTestProgramFixture::SetUp()
{
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // A parameterised test's names hold a "/": its cases get a folder each.
    FWork = fs::path(TEST_WORK_ROOT) / (std::string(test->test_suite_name()) + "." + test->name());
    fs::remove_all(FWork);
    fs::create_directories(FWork);
    FPreviousDir = fs::current_path();
    fs::current_path(FWork);
    // The takes of the test's recordings, and those found again, go to folders of its own.
    const fs::path user = FWork.string() + ".user";
    // A sibling of FWork, so the current directory starts empty.
    fs::remove_all(user);
    setenv("XDG_STATE_HOME", (user / "state").c_str(), 1);
    setenv("XDG_DATA_HOME", (user / "data").c_str(), 1);

    fs::remove_all(TestSoundDir());
    fs::create_directories(TestSoundDir());
    WriteTone(TestSoundDir() / "Test1.wav", 0.5);
}

void TTestProgramFixture::TearDown()
{
    DoneApplication();
    // The application has destroyed the forms it owned: the program starts afresh.
    TestForm = nullptr;
    fs::current_path(FPreviousDir);
}
