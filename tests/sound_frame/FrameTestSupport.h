// Shared pieces of the sound panel's tests: a scratch directory that is the current directory,
// wave files written and read with libsndfile, and a fixture with a panel and a scripted user.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include <MCIFrameKomp.h>
#include <mmsystem/Diagnostics.h>
#include <vcl/ScriptedUserInterface.h>

namespace frame_test {

using namespace std::chrono_literals;

// A new empty directory, the process's current directory while it lives; removed afterwards.
class TScratchDirectory {
public:
    TScratchDirectory();
    ~TScratchDirectory();
    TScratchDirectory(const TScratchDirectory&) = delete;
    TScratchDirectory& operator=(const TScratchDirectory&) = delete;

    const std::filesystem::path& Path() const { return FPath; }
    // The path of a name inside, as text.
    AnsiString operator/(const AnsiString& name) const { return (FPath / name).string(); }
    // The names of the regular files inside, sorted.
    std::vector<AnsiString> FileNames() const;

private:
    std::filesystem::path FPath;
    std::filesystem::path FPrevious;
};

// Writes a 16-bit PCM wave file holding a sine tone of the length.
void WriteTone(const std::filesystem::path& path, double seconds, int rate = 22050, int channels = 1);
// The same, of an exact number of frames.
void WriteToneFrames(const std::filesystem::path& path, std::size_t frames, int rate, int channels = 1);

struct TWaveInfo {
    int Channels = 0;
    int SampleRate = 0;
    int Format = 0;  // libsndfile's major | subtype
    long long Frames = 0;
};
// Reads a sound file's header with libsndfile; a failed test when it cannot be read.
TWaveInfo ReadWaveInfo(const std::filesystem::path& path);

// Handles posted messages until the condition holds or the generous bound passes.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 10s);

// Left and right channel of a volume word.
struct TChannels {
    Cardinal Left = 0;
    Cardinal Right = 0;
    friend bool operator==(const TChannels&, const TChannels&) = default;
};
void PrintTo(const TChannels& channels, std::ostream* os);
TChannels ReadDeviceVolume();
void WriteDeviceVolume(TChannels channels);

// Sets an environment variable for the life of the object ("SDL_AUDIODRIVER" to a driver that
// does not exist takes the sound devices away from the next command that needs one).
class TEnvironmentVariable {
public:
    TEnvironmentVariable(const char* name, const char* value);
    ~TEnvironmentVariable();
    TEnvironmentVariable(const TEnvironmentVariable&) = delete;
    TEnvironmentVariable& operator=(const TEnvironmentVariable&) = delete;

private:
    const char* FName;
    std::optional<std::string> FPrevious;
};

// The text the multimedia library gives for an error code.
AnsiString ErrorText(MCIERROR code);

// The one device open now (identifiers count from 1); 0 when none is.
MCIDEVICEID OpenDevice();
// MCI_STATUS_MODE of the one device open now; 0 when none is.
DWORD_PTR OpenDeviceMode();

// A panel owned by nothing, in a scratch directory, with a scripted user answering its boxes.
class TFrameTest : public ::testing::Test {
protected:
    TFrameTest();
    // Destroys the panel; no device may stay open.
    void TearDown() override;

    // Posts a completion notice to the panel's window and handles what is queued.
    void PostNotice(WPARAM code);
    const AnsiString& Caption() const { return frame->SoundFileName->GetCaption(); }
    // A tone file in the scratch directory, by its full path.
    AnsiString Tone(const AnsiString& name, double seconds);

    TScratchDirectory scratch;
    TScriptedUserInterface ui;
    std::unique_ptr<TTonwerkFrameKomp> frame;
};

}  // namespace frame_test
