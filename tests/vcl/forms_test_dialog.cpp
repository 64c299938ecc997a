/*
 * Reads two layout records into strings during static initialisation, registers them as resources,
 * and defines the frame and the form that are filled from them. Each class describes its fields
 * and handlers by name in StaticClass, and its constructor hands that description to
 * InitInheritedComponent. The frame's handlers all report through Note, which appends to Calls, so
 * the order of the entries is the order of the events. The two key handlers also change the key
 * they are given, after logging it.
 */
#include "forms_test_dialog.h"

#include <span>
#include <string>

#include "record_files.h"

namespace {

// Runs before main, so a record that can't be opened throws where nothing can catch it and ends
// the program. The strings stand above kRegistered because objects at namespace scope in one
// source file are initialised from top to bottom.
const std::string kFrameRecord = vcltest::ReadRecordFile(FRAME_RECORD_FILE);
const std::string kDialogRecord = vcltest::ReadRecordFile(DIALOG_RECORD_FILE);

// A view, not a copy: the string must outlive the span. The explicit size keeps zero bytes inside
// a record from cutting it short.
std::span<const Byte> Bytes(const std::string& text) { return {reinterpret_cast<const Byte*>(text.data()), text.size()}; }

// The stand-ins go by the real classes' names, so that the real records load into them as
// they are.
const bool kRegistered = [] {
    RegisterResource(TResourceType::RCData, "TTONWERKFRAMEKOMP", Bytes(kFrameRecord), FRAME_RECORD_FILE);
    RegisterResource(TResourceType::RCData, "TFORMSOUNDDLG", Bytes(kDialogRecord), DIALOG_RECORD_FILE);
    return true;
}();

} // namespace

// The description is built once, on the first call. The strings are the names looked up from
// outside, while the member pointers give the C++ targets, so renaming a member leaves its string
// as it is.
const TClassInfo& TTestSoundFrame::StaticClass()
{
    static const TClassInfo info = TClassBuilder<TTestSoundFrame, TFrame>("TTonwerkFrameKomp")
                                       .Field("SoundFileInfo", &TTestSoundFrame::SoundFileInfo)
                                       .Field("ScrollBoxSoundFileName", &TTestSoundFrame::ScrollBoxSoundFileName)
                                       .Field("SoundFileName", &TTestSoundFrame::SoundFileName)
                                       .Field("ImageListSoundbuttons", &TTestSoundFrame::ImageListSoundbuttons)
                                       .Field("SoundSpeichernDialog", &TTestSoundFrame::SoundSpeichernDialog)
                                       .Field("SoundOeffnenDialog", &TTestSoundFrame::SoundOeffnenDialog)
                                       .Field("PanelTrackbars", &TTestSoundFrame::PanelTrackbars)
                                       .Field("PanelModus", &TTestSoundFrame::PanelModus)
                                       .Field("ToolBar1", &TTestSoundFrame::ToolBar1)
                                       .Field("ToolButtonPlay", &TTestSoundFrame::ToolButtonPlay)
                                       .Field("ToolButtonStop", &TTestSoundFrame::ToolButtonStop)
                                       .Field("ToolButton1", &TTestSoundFrame::ToolButton1)
                                       .Field("ToolButtonPause", &TTestSoundFrame::ToolButtonPause)
                                       .Field("ToolButton3", &TTestSoundFrame::ToolButton3)
                                       .Field("ToolButtonRecord", &TTestSoundFrame::ToolButtonRecord)
                                       .Field("SpeedButtonLoadSound", &TTestSoundFrame::SpeedButtonLoadSound)
                                       .Field("SpeedButtonSoundOnOff", &TTestSoundFrame::SpeedButtonSoundOnOff)
                                       .Field("RadioGroupMonoStereo", &TTestSoundFrame::RadioGroupMonoStereo)
                                       .Field("RadioGroupSamplesPerSec", &TTestSoundFrame::RadioGroupSamplesPerSec)
                                       .Field("RadioGroupBitsPerSample", &TTestSoundFrame::RadioGroupBitsPerSample)
                                       .Field("TrackBarLoudness", &TTestSoundFrame::TrackBarLoudness)
                                       .Field("TrackBarBalance", &TTestSoundFrame::TrackBarBalance)
                                       .Field("LabelLautstaerke", &TTestSoundFrame::LabelLautstaerke)
                                       .Field("Label1", &TTestSoundFrame::Label1)
                                       .Method("SpeedButtonLoadSoundClick", &TTestSoundFrame::SpeedButtonLoadSoundClick)
                                       .Method("SpeedButtonSoundOnOffClick", &TTestSoundFrame::SpeedButtonSoundOnOffClick)
                                       .Method("ToolButtonRecordClick", &TTestSoundFrame::ToolButtonRecordClick)
                                       .Method("SetRecordFormat", &TTestSoundFrame::SetRecordFormat)
                                       .Method("ToolButtonPauseClick", &TTestSoundFrame::ToolButtonPauseClick)
                                       .Method("ToolButtonStopClick", &TTestSoundFrame::ToolButtonStopClick)
                                       .Method("ToolButtonPlayClick", &TTestSoundFrame::ToolButtonPlayClick)
                                       .Method("TrackBarLoudnessChange", &TTestSoundFrame::TrackBarLoudnessChange)
                                       .Method("TrackBarLoudnessKeyDown", &TTestSoundFrame::TrackBarLoudnessKeyDown)
                                       .Method("TrackBarBalanceKeyDown", &TTestSoundFrame::TrackBarBalanceKeyDown);
    return info;
}
VCL_REGISTER_CLASS(TTestSoundFrame);

