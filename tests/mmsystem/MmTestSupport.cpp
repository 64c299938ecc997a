/*
 * Support code for the sound device tests: it gives each test its own folders and audio
 * environment, makes sound files with known samples, and sends MCI commands through thin wrappers.
 * The fixture sets the environment before a device is opened and checks afterwards that no device
 * or temporary file remains. Notices reach the log only while the test's thread dispatches posted
 * messages, so waiting for one means serving the queue. The two timing checks at the end combine
 * these pieces, comparing when a sound ends, or where it stands, with clock readings taken around
 * each command.
 */
#include "MmTestSupport.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sndfile.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

namespace mmtest {

namespace {

// Told apart from MM_MCINOTIFY in the window procedure, so a sentinel never counts as a notice.
constexpr UINT SentinelMessage = WM_USER + 1;

} // namespace

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of the
// type it prints.
void PrintTo(const TNotice& notice, std::ostream* out)
{
    *out << "{window " << notice.Window << ", code " << notice.Code << ", device " << notice.Device << "}";
}

void PrintTo(const TSoundSpec& sound, std::ostream* out)
{
    *out << sound.Channels << "ch_" << sound.Rate << "Hz_" << sound.Bits << "bit";
}

// ---- notices ----

TNoticeLog::~TNoticeLog()
{
    for (TWindow& window : FWindows)
        DeallocateHWnd(window.Handle);
}

// The entry is stored before the window is made, because the window procedure is bound to the
// entry's address. Entries must therefore not move while their windows exist; a container that
// relocates its elements as it grows would leave earlier windows with dangling pointers.
HWND TNoticeLog::NewWindow()
{
    TWindow& window = FWindows.emplace_back(TWindow{this});
    window.Handle = AllocateHWnd(TWndMethod(&window, &TWindow::WndProc));
    return window.Handle;
}

// The notices of all the log's windows go into one list in the order they are dispatched; the
// stored handle tells which window got each.
void TNoticeLog::TWindow::WndProc(TMessage& message)
{
    if (message.Msg == MM_MCINOTIFY)
        Log->FNotices.push_back({Handle, message.WParam, message.LParam});
    else if (message.Msg == SentinelMessage)
        SentinelSeen = true;
}

// The count is the total since the log was made, not the number of new notices. If it is already
// reached, this returns true without dispatching anything; after Patience it returns false and
// leaves the failure to the caller.
bool TNoticeLog::WaitForCount(std::size_t count)
{
    const auto deadline = std::chrono::steady_clock::now() + Patience;
    while (FNotices.size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left <= 0ms)
            return false;
        if (WaitPostedMessage(left))
            DispatchPostedMessages();
    }
    return true;
}

// Dispatches what was posted before the call, by posting a sentinel behind it and serving the
// queue until that arrives. This relies on messages being dispatched in posting order. Each call
// adds a window that lives as long as the log.
void TNoticeLog::Settle()
{
    HWND sentinel = NewWindow();
    TWindow& window = FWindows.back();
    PostMessage(sentinel, SentinelMessage, 0, 0);
    const auto deadline = std::chrono::steady_clock::now() + Patience;
    while (!window.SentinelSeen && std::chrono::steady_clock::now() < deadline) {
        if (WaitPostedMessage(100ms))
            DispatchPostedMessages();
    }
    // A fatal assertion leaves only this function; the calling test goes on unless it checks for
    // the failure itself.
    ASSERT_TRUE(window.SentinelSeen);
}

// ---- the test fixture ----

void TMmTest::SetUp()
{
    // Asked once per process, since the call reads TMPDIR, which is replaced below. A later test
    // would otherwise get the previous test's temporary folder as its root.
    static const fs::path root = fs::temp_directory_path();
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("tonwerk-mm-") + std::to_string(getpid()) + "-" + test->name();
    // The name of a parameterized test contains a slash, which would make a nested path: "Plays/0"
    // becomes "Plays_0".
    for (char& c : name) {
        if (c == '/')
            c = '_';
    }
    FScratch = root / name;
    FUserFolders = root / (name + "-home");
    // A process killed during a test leaves its folders behind, and its process number may be
    // given out again.
    fs::remove_all(FScratch);
    fs::remove_all(FUserFolders);
    fs::create_directories(TempFolder());
    fs::create_directories(FUserFolders);
    setenv("TMPDIR", TempFolder().c_str(), 1);
    setenv("XDG_STATE_HOME", StateHome().c_str(), 1);
    setenv("XDG_DATA_HOME", DataHome().c_str(), 1);
    // Tests name their files relative to the scratch folder; the old directory is kept so that
    // TearDown can return to it.
    FPreviousDirectory = fs::current_path();
    fs::current_path(FScratch);
    UseDummyDriver();
}

