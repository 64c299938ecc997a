// Bad input gets an error code with a text, and nothing else: no device stays open, no notice
// is posted, no file is left behind.
#include "MmTestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace mmtest {
namespace {

// The sound lasts exactly one second: 8000 mono frames at 8000 Hz, or 16000 bytes of samples. The
// out-of-range cases further down count on this, so a change of the length here must be carried
// over to their 1001 ms.
void ValidWave(const char* name) { WriteWaveFile(name, {1, 8000, 16}, NoiseSamples(8000, 1, 16, 4)); }

// The first 'keep' bytes of a valid wave file.
void CutWave(const char* name, std::size_t keep)
{
    // The valid file is written under the final name first and then overwritten, so what is left
    // differs from a good file only by its missing tail.
    ValidWave(name);
    std::vector<unsigned char> bytes = ReadBytes(name);
    // This shortens only while 'keep' is below the file's size; a larger value would append zero
    // bytes instead. The cases keep 30 and 8044 bytes of a file that holds more than 16000.
    bytes.resize(keep);
    WriteBytes(name, bytes);
}

// One open that must be refused. Prepare is a plain function pointer, so the lambdas in the table
// cannot capture anything and have to spell out their file names, relative to the current folder.
struct TOpenCase {
    const char* Name;
    void (*Prepare)();
    DWORD Flags;
    const char* DeviceType;
    const char* Element;
    MCIERROR Expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in
// failure messages, where it would otherwise dump the struct's raw bytes.
void PrintTo(const TOpenCase& c, std::ostream* out) { *out << c.Name; }

class BadOpen : public TMmTest, public ::testing::WithParamInterface<TOpenCase> {};

// Each case makes its file, then sends one open that asks for a notice to a real window. A device
// left open or a notice posted despite the refusal would therefore show up, not just a wrong code.
TEST_P(BadOpen, IsRefusedWithAnErrorText)
{
    const TOpenCase& c = GetParam();
    c.Prepare();
    const HWND window = Log.NewWindow();
    // The device ID starts at 0 and is compared with 0 after the call, so a refused open must not
    // leave an ID in the block.
    MCI_OPEN_PARMS parms{Callback(window), 0, c.DeviceType, c.Element, nullptr};
    const MCIERROR result = mciSendCommandA(0, MCI_OPEN, c.Flags | MCI_NOTIFY, reinterpret_cast<DWORD_PTR>(&parms));
    EXPECT_EQ(result, c.Expected) << ErrorText(result);
    EXPECT_NE(ErrorText(result), "");
    EXPECT_EQ(parms.wDeviceID, 0u);
    // Catches a device that was created and then forgotten: the caller received no ID for it and
    // could not close it.
    EXPECT_EQ(mciGetOpenDeviceCount(), 0u);
    // The notices are read only after the log has settled; checked right after the command, an
    // empty list would prove little.
    Log.Settle();
    EXPECT_TRUE(Log.Notices().empty());
}

// Both sets contain MCI_WAIT, and the tests add MCI_NOTIFY or another flag where they need it. The
// type set differs from the file set only by MCI_OPEN_TYPE, which is 0x2000.
constexpr DWORD OpenFileFlags = MCI_OPEN_ELEMENT | MCI_WAIT;
constexpr DWORD OpenTypeFlags = MCI_OPEN_TYPE | MCI_OPEN_ELEMENT | MCI_WAIT;
// Pins the combined values at compile time, so a changed flag constant stops the build instead of
// quietly altering what the cases send.
static_assert(OpenFileFlags == 0x202 && OpenTypeFlags == 0x2202 && (MCI_SAVE_FILE | MCI_WAIT) == 0x102);

// Each case should have a single reason for its refusal. The extension cases hold valid wave data,
// so only the name can be at fault, and "a.wav/sound" shows that a dot in the folder's name does
// not count. The malformed cases have a good extension but wrong content; the RIFF one even states
// its correct size, 4 bytes for "TEXT". Cutting at 44 + 8000 keeps the header and half of the
// 16000 sample bytes. The name generator must return letters, digits or underscores, as GoogleTest
// requires.
INSTANTIATE_TEST_SUITE_P(
    Files, BadOpen,
    ::testing::Values(
        TOpenCase{"MissingFile", [] {}, OpenFileFlags, nullptr, "missing.wav", MCIERR_FILE_NOT_FOUND},
        TOpenCase{"MissingFolder", [] {}, OpenFileFlags, nullptr, "nowhere/sound.wav", MCIERR_FILE_NOT_FOUND},
        TOpenCase{"Folder", [] { fs::create_directory("folder.wav"); }, OpenFileFlags, nullptr, "folder.wav",
                  MCIERR_FILE_IS_FOLDER},
        TOpenCase{"NamedPipe", [] { ASSERT_EQ(mkfifo("pipe.wav", 0600), 0); }, OpenFileFlags, nullptr, "pipe.wav",
                  MCIERR_FILE_NOT_REGULAR},
        TOpenCase{"Empty", [] { WriteBytes("empty.wav", {}); }, OpenFileFlags, nullptr, "empty.wav", MCIERR_FILE_EMPTY},
        TOpenCase{"CutInTheHeader", [] { CutWave("cut.wav", 30); }, OpenFileFlags, nullptr, "cut.wav",
                  MCIERR_FILE_TRUNCATED},
        TOpenCase{"CutInTheData", [] { CutWave("cut.wav", 44 + 8000); }, OpenFileFlags, nullptr, "cut.wav",
                  MCIERR_FILE_TRUNCATED},
        TOpenCase{"NotASoundFile", [] { WriteBytes("noise.wav", std::vector<unsigned char>(5000, 0x17)); },
                  OpenFileFlags, nullptr, "noise.wav", MCIERR_FILE_MALFORMED},
        TOpenCase{"RiffButNoWave", [] { WriteBytes("text.wav", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'T', 'E', 'X', 'T'}); },
                  OpenFileFlags, nullptr, "text.wav", MCIERR_FILE_MALFORMED},
        TOpenCase{"UnknownExtension", [] { ValidWave("sound.xyz"); }, OpenFileFlags, nullptr, "sound.xyz",
                  MCIERR_UNKNOWN_EXTENSION},
        TOpenCase{"NoExtension", [] { ValidWave("sound"); }, OpenFileFlags, nullptr, "sound", MCIERR_UNKNOWN_EXTENSION},
        TOpenCase{"DotInTheFolderOnly", [] { fs::create_directory("a.wav"); ValidWave("a.wav/sound"); }, OpenFileFlags,
                  nullptr, "a.wav/sound", MCIERR_UNKNOWN_EXTENSION},
        TOpenCase{"TwentyFiveChannels",
                  [] { WriteWaveFile("surround.wav", {25, 8000, 16}, NoiseSamples(800, 25, 16, 1)); }, OpenFileFlags,
                  nullptr, "surround.wav", MCIERR_FILE_CHANNELS},
        TOpenCase{"NullElement", [] {}, OpenFileFlags, nullptr, nullptr, MCIERR_MISSING_ELEMENT},
        TOpenCase{"EmptyElementWithoutType", [] {}, OpenFileFlags, nullptr, "", MCIERR_MISSING_ELEMENT},
        TOpenCase{"NeitherElementNorType", [] {}, MCI_WAIT, nullptr, nullptr, MCIERR_MISSING_ELEMENT},
        TOpenCase{"UnknownDeviceType", [] {}, OpenTypeFlags, "sequencer", "", MCIERR_UNKNOWN_DEVICE_TYPE},
        TOpenCase{"NullDeviceType", [] {}, OpenTypeFlags, nullptr, "", MCIERR_UNKNOWN_DEVICE_TYPE},
        TOpenCase{"UnsupportedFlag", [] { ValidWave("sound.wav"); }, OpenFileFlags | MCI_FROM, nullptr, "sound.wav",
                  MCIERR_UNSUPPORTED_FLAG}),
    [](const auto& info) { return std::string(info.param.Name); });

using UnreadableFile = TMmTest;

// Kept out of the table because the way to provoke the refusal depends on the user running the
// tests: permission bits do not stop the superuser.
TEST_F(UnreadableFile, IsRefusedAsNotPermitted)
{
    ValidWave("locked.wav");
    fs::permissions("locked.wav", fs::perms::none);
    // Used both directly and inside the forked child, so both routes send the same command.
    auto open = [] {
        MCI_OPEN_PARMS parms{0, 0, nullptr, "locked.wav", nullptr};
        return mciSendCommandA(0, MCI_OPEN, OpenFileFlags, reinterpret_cast<DWORD_PTR>(&parms));
    };
    if (geteuid() != 0) {
        EXPECT_EQ(open(), MCIERR_FILE_ACCESS_DENIED);
        return;
    }
    // The superuser reads every file: a fork of this process tries as an ordinary user.
    GTEST_FLAG_SET(death_test_style, "fast");
    // In the "fast" style the child continues from the fork, with locked.wav and the current
    // folder as prepared above. Its changed user ID never reaches the parent. The verdict travels
    // back as the exit code: 0 only if both switches of the user worked and the open gave the
    // expected error. The block has to end in an exit, since returning from it counts as a
    // failure.
    EXPECT_EXIT(
        {
            const bool ordinaryUser = seteuid(65534) == 0;
            const MCIERROR result = open();
            // Back to the superuser, whom the leak checker at exit needs.
            const bool restored = seteuid(0) == 0;
            std::exit(ordinaryUser && restored && result == MCIERR_FILE_ACCESS_DENIED ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// ---- commands to devices ----

enum class TTarget { None, File, Recording, RunningRecording };

// One command that must be refused. Target names the device that is opened first, and Send
// receives that device and a window; cases that test a missing or different ID ignore the first
// argument.
struct TCommandCase {
    const char* Name;
    TTarget Target;
    MCIERROR (*Send)(MCIDEVICEID device, HWND window);
    MCIERROR Expected;
};

void PrintTo(const TCommandCase& c, std::ostream* out) { *out << c.Name; }

// Gives each command the same small folder tree and the device it is aimed at. The test compares
// the tree with a fixed list at the end, so an entry added in SetUp must be added there too.
class BadCommand : public TMmTest, public ::testing::WithParamInterface<TCommandCase> {
protected:
    void SetUp() override
    {
        // The base's SetUp has to come first: the names below are relative, and the entries are
        // later looked for in Scratch().
        TMmTest::SetUp();
        ValidWave("sound.wav");
        fs::create_directory("folder");
        // An ordinary file, used by "SaveBelowAFile" as if it were a folder.
        WriteBytes("plain.txt", {'x'});
    }

    MCIDEVICEID OpenTarget(TTarget target)
    {
        switch (target) {
        case TTarget::None:
            // An ID that belongs to no device, as these cases open none. It still fits into 32
            // unsigned bits, whose largest value is 4294967295.
            return 4000000000u;
        case TTarget::File:
            return OpenFile("sound.wav");
        case TTarget::Recording:
            return OpenRecording();
        case TTarget::RunningRecording: {
            const MCIDEVICEID device = OpenRecording();
            // No window is passed, so any notice in the log comes from the command under test or
            // the close, not from this preparation.
            EXPECT_EQ(Record(device), 0u);
            return device;
        }
        }
        // Reached only by a value outside the enumeration, as each enumerator returns above.
        return 0;
    }
};

// Opens the target, sends the command, closes the device, and only then looks at the notices and
// the folders. A refused command must leave the device in a state in which it can still be closed.
TEST_P(BadCommand, IsRefusedWithAnErrorText)
{
    const TCommandCase& c = GetParam();
    // Tied to the case by its name: if the case is renamed in the table, the folder stays writable
    // and the save is no longer refused. The superuser is left out because ReadOnlyTarget() gives
    // another path then.
    if (std::string(c.Name) == "SaveIntoReadOnlyFolder" && geteuid() != 0)
        fs::permissions("folder", fs::perms::owner_read | fs::perms::owner_exec);
    const MCIDEVICEID device = OpenTarget(c.Target);
    const HWND window = Log.NewWindow();
    const MCIERROR result = c.Send(device, window);
    EXPECT_EQ(result, c.Expected) << ErrorText(result);
    EXPECT_NE(ErrorText(result), "");
    // With TTarget::None nothing was opened, so a close would fail for a reason that has nothing
    // to do with the case.
    if (c.Target != TTarget::None) {
        EXPECT_EQ(Generic(device, MCI_CLOSE), 0u);
    }
    // Runs after the close, so a notice posted by the close itself would be counted as well.
    Log.Settle();
    EXPECT_TRUE(Log.Notices().empty());
    // Ends the read-only state set above. It runs for the other cases too, where it does no harm.
    fs::permissions("folder", fs::perms::owner_all);
    EXPECT_TRUE(FolderEntries("folder").empty());
    // The complete list rather than a search for the target: a partly written or temporary file
    // under any name fails the case. "tmp" does not come from this class's SetUp.
    EXPECT_EQ(FolderEntries(Scratch()), (std::vector<std::string>{"folder", "plain.txt", "sound.wav", "tmp"}))
        << "nothing may be left beside the target";
}

// Play can take flags and a range after the window, so it does not match the two-parameter pointer
// type of Send; this wrapper does. All three wrappers ask for a notice, which a refused command
// must not post.
MCIERROR PlayNotify(MCIDEVICEID device, HWND window) { return Play(device, window); }
MCIERROR RecordNotify(MCIDEVICEID device, HWND window) { return Record(device, window); }
MCIERROR StopNotify(MCIDEVICEID device, HWND window) { return Generic(device, MCI_STOP, window); }

// The folder that even the superuser cannot write to, or one made read-only.
const char* ReadOnlyTarget() { return geteuid() == 0 ? "/sys/tonwerk-recording.wav" : "folder/recording.wav"; }

// The numbers sit at the limits. The file lasts 1000 ms, so 1001 is the first value beyond its
// end, while 500 to 100 lies inside and is wrong only in its order. The flag 1 << 40 would become
// 0 if it were cut to 32 bits, and the stop would then look like one without flags.
INSTANTIATE_TEST_SUITE_P(
    Commands, BadCommand,
    ::testing::Values(
        TCommandCase{"PlayUnknownDevice", TTarget::None, PlayNotify, MCIERR_INVALID_DEVICE_ID},
        TCommandCase{"StopUnknownDevice", TTarget::None, StopNotify, MCIERR_INVALID_DEVICE_ID},
        TCommandCase{"CloseDeviceZero", TTarget::None, [](MCIDEVICEID, HWND w) { return Generic(0, MCI_CLOSE, w); },
                     MCIERR_INVALID_DEVICE_ID},
        TCommandCase{"UnknownCommand", TTarget::File,
                     [](MCIDEVICEID d, HWND) { return mciSendCommandA(d, 0x0999, MCI_WAIT, 0); },
                     MCIERR_UNRECOGNIZED_COMMAND},
        TCommandCase{"FlagBeyond32Bits", TTarget::File,
                     [](MCIDEVICEID d, HWND) { return mciSendCommandA(d, MCI_STOP, DWORD_PTR{1} << 40, 0); },
                     MCIERR_UNSUPPORTED_FLAG},
        TCommandCase{"OpenWithoutRecord", TTarget::None,
                     [](MCIDEVICEID, HWND) { return mciSendCommandA(0, MCI_OPEN, OpenFileFlags, 0); },
                     MCIERR_NULL_PARAMETER_BLOCK},
        TCommandCase{"PlayNotifyWithoutRecord", TTarget::File,
                     [](MCIDEVICEID d, HWND) { return mciSendCommandA(d, MCI_PLAY, MCI_NOTIFY, 0); },
                     MCIERR_NULL_PARAMETER_BLOCK},
        TCommandCase{"SetWithoutRecord", TTarget::Recording,
                     [](MCIDEVICEID d, HWND) { return mciSendCommandA(d, MCI_SET, 0x3F0002, 0); },
                     MCIERR_NULL_PARAMETER_BLOCK},
        TCommandCase{"SaveWithoutRecord", TTarget::Recording,
                     [](MCIDEVICEID d, HWND) { return mciSendCommandA(d, MCI_SAVE, MCI_SAVE_FILE | MCI_WAIT, 0); },
                     MCIERR_NULL_PARAMETER_BLOCK},
        TCommandCase{"PlayOfARecording", TTarget::Recording, PlayNotify, MCIERR_CANNOT_PLAY_RECORDING},
        TCommandCase{"RecordOnAFile", TTarget::File, RecordNotify, MCIERR_CANNOT_RECORD},
        TCommandCase{"SaveOfAFile", TTarget::File, [](MCIDEVICEID d, HWND) { return Save(d, "copy.wav"); },
                     MCIERR_CANNOT_SAVE},
        TCommandCase{"PlayFromBeyondTheEnd", TTarget::File,
                     [](MCIDEVICEID d, HWND w) { return Play(d, w, MCI_FROM, 1001); }, MCIERR_OUT_OF_RANGE},
        TCommandCase{"PlayToBeyondTheEnd", TTarget::File, [](MCIDEVICEID d, HWND w) { return Play(d, w, MCI_TO, 0, 1001); },
                     MCIERR_OUT_OF_RANGE},
        TCommandCase{"PlayFromAfterTo", TTarget::File,
                     [](MCIDEVICEID d, HWND w) { return Play(d, w, MCI_FROM | MCI_TO, 500, 100); }, MCIERR_OUT_OF_RANGE},
        TCommandCase{"RecordWithWait", TTarget::Recording,
                     [](MCIDEVICEID d, HWND) {
                         // The block is present and zeroed, so the refusal can only be due to
                         // MCI_WAIT and not to a missing record.
                         MCI_RECORD_PARMS parms{};
                         return mciSendCommandA(d, MCI_RECORD, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&parms));
                     },
                     MCIERR_UNSUPPORTED_FLAG},
        TCommandCase{"RecordWithRange", TTarget::Recording,
                     [](MCIDEVICEID d, HWND) {
                         // The third field is the end of the range; together with MCI_TO it asks
                         // for a recording of 1000 ms.
                         MCI_RECORD_PARMS parms{0, 0, 1000};
                         return mciSendCommandA(d, MCI_RECORD, MCI_TO, reinterpret_cast<DWORD_PTR>(&parms));
                     },
                     MCIERR_UNSUPPORTED_FLAG},
        TCommandCase{"SaveWhileRecording", TTarget::RunningRecording,
                     [](MCIDEVICEID d, HWND) { return Save(d, "recording.wav"); }, MCIERR_DEVICE_RECORDING},
        TCommandCase{"SaveWithoutFileFlag", TTarget::Recording,
                     [](MCIDEVICEID d, HWND) {
                         // A usable name is in the block, but without MCI_SAVE_FILE in the flags
                         // it must count as not given.
                         MCI_SAVE_PARMS parms{0, "recording.wav"};
                         return mciSendCommandA(d, MCI_SAVE, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&parms));
                     },
                     MCIERR_MISSING_FILE_NAME},
        TCommandCase{"SaveUnderAnEmptyName", TTarget::Recording, [](MCIDEVICEID d, HWND) { return Save(d, ""); },
                     MCIERR_MISSING_FILE_NAME},
        TCommandCase{"SaveIntoAMissingFolder", TTarget::Recording,
                     [](MCIDEVICEID d, HWND) { return Save(d, "nowhere/recording.wav"); }, MCIERR_SAVE_FOLDER_MISSING},
        TCommandCase{"SaveBelowAFile", TTarget::Recording,
                     [](MCIDEVICEID d, HWND) { return Save(d, "plain.txt/recording.wav"); }, MCIERR_SAVE_FOLDER_MISSING},
        TCommandCase{"SaveOntoAFolder", TTarget::Recording, [](MCIDEVICEID d, HWND) { return Save(d, "folder"); },
                     MCIERR_SAVE_TARGET_IS_FOLDER},
        TCommandCase{"SaveIntoReadOnlyFolder", TTarget::Recording,
                     [](MCIDEVICEID d, HWND) { return Save(d, ReadOnlyTarget()); }, MCIERR_SAVE_DENIED}),
    [](const auto& info) { return std::string(info.param.Name); });

using OpenAlias = TMmTest;

// An alias belongs to one open device until that device is closed. All opens use the same file, so
// only the alias can make the difference.
TEST_F(OpenAlias, NamesOneOpenDeviceAtATime)
{
    ValidWave("sound.wav");
    auto openAliased = [](const char* alias, MCIDEVICEID& id) {
        MCI_OPEN_PARMS parms{0, 0, nullptr, "sound.wav", alias};
        const MCIERROR result =
            mciSendCommandA(0, MCI_OPEN, OpenFileFlags | MCI_OPEN_ALIAS, reinterpret_cast<DWORD_PTR>(&parms));
        // Copied after a refusal too, so 'second' holds whatever the refused open left in the
        // block; it is used only after the last open has succeeded.
        id = parms.wDeviceID;
        return result;
    };
    MCIDEVICEID first = 0;
    MCIDEVICEID second = 0;
    ASSERT_EQ(openAliased("tune", first), 0u);
    // Aliases are compared without regard to case: "TUNE" is refused while "tune" is open.
    EXPECT_EQ(openAliased("TUNE", second), MCIERR_BAD_ALIAS);
    // With MCI_OPEN_ALIAS set, an empty or null alias is an error and not an open without an
    // alias.
    EXPECT_EQ(openAliased("", second), MCIERR_BAD_ALIAS);
    EXPECT_EQ(openAliased(nullptr, second), MCIERR_BAD_ALIAS);
    ASSERT_EQ(Generic(first, MCI_CLOSE), 0u);
    ASSERT_EQ(openAliased("tune", second), 0u) << "free again after the close";
    ASSERT_EQ(Generic(second, MCI_CLOSE), 0u);
}

// ---- no sound server or device ----

struct TNoDeviceCase {
    const char* Name;
    const char* Backend; // TONWERK_AUDIO; null: whatever serves
    // Goes into SDL_AUDIODRIVER in every case, even where another backend is asked for.
    const char* Driver;
    // Null leaves PULSE_SERVER as it is.
    const char* PulseServer;
};

void PrintTo(const TNoDeviceCase& c, std::ostream* out) { *out << c.Name; }

class NoSoundDevice : public TMmTest, public ::testing::WithParamInterface<TNoDeviceCase> {
protected:
    // Removes the address that leads nowhere, so that later tests in this process do not try it.
    void TearDown() override
    {
        unsetenv("PULSE_SERVER");
        TMmTest::TearDown();
    }
};

// The variables are set before the first device is opened. Opening needs no sound device, so both
// opens work and the failure appears only when playing or recording starts, with separate codes
// for output and input.
TEST_P(NoSoundDevice, PlayAndRecordFailWithAClearText)
{
    ValidWave("sound.wav");
    setenv("SDL_AUDIODRIVER", GetParam().Driver, 1);
    if (GetParam().Backend != nullptr)
        setenv("TONWERK_AUDIO", GetParam().Backend, 1);
    else
        unsetenv("TONWERK_AUDIO");
    if (GetParam().PulseServer != nullptr)
        setenv("PULSE_SERVER", GetParam().PulseServer, 1);
    const MCIDEVICEID file = OpenFile("sound.wav");
    const MCIDEVICEID recording = OpenRecording();
    const HWND window = Log.NewWindow();
    EXPECT_EQ(Play(file, window), MCIERR_NO_OUTPUT_DEVICE);
    EXPECT_EQ(Record(recording, window), MCIERR_NO_INPUT_DEVICE);
    EXPECT_NE(ErrorText(MCIERR_NO_OUTPUT_DEVICE).find("sound"), std::string::npos);
    // A failed start leaves the device open, and closing it is still the caller's task.
    EXPECT_EQ(Generic(file, MCI_CLOSE), 0u);
    EXPECT_EQ(Generic(recording, MCI_CLOSE), 0u);
    Log.Settle();
    EXPECT_TRUE(Log.Notices().empty());
}

// In the second case SDL is given its "dummy" driver, which needs no hardware. If a missing
// "pulse" server led to SDL instead, playing would succeed and the case would fail.
INSTANTIATE_TEST_SUITE_P(Drivers, NoSoundDevice,
                         ::testing::Values(TNoDeviceCase{"PulseServerMissing", nullptr, "pulseaudio", "unix:/nonexistent/native"},
                                           TNoDeviceCase{"ServerAskedForIsMissing", "pulse", "dummy", "unix:/nonexistent/native"},
                                           TNoDeviceCase{"UnknownDriver", "sdl", "no-such-driver", nullptr}),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace mmtest