// Loading belongs in the constructor's body: by then the members' nullptr initialisers have run.
// Pointers set from within the base constructor would be overwritten by them.
TTestSoundFrame::TTestSoundFrame(TComponent* owner) : TFrame(owner) { InitInheritedComponent(this, StaticClass()); }

void TTestSoundFrame::Note(const char* handler, TObject* sender, const std::string& state)
{
    // The sender must be a component, as the cast is unchecked. A pressed play button gives "Play
    // ToolButtonPlay down"; an empty state leaves no trailing space.
    Calls.push_back(std::string(handler) + " " + static_cast<TComponent*>(sender)->GetName() +
                    (state.empty() ? "" : " " + state));
}

namespace {
std::string DownState(TObject* sender)
{
    // Tool buttons and speed buttons each have their own GetDown, so the type is tested first.
    // Whatever isn't a tool button is taken for a speed button without a check.
    if (auto* tool = dynamic_cast<TToolButton*>(sender))
        return tool->GetDown() ? "down" : "up";
    return static_cast<TSpeedButton*>(sender)->GetDown() ? "down" : "up";
}
} // namespace

void TTestSoundFrame::SpeedButtonLoadSoundClick(TObject* Sender) { Note("Load", Sender, DownState(Sender)); }
void TTestSoundFrame::SpeedButtonSoundOnOffClick(TObject* Sender) { Note("Mute", Sender, DownState(Sender)); }
void TTestSoundFrame::ToolButtonRecordClick(TObject* Sender) { Note("Record", Sender, DownState(Sender)); }
void TTestSoundFrame::ToolButtonPauseClick(TObject* Sender) { Note("Pause", Sender, DownState(Sender)); }
void TTestSoundFrame::ToolButtonStopClick(TObject* Sender) { Note("Stop", Sender, DownState(Sender)); }
void TTestSoundFrame::ToolButtonPlayClick(TObject* Sender) { Note("Play", Sender, DownState(Sender)); }

void TTestSoundFrame::SetRecordFormat(TObject* Sender)
{
    // The sender's name in the entry tells radio groups apart when they share this handler, as in
    // "Format RadioGroupMonoStereo 1".
    Note("Format", Sender, std::to_string(static_cast<TRadioGroup*>(Sender)->GetItemIndex()));
}

void TTestSoundFrame::TrackBarLoudnessChange(TObject* Sender)
{
    Note("Change", Sender, std::to_string(static_cast<TTrackBar*>(Sender)->GetPosition()));
}

void TTestSoundFrame::TrackBarLoudnessKeyDown(TObject* Sender, Word& Key, TShiftState)
{
    // Logged before the key is changed, so the entry shows the key that arrived: the left arrow
    // gives "LoudnessKey TrackBarLoudness 37". Key is a reference, and setting it to 0 tells the
    // caller that the key is used up, so the bar doesn't move by it.
    Note("LoudnessKey", Sender, std::to_string(Key));
    if (Key == VK_LEFT || Key == VK_RIGHT)
        Key = 0;
}

void TTestSoundFrame::TrackBarBalanceKeyDown(TObject* Sender, Word& Key, TShiftState)
{
    // Page Up is logged as 33 but goes back to the caller as Page Down, 34. Other keys pass
    // unchanged.
    Note("BalanceKey", Sender, std::to_string(Key));
    if (Key == VK_PRIOR)
        Key = VK_NEXT;
}

const TClassInfo& TTestSoundDialog::StaticClass()
{
    static const TClassInfo info = TClassBuilder<TTestSoundDialog, TForm>("TFormSoundDlg")
                                       .Field("Button1", &TTestSoundDialog::Button1)
                                       .Field("Button2", &TTestSoundDialog::Button2)
                                       .Field("TonwerkFrameKomp1", &TTestSoundDialog::TonwerkFrameKomp1)
                                       .Method("Button1Click", &TTestSoundDialog::Button1Click)
                                       .Method("Button2Click", &TTestSoundDialog::Button2Click);
    return info;
}
VCL_REGISTER_CLASS(TTestSoundDialog);

TTestSoundDialog::TTestSoundDialog(TComponent* owner) : TForm(owner) { InitInheritedComponent(this, StaticClass()); }

void TTestSoundDialog::Button1Click(TObject*)
{
    // A first click with mrNone only sets mrOk and doesn't call Close. If the result is still set
    // at the next click, that click takes the other branch and closes the form.
    if (GetModalResult() != mrNone)
        Close();
    else
        SetModalResult(mrOk);
}

void TTestSoundDialog::Button2Click(TObject*) { Close(); }
