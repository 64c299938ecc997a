// Taking a sound file: LoadSound with POSIX path rules and the load button's open dialog.
#include "FrameTestSupport.h"

namespace frame_test {
namespace {

struct TLoadCase {
    const char* Title;
    const char* SoundDir;  // set before the call
    const char* Name;
    bool Result;
    const char* Caption;         // expected afterwards
    const char* SoundDirAfter;   // expected afterwards
};

void PrintTo(const TLoadCase& c, std::ostream* os) { *os << c.Title; }

class LoadSoundTest : public TFrameTest, public ::testing::WithParamInterface<TLoadCase> {};

// Directories are joined with "/": a bare name goes into the sound directory, a name with a
// directory replaces it. The colon of a Windows drive is an ordinary character here.
const TLoadCase LoadCases[] = {
    {"BareNameGoesIntoTheSoundDirectory", "/klang", "a.wav", true, "/klang/a.wav", "/klang"},
    {"NameWithDirectoryReplacesTheSoundDirectory", "/klang", "/ton/b.wav", true, "/ton/b.wav", "/ton/"},
    {"DirectoryEndingInDelimiterGetsASecondOne", "/ton/", "c.wav", true, "/ton//c.wav", "/ton/"},
    {"RelativeDirectoryIsTakenAsItStands", "/klang", "sub/d.wav", true, "sub/d.wav", "sub/"},
    {"DriveLikePrefixIsNoDirectoryOnPosix", "/klang", "E:x.wav", true, "/klang/E:x.wav", "/klang"},
    {"NonExistentFileIsTakenAlike", "/nirgends", "fehlt.wav", true, "/nirgends/fehlt.wav", "/nirgends"},
    {"EmptyNameChangesNothing", "/klang", "", false, "", "/klang"},
};

TEST_P(LoadSoundTest, SetsCaptionSoundDirAndButtons)
{
    const TLoadCase& c = GetParam();
    frame->SetSoundDir(c.SoundDir);
    EXPECT_EQ(frame->LoadSound(c.Name), c.Result);
    EXPECT_EQ(Caption(), c.Caption);
    EXPECT_EQ(frame->GetSoundDir(), c.SoundDirAfter);
    // The file-dependent buttons follow a taken file; Down states stay as they were.
    for (TControl* button : {static_cast<TControl*>(frame->ToolButtonPlay), static_cast<TControl*>(frame->ToolButtonStop),
                             static_cast<TControl*>(frame->ToolButton1), static_cast<TControl*>(frame->ToolButtonPause),
                             static_cast<TControl*>(frame->ToolButton3)})
        EXPECT_EQ(button->GetEnabled(), c.Result) << button->GetName();
    EXPECT_TRUE(frame->ToolButtonStop->GetDown());
    EXPECT_FALSE(frame->ToolButtonPlay->GetDown());
    EXPECT_TRUE(ui.GetEntries().empty());
    EXPECT_EQ(mciGetOpenDeviceCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Posix, LoadSoundTest, ::testing::ValuesIn(LoadCases),
                         [](const auto& info) { return std::string(info.param.Title); });

using SoundFileTest = TFrameTest;

TEST_F(SoundFileTest, ScrollRangeFollowsTheCaptionsWidth)
{
    const AnsiString longName = "/" + std::string(200, 'x') + "/klang.wav";
    for (const AnsiString& name : {AnsiString("/a.wav"), AnsiString("/b/c.wav"), longName}) {
        ASSERT_TRUE(frame->LoadSound(name));
        EXPECT_EQ(frame->ScrollBoxSoundFileName->GetHorzScrollBar()->GetRange(), frame->SoundFileName->GetWidth())
            << name;
    }
    // The long one needs the scroll bar.
    EXPECT_GT(frame->SoundFileName->GetWidth(), frame->ScrollBoxSoundFileName->GetClientWidth());
}

TEST_F(SoundFileTest, OpenDialogAsksWithFilterDirectoryAndTitle)
{
    frame->SetSoundDir("/klang");
    ui.CancelFileDialog();
    frame->SpeedButtonLoadSound->UserClick();

    ASSERT_EQ(ui.GetEntries().size(), 1u);
    const auto& entry = ui.GetEntries()[0];
    EXPECT_EQ(entry.Kind, TScriptedUserInterface::TKind::OpenDialog);
    EXPECT_EQ(entry.Dialog.Title, "Sounddatei laden");
    EXPECT_EQ(entry.Dialog.InitialDir, "/klang");
    const std::vector<TFileFilter> filters = {{"Wave-Dateien (*.wav)", "*.wav"}, {"Alle Dateien (*.*)", "*.*"}};
    EXPECT_EQ(entry.Dialog.Filters, filters);
    EXPECT_TRUE(ui.AllAnswered());
}

TEST_F(SoundFileTest, CancelledOpenDialogChangesNothing)
{
    ui.CancelFileDialog();
    frame->SpeedButtonLoadSound->UserClick();
    EXPECT_EQ(Caption(), "");
    EXPECT_EQ(frame->GetSoundDir(), scratch.Path().string());
    EXPECT_FALSE(frame->ToolButtonPlay->GetEnabled());
    EXPECT_TRUE(ui.AllAnswered());
}

TEST_F(SoundFileTest, ConfirmedFileSetsSoundDirForTheNextOpening)
{
    std::filesystem::create_directory(scratch.Path() / "klang");
    const AnsiString chosen = Tone("klang/ton.wav", 0.1);
    ui.ConfirmFileDialog(chosen);
    frame->SpeedButtonLoadSound->UserClick();

    EXPECT_EQ(Caption(), chosen);
    EXPECT_EQ(frame->GetSoundDir(), (scratch.Path() / "klang").string() + "/");
    EXPECT_TRUE(frame->ToolButtonPlay->GetEnabled());

    // The next opening starts in that directory and offers the file chosen before.
    ui.CancelFileDialog();
    frame->SpeedButtonLoadSound->UserClick();
    ASSERT_EQ(ui.GetEntries().size(), 2u);
    EXPECT_EQ(ui.GetEntries()[1].Dialog.InitialDir, (scratch.Path() / "klang").string() + "/");
    EXPECT_EQ(ui.GetEntries()[1].Dialog.FileName, chosen);
    EXPECT_EQ(Caption(), chosen);
    EXPECT_TRUE(ui.AllAnswered());
}

TEST_F(SoundFileTest, LoadWhilePlayingChangesOnlyTheCaption)
{
    const AnsiString first = Tone("erster.wav", 5);
    const AnsiString second = Tone("zweiter.wav", 0.2);
    ASSERT_TRUE(frame->LoadSound(first));
    frame->ToolButtonPlay->UserClick();
    ASSERT_EQ(mciGetOpenDeviceCount(), 1u);

    ASSERT_TRUE(frame->LoadSound(second));
    EXPECT_EQ(Caption(), second);
    EXPECT_EQ(mciGetOpenDeviceCount(), 1u);
    EXPECT_TRUE(frame->ToolButtonPlay->GetDown());
    EXPECT_FALSE(frame->StartPlay());  // still playing the first file

    // After a stop the next start plays the new file, which ends on its own.
    frame->ToolButtonStop->UserClick();
    frame->ToolButtonPlay->UserClick();
    EXPECT_EQ(mciGetOpenDeviceCount(), 1u);
    EXPECT_TRUE(WaitUntil([&] { return frame->ToolButtonStop->GetDown() && mciGetOpenDeviceCount() == 0; }));
    EXPECT_TRUE(ui.GetEntries().empty());
}

}  // namespace
}  // namespace frame_test
