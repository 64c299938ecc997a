/*
 * Builds the surroundings in which the component tests run: a host form that journals finished
 * recordings, and a fixture with its own directories, wave files and helpers that work the panel
 * and question the multimedia library. The host's class description ties names to members, through
 * which its constructor fills the form from the layout record. Both end-of-recording handlers lead
 * to Answer, which writes into the fixture's journal, so Journal must be set before a recording
 * ends. The fixture changes the process's current directory and environment, and on its way out
 * destroys the forms before it removes the directories.
 */
#include "ComponentsTestSupport.h"

#include <mmsystem/Diagnostics.h>
#include <mmsystem/MMSystem.h>
#include <vcl/SysUtils.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace {

// Writes the lowest byte first, as wave files need it, whatever the machine's byte order: 8000 is
// 0x1F40 and goes out in four bytes as 40 1F 00 00.
void PutLE(std::ofstream& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TComponentsHostForm

const TClassInfo& TComponentsHostForm::StaticClass()
{
    // The strings are the names by which the layout record refers to these members, so renaming
    // one means changing the record as well. The description is built once, at the first call.
    static const TClassInfo info = TClassBuilder<TComponentsHostForm, TForm>("TComponentsHostForm")
                                       .Field("TonwerkForm1", &TComponentsHostForm::TonwerkForm1)
                                       .Field("TonwerkDlg1", &TComponentsHostForm::TonwerkDlg1)
                                       .Method("TonwerkForm1EndRecord", &TComponentsHostForm::TonwerkForm1EndRecord)
                                       .Method("TonwerkDlg1EndRecord", &TComponentsHostForm::TonwerkDlg1EndRecord);
    return info;
}
VCL_REGISTER_CLASS(TComponentsHostForm);

TComponentsHostForm::TComponentsHostForm(TComponent* Owner) : TForm(Owner)
{
    // Creates the components and binds their events. Journal is still null at this point;
    // CreateHost sets it right afterwards.
    InitInheritedComponent(this, StaticClass());
}

void TComponentsHostForm::TonwerkForm1EndRecord(TObject* Sender, bool& doStandard, AnsiString& SoundName)
{
    Answer(Sender, doStandard, SoundName);
}

void TComponentsHostForm::TonwerkDlg1EndRecord(TObject* Sender, bool& doStandard, AnsiString& SoundName)
{
    Answer(Sender, doStandard, SoundName);
}

void TComponentsHostForm::Answer(TObject* Sender, bool& doStandard, AnsiString& SoundName)
{
    // Noted before anything is changed, so that the journal shows what the panel passed in.
    // Journal is not tested for null here.
    Journal->push_back({Sender, doStandard, SoundName});
    if (!SaveAs.empty()) {
        doStandard = false;
        SoundName = SaveAs;
    }
}

// ---------------------------------------------------------------------------------------------
// TComponentsTest

TComponentsTest::TComponentsTest() : FPreviousDir(std::filesystem::current_path())
{
    // mkdtemp replaces the X's in the string itself, so it needs a writable buffer, and afterwards
    // pattern holds the name of the new directory.
    std::string pattern = (std::filesystem::temp_directory_path() / "tonwerk-components-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a working directory from " + pattern);
    WorkDir = pattern;
    std::filesystem::current_path(WorkDir);
    // The takes of the test's recordings, and those found again, go to folders of its own.
    setenv("XDG_STATE_HOME", (UserFolders() / "state").c_str(), 1);
    setenv("XDG_DATA_HOME", (UserFolders() / "data").c_str(), 1);
}

TComponentsTest::~TComponentsTest()
{
    // The forms go first, while the journal they point to and their files still exist. The process
    // then leaves the working directory before that is deleted.
    DoneApplication();
    std::filesystem::current_path(FPreviousDir);
    std::error_code ignored;
    // The overload with an error code is used because an exception leaving a destructor would end
    // the whole test program.
    std::filesystem::remove_all(WorkDir, ignored);
    std::filesystem::remove_all(UserFolders(), ignored);
}

TComponentsHostForm* TComponentsTest::CreateHost()
{
    auto* host = new TComponentsHostForm(Application);
    host->Journal = &Journal;
    return host;
}

std::filesystem::path TComponentsTest::MakeDir(const std::string& name) const
{
    const std::filesystem::path dir = WorkDir / name;
    std::filesystem::create_directories(dir);
    return dir;
}

AnsiString TComponentsTest::WriteWave(const std::string& name, std::chrono::milliseconds length) const
{
    constexpr std::uint32_t rate = 8000;
    // For 500 ms this gives 8000 * 500 / 1000 = 4000 frames, and with two bytes each 8000 bytes of
    // sound.
    const auto frames = static_cast<std::uint32_t>(rate * length.count() / 1000);
    const std::uint32_t dataBytes = frames * 2;
    const std::filesystem::path path = WorkDir / name;
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    // The size counts everything after this field: 4 bytes for "WAVE", 24 for the format chunk, 8
    // for the head of the data chunk, together 36, and then the sound itself.
    PutLE(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    PutLE(out, 16, 4);
    PutLE(out, 1, 2);         // PCM
    PutLE(out, 1, 2);         // mono
    PutLE(out, rate, 4);
    PutLE(out, rate * 2, 4);  // bytes per second
    PutLE(out, 2, 2);         // block alignment
    PutLE(out, 16, 2);        // bits per sample
    out.write("data", 4);
    PutLE(out, dataBytes, 4);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double sample = 8000.0 * std::sin(2.0 * 3.14159265358979 * 440.0 * i / rate);
        // Widening a negative sample fills the upper half with ones; the mask keeps its 16 bits,
        // so that -1 is written as FF FF.
        PutLE(out, static_cast<std::uint32_t>(static_cast<std::int16_t>(sample)) & 0xFFFF, 2);
    }
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
    return path.string();
}

AnsiString TComponentsTest::WithDelim(const std::filesystem::path& dir) { return dir.string() + PathDelim; }

TTonwerkFrameKomp& TComponentsTest::Frame(const TFormSoundDlg* form)
{
    if (form == nullptr || form->TonwerkFrameKomp1 == nullptr)
        throw std::logic_error("no dialog form with a panel");
    return *form->TonwerkFrameKomp1;
}

const AnsiString& TComponentsTest::FileLine(const TTonwerkFrameKomp& frame) { return frame.SoundFileName->GetCaption(); }

int TComponentsTest::DialogFormCount()
{
    // Counts the dialogs that the application itself owns; one created with another owner, or with
    // none, does not appear here.
    int count = 0;
    for (int i = 0; i < Application->GetComponentCount(); ++i)
        if (dynamic_cast<TFormSoundDlg*>(Application->GetComponent(i)) != nullptr)
            ++count;
    return count;
}

bool TComponentsTest::WaitFor(const std::function<bool()>& condition)
{
    return Application->ProcessMessagesUntil(condition, std::chrono::seconds(10));
}

// A failed assertion leaves only this function, so callers that must not go on wrap the call in
// ASSERT_NO_FATAL_FAILURE.
void TComponentsTest::RecordSomething(TTonwerkFrameKomp& frame)
{
    frame.ToolButtonRecord->UserClick();
    ASSERT_EQ(mciGetOpenDeviceCount(), 1u);
    // The one open device: identifiers count from 1.
    MCIDEVICEID device = 1;
    MCI_WAVE_STATISTICS statistics{};
    // Tries one identifier after the other until one answers. The bound ends a search that finds
    // nothing, and the wait below then reports the failure.
    while (device < 100000 && mciGetWaveStatistics(device, &statistics) != 0)
        ++device;
    const auto recorded = [&] { return mciGetWaveStatistics(device, &statistics) == 0 && statistics.FramesRecorded > 0; };
    ASSERT_TRUE(WaitFor(recorded));
}

DWORD_PTR TComponentsTest::SoundLength(const AnsiString& file)
{
    MCI_OPEN_PARMS open{0, 0, nullptr, file.c_str(), nullptr};
    if (mciSendCommandA(0, MCI_OPEN, MCI_OPEN_ELEMENT | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&open)) != 0)
        return 0;
    // Starts zeroed, so that a failed length query gives 0, just like a file that cannot be
    // opened.
    MCI_STATUS_PARMS status{};
    status.dwItem = MCI_STATUS_LENGTH;
    mciSendCommandA(open.wDeviceID, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&status));
    MCI_GENERIC_PARMS close{0};
    // The device has to be closed again, since tests count the open devices after calling this.
    mciSendCommandA(open.wDeviceID, MCI_CLOSE, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&close));
    return status.dwReturn;
}
