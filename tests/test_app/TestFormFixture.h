// What the tests of the test program share: a fresh working directory as the current directory,
// the fixed test directory with a short Test1.wav, a scripted user, and wave files written and read
// with libsndfile.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <vcl/Messages.h>
#include <vcl/ScriptedUserInterface.h>

// The format of a wave file as libsndfile reads it.
struct TWaveFileFormat {
    int Channels = 0;
    int SampleRate = 0;
    int Subformat = 0;  // SF_FORMAT_PCM_16, SF_FORMAT_PCM_U8, ...
    friend bool operator==(const TWaveFileFormat&, const TWaveFileFormat&) = default;
};
void PrintTo(const TWaveFileFormat& format, std::ostream* os);

// A stereo 16-bit tone of the length, at 44100 Hz.
void WriteTone(const std::filesystem::path& file, double seconds);
// The format of a RIFF WAVE file; fails the test for any other file.
TWaveFileFormat ReadWaveFileFormat(const std::filesystem::path& file);

// The fixed test directory that this build of the unit TonwerkDlgTest uses.
std::filesystem::path TestSoundDir();

// Runs an action when the message loop dispatches it, as a user acting while the program runs.
class TQueuedAction {
public:
    explicit TQueuedAction(std::function<void()> action);
    ~TQueuedAction();
    TQueuedAction(const TQueuedAction&) = delete;
    TQueuedAction& operator=(const TQueuedAction&) = delete;
    bool Ran() const { return FRan; }

private:
    void WndProc(TMessage& message);
    std::function<void()> FAction;
    HWND FHandle;
    bool FRan = false;
};

class TTestProgramFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path FWork;  // the current directory during the test
    TScriptedUserInterface FUser;

private:
    std::filesystem::path FPreviousDir;
};