// The leftovers are looked for before the folders are deleted, and with non-fatal checks, so the
// cleanup runs even when one of them fails.
void TMmTest::TearDown()
{
    EXPECT_EQ(mciGetOpenDeviceCount(), 0u) << "a device was left open";
    EXPECT_TRUE(FolderEntries(TempFolder()).empty()) << "a temporary file was left behind";
    EXPECT_TRUE(FolderEntries(StagedTakes()).empty()) << "a take was left behind";
    // The process must leave the scratch folder before it is removed; in a deleted directory the
    // next SetUp could not read its current path.
    fs::current_path(FPreviousDirectory);
    std::error_code ignored;
    for (const fs::path& folder : {FScratch, FUserFolders}) {
        // A test may have taken write permission from a folder, which would keep its entries from
        // being removed. Only the two top folders are opened up again here, and errors in the
        // cleanup do not fail the test.
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(folder, ignored);
    }
}

void TMmTest::UseDiskDriver(const fs::path& output, const fs::path& input, bool fast)
{
    setenv("TONWERK_AUDIO", "sdl", 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    setenv("SDL_DISKAUDIOFILEIN", input.c_str(), 1);
    // A delay of 0 runs the disk driver as fast as it can. The environment outlives the test, so
    // the slower case has to remove the variable, or a delay set by an earlier test would remain.
    if (fast)
        setenv("SDL_DISKAUDIODELAY", "0", 1);
    else
        unsetenv("SDL_DISKAUDIODELAY");
}

void TMmTest::UseDummyDriver()
{
    setenv("TONWERK_AUDIO", "sdl", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// ---- sound data ----

std::vector<std::int16_t> NoiseSamples(std::size_t frames, int channels, int bits, std::uint32_t seed)
{
    // The same seed gives the same samples within one build. The standard does not fix how the
    // distribution maps its numbers, so expected values should be computed with this function, not
    // written down.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> value(-32768, 32767);
    std::vector<std::int16_t> samples(frames * channels);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // The first frame is loud in every channel, 25600 then -25600, so FromFirstSound can find
        // where the sound starts. Both are multiples of 256 and survive the 8-bit rounding below;
        // later samples may be 0.
        int sample = i < static_cast<std::size_t>(channels) ? (i % 2 == 0 ? 25600 : -25600) : value(random);
        // Clears what an 8-bit file cannot hold, rounding towards zero: 300 becomes 256 and -300
        // becomes -256. The samples can then be compared exactly with what is read back.
        if (bits == 8)
            sample = sample / 256 * 256;
        samples[i] = static_cast<std::int16_t>(sample);
    }
    return samples;
}

void WriteWaveFile(const fs::path& path, const TSoundSpec& sound, const std::vector<std::int16_t>& samples)
{
    SF_INFO info{};
    info.samplerate = sound.Rate;
    info.channels = sound.Channels;
    info.format = SF_FORMAT_WAV | (sound.Bits == 8 ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_16);
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    // Counts whole frames, so samples of an incomplete last frame are not written; the channel
    // count must not be 0.
    const sf_count_t frames = static_cast<sf_count_t>(samples.size() / sound.Channels);
    EXPECT_EQ(sf_writef_short(file, samples.data(), frames), frames);
    sf_close(file);
}

std::vector<unsigned char> ReadBytes(const fs::path& path)
{
    // A file that cannot be opened reads as empty, without a failure of its own.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::int16_t> ReadSamples16(const fs::path& path)
{
    const std::vector<unsigned char> bytes = ReadBytes(path);
    // An odd last byte is dropped: 5 bytes give 2 samples. The bytes are taken in the machine's
    // own order.
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

std::vector<std::int16_t> FromFirstSound(const std::vector<std::int16_t>& output)
{
    auto first = std::find_if(output.begin(), output.end(), [](std::int16_t s) { return s != 0; });
    // Rounds down to the start of a stereo frame, so the channels stay in step when the first
    // sound is on the right: index 5 gives 4. Output of nothing but silent frames gives an empty
    // result.
    const auto frameStart = (first - output.begin()) / 2 * 2;
    return {output.begin() + frameStart, output.end()};
}

std::vector<std::string> FolderEntries(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    // With the error code, a folder that does not exist gives an empty list instead of an
    // exception, so TearDown's checks also pass where the folder was never made.
    for (const auto& entry : fs::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    // The order of a directory's entries is unspecified; sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

// Returns whether the folder really refuses new files; on false it may still be writable, and a
// test cannot count on it.
bool PutUnwritableFolder(const fs::path& path)
{
    fs::create_directory(path);
    if (chmod(path.c_str(), 0555) != 0)
        return false;
    // Root ignores the permission bits, so for root the folder is also marked immutable. That
    // fails on file systems without the flag or without the privilege to set it.
    if (geteuid() != 0)
        return true;
    const int folder = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int flags = 0;
    // The flags are read first and only one bit is added, so the folder keeps its other
    // attributes; if the read fails, nothing is written.
    const bool immutable = folder >= 0 && ioctl(folder, FS_IOC_GETFLAGS, &flags) == 0 &&
                           (flags |= FS_IMMUTABLE_FL, ioctl(folder, FS_IOC_SETFLAGS, &flags) == 0);
    if (folder >= 0)
        close(folder);
    return immutable;
}

// Has to run before TearDown when the folder was made immutable: remove_all cannot delete such a
// folder, and TearDown ignores the error.
void ReleaseUnwritableFolder(const fs::path& path)
{
    const int folder = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    int flags = 0;
    // The flag goes before the mode is changed below, because an immutable folder refuses chmod
    // too.
    if (ioctl(folder, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_IMMUTABLE_FL) != 0) {
        flags &= ~FS_IMMUTABLE_FL;
        ioctl(folder, FS_IOC_SETFLAGS, &flags);
    }
    close(folder);
    chmod(path.c_str(), 0755);
}

// ---- MCI ----

std::string ErrorText(MCIERROR code)
{
    char buffer[1024];
    mciGetErrorStringA(code, buffer, sizeof buffer);
    return buffer;
}

DWORD_PTR Callback(HWND window)
{
    return reinterpret_cast<DWORD_PTR>(window);
}

// A failed open is recorded as a test failure and gives 0, so the caller can go on or assert on
// the identifier.
MCIDEVICEID OpenFile(const std::string& name)
{
    MCI_OPEN_PARMS parms{0, 0, nullptr, name.c_str(), nullptr};
    const MCIERROR result = mciSendCommandA(0, MCI_OPEN, MCI_OPEN_ELEMENT | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&parms));
    EXPECT_EQ(result, 0u) << ErrorText(result);
    return result == 0 ? parms.wDeviceID : 0;
}

MCIDEVICEID OpenRecording()
{
    MCI_OPEN_PARMS parms{0, 0, "waveaudio", "", nullptr};
    const MCIERROR result = mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT | MCI_WAIT,
                                            reinterpret_cast<DWORD_PTR>(&parms));
    EXPECT_EQ(result, 0u) << ErrorText(result);
    return result == 0 ? parms.wDeviceID : 0;
}

// The from and to values count only when the caller also passes MCI_FROM and MCI_TO. The result is
// returned unchecked, so tests can expect errors.
MCIERROR Play(MCIDEVICEID device, HWND notify, DWORD flags, DWORD from, DWORD to)
{
    MCI_PLAY_PARMS parms{Callback(notify), from, to};
    if (notify != nullptr)
        flags |= MCI_NOTIFY;
    return mciSendCommandA(device, MCI_PLAY, flags, reinterpret_cast<DWORD_PTR>(&parms));
}

MCIERROR Record(MCIDEVICEID device, HWND notify)
{
    MCI_RECORD_PARMS parms{Callback(notify), 0, 0};
    return mciSendCommandA(device, MCI_RECORD, notify != nullptr ? MCI_NOTIFY : 0, reinterpret_cast<DWORD_PTR>(&parms));
}

// Without a window the command is waited for; with one it is sent with MCI_NOTIFY and without
// MCI_WAIT.
MCIERROR Generic(MCIDEVICEID device, UINT command, HWND notify)
{
    MCI_GENERIC_PARMS parms{Callback(notify)};
    return mciSendCommandA(device, command, notify != nullptr ? MCI_NOTIFY : MCI_WAIT, reinterpret_cast<DWORD_PTR>(&parms));
}

MCIERROR SetFormat(MCIDEVICEID device, int channels, int rate, int bits)
{
    MCI_WAVE_SET_PARMS parms{};
    parms.wFormatTag = WAVE_FORMAT_PCM;
    parms.nChannels = static_cast<std::uint16_t>(channels);
    parms.nSamplesPerSec = static_cast<DWORD>(rate);
    parms.wBitsPerSample = static_cast<std::uint16_t>(bits);
    // The derived fields have to agree with the others: 2 channels of 16 bits give 2 * (16 / 8) =
    // 4 bytes a frame, and at 44100 Hz 176400 bytes a second.
    parms.nBlockAlign = static_cast<std::uint16_t>(channels * (bits / 8));
    parms.nAvgBytesPerSec = parms.nBlockAlign * parms.nSamplesPerSec;
    const DWORD flags = MCI_WAIT | MCI_WAVE_SET_FORMATTAG | MCI_WAVE_SET_CHANNELS | MCI_WAVE_SET_SAMPLESPERSEC |
                        MCI_WAVE_SET_AVGBYTESPERSEC | MCI_WAVE_SET_BLOCKALIGN | MCI_WAVE_SET_BITSPERSAMPLE;
    return mciSendCommandA(device, MCI_SET, flags, reinterpret_cast<DWORD_PTR>(&parms));
}

MCIERROR Save(MCIDEVICEID device, const std::string& name)
{
    MCI_SAVE_PARMS parms{0, name.c_str()};
    return mciSendCommandA(device, MCI_SAVE, MCI_SAVE_FILE | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&parms));
}

MCI_WAVE_STATISTICS Statistics(MCIDEVICEID device)
{
    MCI_WAVE_STATISTICS statistics{};
    EXPECT_EQ(mciGetWaveStatistics(device, &statistics), 0u);
    return statistics;
}

// Sleeps between checks and dispatches no messages, so it cannot be used to wait for a notice to
// reach a log on this thread; WaitForCount does that. The condition is checked at least once.
bool WaitUntil(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + Patience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

DWORD_PTR DeviceStatus(MCIDEVICEID device, DWORD item)
{
    MCI_STATUS_PARMS parms{};
    parms.dwItem = item;
    const MCIERROR result = mciSendCommandA(device, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&parms));
    EXPECT_EQ(result, 0u) << ErrorText(result);
    return parms.dwReturn;
}

// ---- when a playback ends, and where it stands ----

namespace {

using TClock = std::chrono::steady_clock;

// Dispatches posted messages until the time, or until the log holds count notices.
void ServeUntil(TClock::time_point until, TNoticeLog& log, std::size_t count)
{
    for (auto now = TClock::now(); now < until && log.Notices().size() < count; now = TClock::now()) {
        // Rounded up, since a remainder of 0.4 ms cut to 0 would make the loop spin without
        // waiting; the wait may overrun the time by less than a millisecond.
        if (WaitPostedMessage(std::chrono::ceil<std::chrono::milliseconds>(until - now)))
            DispatchPostedMessages();
    }
}

// The earliest and the latest that something can have happened: around a command, it happened
// after the call began and before it returned.
struct TSpan {
    TClock::duration Earliest{};
    TClock::duration Latest{};
    // The bounds add up separately: 100 to 102 ms and a further 50 to 53 ms make 150 to 155 ms.
    TSpan& operator+=(const TSpan& other)
    {
        Earliest += other.Earliest;
        Latest += other.Latest;
        return *this;
    }
};

std::chrono::milliseconds Ms(int milliseconds) { return std::chrono::milliseconds(milliseconds); }

} // namespace

void PrintTo(const TEndCase& c, std::ostream* out) { *out << c.Name; }

// Plays the file and keeps a span in which its last frame can be heard, moving it with each pause
// and seek. The notice may not come before the span, nor later than EndBound after it. A To of 0
// plays the whole file; From must then be 0 too, since it is still subtracted from the length.
void ExpectTheEndOnTime(const TEndCase& c, TNoticeLog& log)
{
    const int rate = 44100;
    // The widened product is divided last: 250 ms give 250 * 44100 / 1000 = 11025 frames.
    WriteWaveFile("timed.wav", {2, rate, 16}, NoiseSamples(static_cast<std::size_t>(c.Milliseconds) * rate / 1000, 2, 16, 5));
    const MCIDEVICEID device = OpenFile("timed.wav");
    const HWND window = log.NewWindow();
    // Counted from what the log already holds, so one log can serve several cases.
    const std::size_t count = log.Notices().size() + 1;
    const bool range = c.To != 0;
    const int from = static_cast<int>(c.From);
    const int to = range ? static_cast<int>(c.To) : c.Milliseconds;
    const DWORD flags = range ? MCI_FROM | MCI_TO : 0;
    const auto ms = [](TClock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    const TClock::time_point start = TClock::now();
    // Here the return of the call itself marks the end; the case's pause, seek and polling are not
    // used.
    if (c.Wait) {
        ASSERT_EQ(Play(device, nullptr, flags | MCI_WAIT, c.From, c.To), 0u);
        const TClock::duration returned = TClock::now() - start;
        EXPECT_GE(returned, Ms(to - from)) << "returned after " << ms(returned) << " ms";
        EXPECT_LE(returned, Ms(to - from) + EndBound) << "returned after " << ms(returned) << " ms";
        ASSERT_EQ(Generic(device, MCI_CLOSE), 0u);
        return;
    }
    ASSERT_EQ(Play(device, window, flags, c.From, c.To), 0u);
    // The sound began somewhere between start and this moment. If the call took 5 ms, a sound of
    // 1000 ms ends 1000 to 1005 ms after start.
    const TClock::time_point played = TClock::now();
    // Relative to the play's call: when the last frame is heard, at the earliest and the latest.
    TSpan end{Ms(to - from), (played - start) + Ms(to - from)};
    TClock::time_point nextPoll = start + c.PollEvery;
    // A time of 0 means that the case does not have this step.
    const auto due = [&](std::chrono::milliseconds at) { return at.count() > 0 && TClock::now() >= start + at; };
    bool paused = false;
    bool sought = false;
    while (log.Notices().size() < count && TClock::now() < start + Patience) {
        if (!paused && due(c.PauseAt)) {
            paused = true;
            const TClock::time_point pausing = TClock::now();
            ASSERT_EQ(Generic(device, MCI_PAUSE), 0u);
            const TClock::time_point pauseDone = TClock::now();
            std::this_thread::sleep_until(pauseDone + c.PauseFor);
            const TClock::time_point resuming = TClock::now();
            ASSERT_EQ(Generic(device, MCI_RESUME), 0u);
            // The sound stood still at least from the pause's return to the resume's call, and at
            // most from the pause's call to the resume's return. With a pause from 300 to 302 ms
            // and a resume from 502 to 505 ms, the end moves by 200 to 205 ms.
            end += {resuming - pauseDone, TClock::now() - pausing};
        }
        if (!sought && due(c.SeekAt)) {
            sought = true;
            MCI_SEEK_PARMS seek{0, c.SeekTo};
            const TClock::time_point seeking = TClock::now();
            ASSERT_EQ(mciSendCommandA(device, MCI_SEEK, MCI_TO | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&seek)), 0u);
            const int left = to - static_cast<int>(c.SeekTo);
            // Replaces the span, because after a seek only the rest counts, including any earlier
            // pause already spent. Playing to 1000 ms and seeking to 800 at 300 ms leaves 200 ms,
            // so the end is due from 500 ms on.
            end = {(seeking - start) + Ms(left), (TClock::now() - start) + Ms(left)};
        }
        if (c.PollEvery.count() > 0 && TClock::now() >= nextPoll) {
            // The answer is not used; the case checks that asking for the position does not shift
            // the end.
            DeviceStatus(device, MCI_STATUS_POSITION);
            nextPoll += c.PollEvery;
        }
        // Short slices bring the loop back in time for the next pause, seek or poll; a notice ends
        // the slice early.
        ServeUntil(TClock::now() + 2ms, log, count);
    }
    const TClock::duration noticed = TClock::now() - start;
    ASSERT_EQ(log.Notices().size(), count) << "no notice";
    EXPECT_EQ(log.Notices().back(), (TNotice{window, MCI_NOTIFY_SUCCESSFUL, static_cast<LPARAM>(device)}));
    EXPECT_GE(noticed, end.Earliest) << "the notice came " << ms(noticed) << " ms after the play, before the sound's end at "
                                     << ms(end.Earliest) << " ms";
    EXPECT_LE(noticed, end.Latest + EndBound) << "the notice came " << ms(noticed) << " ms after the play; the sound ended by "
                                              << ms(end.Latest) << " ms";
    EXPECT_EQ(DeviceStatus(device, MCI_STATUS_MODE), MCI_MODE_STOP);
    ASSERT_EQ(Generic(device, MCI_CLOSE), 0u);
}

// The position is compared as milliseconds, so the device must stay in that time format. The
// tolerance applies to both bounds and has to cover the rounding to whole milliseconds as well.
void ExpectThePositionIsWhatWasHeard(std::chrono::milliseconds tolerance)
{
    const int rate = 44100;
    WriteWaveFile("three.wav", {2, rate, 16}, NoiseSamples(3 * rate, 2, 16, 6));
    const MCIDEVICEID device = OpenFile("three.wav");
    const auto position = [&] { return std::chrono::milliseconds(DeviceStatus(device, MCI_STATUS_POSITION)); };
    const auto ms = [](TClock::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d); };
    // Heard is between what ran from the return of the command that started the sound to the
    // call of the one that held it, and what ran from that call to that return.
    const TClock::time_point start = TClock::now();
    ASSERT_EQ(Play(device), 0u);
    const TClock::time_point played = TClock::now();
    // Paused half a second in, asked nothing before.
    std::this_thread::sleep_until(start + 500ms);
    const TClock::time_point pausing = TClock::now();
    ASSERT_EQ(Generic(device, MCI_PAUSE), 0u);
    const TClock::time_point pauseDone = TClock::now();
    const std::chrono::milliseconds paused = position();
    // If the play returned after 10 ms and the pause ran from 500 to 504 ms, between 490 and 504
    // ms were heard, before the tolerance.
    EXPECT_GE(paused, ms(pausing - played) - tolerance) << "paused after half a second";
    EXPECT_LE(paused, ms(pauseDone - start) + tolerance) << "paused after half a second";
    std::this_thread::sleep_for(300ms);
    EXPECT_NEAR(position().count(), paused.count(), 1) << "still paused";
    // Resumed: the position goes on from there.
    const TClock::time_point resuming = TClock::now();
    ASSERT_EQ(Generic(device, MCI_RESUME), 0u);
    const TClock::time_point resumed = TClock::now();
    std::this_thread::sleep_until(resumed + 300ms);
    const TClock::time_point asking = TClock::now();
    const std::chrono::milliseconds later = position();
    EXPECT_GE(later, paused + ms(asking - resumed) - tolerance) << "300 ms after the resume";
    EXPECT_LE(later, paused + ms(TClock::now() - resuming) + tolerance) << "300 ms after the resume";
    // Paused near the end and resumed: the position follows to the end.
    MCI_SEEK_PARMS seek{0, 2300};
    // From 2300 of 3000 ms, 700 ms remain; the 100 and 300 ms played below leave the end out of
    // reach under normal timing.
    ASSERT_EQ(mciSendCommandA(device, MCI_SEEK, MCI_TO | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&seek)), 0u);
    std::this_thread::sleep_for(100ms);
    ASSERT_EQ(Generic(device, MCI_PAUSE), 0u);
    const std::chrono::milliseconds nearTheEnd = position();
    // Only the seek target is the lower bound here, so a late restart of the output after the seek
    // passes.
    EXPECT_GE(nearTheEnd, 2300ms);
    EXPECT_LE(nearTheEnd, 2300ms + 100ms + tolerance);
    ASSERT_EQ(Generic(device, MCI_RESUME), 0u);
    const TClock::time_point again = TClock::now();
    std::this_thread::sleep_until(again + 300ms);
    EXPECT_GE(position(), nearTheEnd + 300ms - tolerance) << "300 ms after the resume near the end";
    ASSERT_EQ(Generic(device, MCI_CLOSE), 0u);
}

} // namespace mmtest

// Under LeakSanitizer: SDL 2.26's PulseAudio backend drops some of the libpulse operations it
// starts (device lookups at start and on hot-plug), which leaks a few bytes inside libpulse; and
// SDL 2.26 keeps thread-local data for every thread that calls into it, which it frees for its
// own threads only (a test's threads that open devices leave theirs).
extern "C" const char* __lsan_default_suppressions()
{
    // A leak is hidden when any frame of its allocation stack matches, so memory that SDL
    // allocates for the tests' own calls goes unreported too.
    return "leak:libpulse.so\nleak:libSDL2-2.0.so\n";
}
