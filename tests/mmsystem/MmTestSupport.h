// Shared pieces of the multimedia library's tests: a scratch folder per test, SDL's test drivers,
// sound files made with libsndfile, a log of completion notices and short MCI helpers.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <vcl/Messages.h>

#include <mmsystem/Diagnostics.h>
#include <mmsystem/MMSystem.h>

namespace mmtest {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// What every wait in these tests allows before it counts as a failure.
constexpr std::chrono::seconds Patience{20};

struct TNotice {
    HWND Window;
    WPARAM Code;
    LPARAM Device;
    friend bool operator==(const TNotice&, const TNotice&) = default;
};
void PrintTo(const TNotice& notice, std::ostream* out);

// Windows that receive MM_MCINOTIFY and one log, in arrival order, of what they received.
class TNoticeLog {
public:
    TNoticeLog() = default;
    ~TNoticeLog();
    TNoticeLog(const TNoticeLog&) = delete;
    TNoticeLog& operator=(const TNoticeLog&) = delete;

    HWND NewWindow();
    // Dispatches posted messages until the log holds count notices; false after Patience.
    bool WaitForCount(std::size_t count);
    // Dispatches everything posted until now, so that the log is complete up to this moment.
    void Settle();
    const std::vector<TNotice>& Notices() const { return FNotices; }

private:
    struct TWindow {
        TNoticeLog* Log;
        HWND Handle = nullptr;
        bool SentinelSeen = false;
        void WndProc(TMessage& message);
    };
    std::deque<TWindow> FWindows;
    std::vector<TNotice> FNotices;
};

// A folder of its own for each test, the folder for temporary files (TMPDIR) inside it, the
// current directory set to it, and SDL's dummy driver unless a test picks another. The user's
// state and data folders (XDG_STATE_HOME, XDG_DATA_HOME), where the takes of recordings live,
// are folders of the test's own beside it.
class TMmTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    const fs::path& Scratch() const { return FScratch; }
    fs::path TempFolder() const { return FScratch / "tmp"; }
    fs::path StateHome() const { return FUserFolders / "state"; }
    fs::path DataHome() const { return FUserFolders / "data"; }
    // Where recordings keep their takes, and where the takes found again go.
    fs::path StagedTakes() const { return StateHome() / "tonwerk" / "recordings"; }
    fs::path RecoveredTakes() const { return DataHome() / "tonwerk" / "recovered"; }

    // SDL's disk driver: output written to 'output', capture read from 'input'. Fast: as fast
    // as it can, else at the pace of real time.
    static void UseDiskDriver(const fs::path& output, const fs::path& input, bool fast);
    static void UseDummyDriver();

    TNoticeLog Log;

private:
    fs::path FScratch;
    fs::path FUserFolders;
    fs::path FPreviousDirectory;
};

// ---- sound data ----

struct TSoundSpec {
    int Channels;
    int Rate;
    int Bits;
};
void PrintTo(const TSoundSpec& sound, std::ostream* out);

// Deterministic noise of frames * channels samples. The first frame is loud in every channel,
// so that it marks where the sound starts in the output. 8-bit sound holds only values that
// 8 bits carry exactly (multiples of 256).
std::vector<std::int16_t> NoiseSamples(std::size_t frames, int channels, int bits, std::uint32_t seed);

// Writes a RIFF WAVE PCM file (8-bit unsigned or 16-bit) with libsndfile.
void WriteWaveFile(const fs::path& path, const TSoundSpec& sound, const std::vector<std::int16_t>& samples);

std::vector<unsigned char> ReadBytes(const fs::path& path);
void WriteBytes(const fs::path& path, const std::vector<unsigned char>& bytes);
std::vector<std::int16_t> ReadSamples16(const fs::path& path);
// Stereo output from its first sound on: the device plays silence until the playback starts.
std::vector<std::int16_t> FromFirstSound(const std::vector<std::int16_t>& output);

// The files in a folder, by name.
std::vector<std::string> FolderEntries(const fs::path& folder);

// A folder in which nobody may make a file. The superuser may write to any folder whose
// permission bits deny it, but not to an immutable one: false where it cannot be made so.
bool PutUnwritableFolder(const fs::path& path);
// Makes such a folder writable again, so that it can be removed.
void ReleaseUnwritableFolder(const fs::path& path);

// ---- MCI ----

std::string ErrorText(MCIERROR code);
DWORD_PTR Callback(HWND window);

// 0 when the open fails (the failure is reported).
MCIDEVICEID OpenFile(const std::string& name);
MCIDEVICEID OpenRecording();
MCIERROR Play(MCIDEVICEID device, HWND notify = nullptr, DWORD flags = 0, DWORD from = 0, DWORD to = 0);
MCIERROR Record(MCIDEVICEID device, HWND notify = nullptr);
// Pause, resume, stop or close; with MCI_NOTIFY when notify is given, else MCI_WAIT.
MCIERROR Generic(MCIDEVICEID device, UINT command, HWND notify = nullptr);
MCIERROR SetFormat(MCIDEVICEID device, int channels, int rate, int bits);
MCIERROR Save(MCIDEVICEID device, const std::string& name);
MCI_WAVE_STATISTICS Statistics(MCIDEVICEID device);

// Polls the condition until it holds; false after Patience.
bool WaitUntil(const std::function<bool()>& condition);

DWORD_PTR DeviceStatus(MCIDEVICEID device, DWORD item);

// ---- when a playback ends, and where it stands ----

// The successful notice of a playback comes within this much after its last frame is heard.
constexpr std::chrono::milliseconds EndBound{150};

// A playback of a file of 44.1 kHz stereo, and what is done to it while it plays, at times after
// its MCI_PLAY.
struct TEndCase {
    const char* Name;
    int Milliseconds = 1000; // the file's length
    DWORD From = 0;          // with To: MCI_FROM and MCI_TO, in milliseconds
    DWORD To = 0;
    std::chrono::milliseconds PauseAt{0}; // 0: no pause
    std::chrono::milliseconds PauseFor{0};
    std::chrono::milliseconds SeekAt{0}; // 0: no seek
    DWORD SeekTo = 0;
    std::chrono::milliseconds PollEvery{0}; // 0: no status queries
    bool Wait = false;                      // MCI_WAIT instead of a notice, and nothing done meanwhile
};
void PrintTo(const TEndCase& c, std::ostream* out);

// Plays the case and checks when its successful notice comes (or MCI_PLAY with MCI_WAIT returns):
// no sooner than the sound takes to be heard (the pause included), and at most EndBound later.
void ExpectTheEndOnTime(const TEndCase& c, TNoticeLog& log);

// The position (milliseconds) of a playback paused and resumed: what has been heard, in every
// mode, whether or not it was asked before. Within tolerance of what the wall clock says.
void ExpectThePositionIsWhatWasHeard(std::chrono::milliseconds tolerance);

} // namespace mmtest
