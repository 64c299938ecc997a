#include "MCIFrameKomp.h"

#include <algorithm>
#include <cstdio>

#include <vcl/SysUtils.h>

#include "FreeFileName.h"

namespace {

// Both sliders run from 0 to this; loudness 0 is the full level, balance 0 the left channel alone.
constexpr int VolumeSliderMax = 65535;
constexpr Cardinal ChannelMax = 0xFFFF;

template <class Record>
DWORD_PTR RecordAddress(Record& record)
{
    return reinterpret_cast<DWORD_PTR>(&record);
}

// A command that needs no more than its callback field (0), carried out before the call returns.
MCIERROR SendWaitCommand(MCIDEVICEID device, UINT command)
{
    MCI_GENERIC_PARMS generic{};
    generic.dwCallback = 0;
    return mciSendCommandA(device, command, MCI_WAIT, RecordAddress(generic));
}

// The recording format that the three radio groups' item indices choose (-1: none chosen).
MCI_WAVE_SET_PARMS RecordFormat(int channelsIndex, int samplesPerSecIndex, int bitsPerSampleIndex)
{
    MCI_WAVE_SET_PARMS format{};
    format.dwCallback = 0;
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<std::uint16_t>(channelsIndex + 1);
    format.nSamplesPerSec = 22050;
    format.wBitsPerSample = 8;
    switch (samplesPerSecIndex) {
    case 0: format.nSamplesPerSec = 8000; break;
    case 1: format.nSamplesPerSec = 11025; break;
    case 2: format.nSamplesPerSec = 22050; break;
    case 3: format.nSamplesPerSec = 44100; break;
    default: break;
    }
    switch (bitsPerSampleIndex) {
    case 0: format.wBitsPerSample = 8; break;
    case 1: format.wBitsPerSample = 16; break;
    default: break;
    }
    format.nBlockAlign = static_cast<std::uint16_t>(format.nChannels * (format.wBitsPerSample / 8));
    format.nAvgBytesPerSec = format.nBlockAlign * format.nSamplesPerSec;
    return format;
}

constexpr DWORD RecordFormatFlags = MCI_WAIT | MCI_WAVE_SET_FORMATTAG | MCI_WAVE_SET_CHANNELS |
                                    MCI_WAVE_SET_SAMPLESPERSEC | MCI_WAVE_SET_AVGBYTESPERSEC |
                                    MCI_WAVE_SET_BLOCKALIGN | MCI_WAVE_SET_BITSPERSAMPLE;

}  // namespace

const TClassInfo& TTonwerkFrameKomp::StaticClass()
{
    using F = TTonwerkFrameKomp;
    static const TClassInfo info = TClassBuilder<F, TFrame>("TTonwerkFrameKomp")
                                       .Field("SoundFileInfo", &F::SoundFileInfo)
                                       .Field("ScrollBoxSoundFileName", &F::ScrollBoxSoundFileName)
                                       .Field("SoundFileName", &F::SoundFileName)
                                       .Field("ImageListSoundbuttons", &F::ImageListSoundbuttons)
                                       .Field("SoundSpeichernDialog", &F::SoundSpeichernDialog)
                                       .Field("SoundOeffnenDialog", &F::SoundOeffnenDialog)
                                       .Field("PanelTrackbars", &F::PanelTrackbars)
                                       .Field("PanelModus", &F::PanelModus)
                                       .Field("ToolBar1", &F::ToolBar1)
                                       .Field("ToolButtonPlay", &F::ToolButtonPlay)
                                       .Field("ToolButtonStop", &F::ToolButtonStop)
                                       .Field("ToolButton1", &F::ToolButton1)
                                       .Field("ToolButtonPause", &F::ToolButtonPause)
                                       .Field("ToolButton3", &F::ToolButton3)
                                       .Field("ToolButtonRecord", &F::ToolButtonRecord)
                                       .Field("SpeedButtonLoadSound", &F::SpeedButtonLoadSound)
                                       .Field("SpeedButtonSoundOnOff", &F::SpeedButtonSoundOnOff)
                                       .Field("RadioGroupMonoStereo", &F::RadioGroupMonoStereo)
                                       .Field("RadioGroupSamplesPerSec", &F::RadioGroupSamplesPerSec)
                                       .Field("RadioGroupBitsPerSample", &F::RadioGroupBitsPerSample)
                                       .Field("TrackBarLoudness", &F::TrackBarLoudness)
                                       .Field("TrackBarBalance", &F::TrackBarBalance)
                                       .Field("LabelLautstaerke", &F::LabelLautstaerke)
                                       .Field("Label1", &F::Label1)
                                       .Method("SpeedButtonLoadSoundClick", &F::SpeedButtonLoadSoundClick)
                                       .Method("SpeedButtonSoundOnOffClick", &F::SpeedButtonSoundOnOffClick)
                                       .Method("ToolButtonRecordClick", &F::ToolButtonRecordClick)
                                       .Method("SetRecordFormat", &F::SetRecordFormat)
                                       .Method("ToolButtonPauseClick", &F::ToolButtonPauseClick)
                                       .Method("ToolButtonStopClick", &F::ToolButtonStopClick)
                                       .Method("ToolButtonPlayClick", &F::ToolButtonPlayClick)
                                       .Method("TrackBarLoudnessChange", &F::TrackBarLoudnessChange)
                                       .Method("TrackBarLoudnessKeyDown", &F::TrackBarLoudnessKeyDown)
                                       .Method("TrackBarBalanceKeyDown", &F::TrackBarBalanceKeyDown)
                                       .Method("ButtonOkClick", &F::ButtonOkClick)
                                       .Event("OnEndRecord", &F::SetOnEndRecord)
                                       .Property("ShowPosition", &F::SetShowPosition);
    return info;
}

VCL_REGISTER_CLASS(TTonwerkFrameKomp);

// ---------------------------------------------------------------------------------------------
// Construction, destruction, the file line

TTonwerkFrameKomp::TTonwerkFrameKomp(TComponent* Owner)
    : TFrame(Owner), FDeviceID(0), FSavedLoudness(0), FPlaying(false), FRecording(false), FPaused(false)
{
    InitInheritedComponent(this, StaticClass());
    SetFileButtonsEnabled(false);
    SetUpVolume();
    FSoundDir = GetCurrentDir();
}

TTonwerkFrameKomp::~TTonwerkFrameKomp()
{
    // A recording still running is dropped: no event, no save.
    if (FDeviceID != 0) {
        SendWaitCommand(FDeviceID, MCI_STOP);
        SendWaitCommand(FDeviceID, MCI_CLOSE);
    }
}

bool TTonwerkFrameKomp::LoadSound(AnsiString name)
{
    if (name.empty())
        return false;
    const AnsiString directory = ExtractFilePath(name);
    if (!directory.empty()) {
        FSoundDir = directory;
        ShowSoundFileName(name);
    } else {
        ShowSoundFileName(FSoundDir + PathDelim + name);
    }
    SetFileButtonsEnabled(true);
    return true;
}

void TTonwerkFrameKomp::ShowSoundFileName(const AnsiString& name)
{
    SoundFileName->SetCaption(name);
    // The label has sized itself to the caption; a long path can then be scrolled.
    ScrollBoxSoundFileName->GetHorzScrollBar()->SetRange(SoundFileName->GetWidth());
}

void TTonwerkFrameKomp::SpeedButtonLoadSoundClick(TObject* /*Sender*/)
{
    SoundOeffnenDialog->SetFilter(SOUND_FILE_FILTER);
    SoundOeffnenDialog->SetInitialDir(FSoundDir);
    SoundOeffnenDialog->SetTitle("Sounddatei laden");
    if (!SoundOeffnenDialog->Execute())
        return;
    if (!SoundOeffnenDialog->GetFileName().empty())
        LoadSound(SoundOeffnenDialog->GetFileName());
}

void TTonwerkFrameKomp::SetFileButtonsEnabled(bool enable)
{
    // The bar's last three controls (record, load, mute) always stay enabled.
    for (int index = 0; index < ToolBar1->GetButtonCount() - 3; ++index)
        ToolBar1->GetButton(index)->SetEnabled(enable);
}

void TTonwerkFrameKomp::ShowMciError(MCIERROR code)
{
    char text[1024] = {};
    mciGetErrorStringA(code, text, sizeof text);
    ShowMessage(text);
}

void TTonwerkFrameKomp::ButtonOkClick(TObject* /*Sender*/)
{
    if (auto* form = dynamic_cast<TForm*>(GetOwner()))
        form->Close();
}

// ---------------------------------------------------------------------------------------------
// Playback and transport

bool TTonwerkFrameKomp::StartPlay()
{
    // A running recording is never given up for a playback.
    if (FPlaying || FRecording)
        return false;
    FPlaying = true;
    ToolButtonPlay->SetDown(true);
    ToolButtonStop->SetDown(false);
    ToolBar1->Update();

    // The name goes to the open command unchanged, whatever its length.
    const AnsiString elementName = SoundFileName->GetCaption();
    if (!elementName.empty()) {
        MCI_OPEN_PARMS open{};
        open.dwCallback = 0;
        open.wDeviceID = 0;
        open.lpstrDeviceType = nullptr;
        open.lpstrElementName = elementName.c_str();
        open.lpstrAlias = nullptr;
        const MCIERROR result = mciSendCommandA(0, MCI_OPEN, MCI_OPEN_ELEMENT | MCI_WAIT, RecordAddress(open));
        if (result != 0) {
            ShowMciError(result);
            FDeviceID = 0;
            return false;
        }
        FDeviceID = open.wDeviceID;
    }

    MCI_PLAY_PARMS play{};
    play.dwCallback = reinterpret_cast<DWORD_PTR>(GetHandle());
    play.dwFrom = 0;
    play.dwTo = 0;
    const MCIERROR result = mciSendCommandA(FDeviceID, MCI_PLAY, MCI_NOTIFY, RecordAddress(play));
    if (result != 0) {
        ShowMciError(result);
        return false;
    }
    FollowDevice();
    return true;
}

void TTonwerkFrameKomp::ToolButtonPlayClick(TObject* /*Sender*/)
{
    // Refused during a recording: the click's press is taken back, as no playback runs.
    if (!StartPlay() && FRecording)
        ToolButtonPlay->SetDown(false);
}

void TTonwerkFrameKomp::ToolButtonPauseClick(TObject* /*Sender*/)
{
    ToolBar1->Update();
    if (ToolButtonPause->GetDown()) {
        if (FPlaying) {
            ToolButtonPlay->SetEnabled(false);
            ToolButtonPlay->SetDown(false);
        }
        if (FRecording) {
            ToolButtonRecord->SetEnabled(false);
            ToolButtonRecord->SetDown(false);
        }
        FPaused = true;
        SendWaitCommand(FDeviceID, MCI_PAUSE);
    } else {
        if (FPlaying) {
            ToolButtonPlay->SetDown(true);
            ToolButtonPlay->SetEnabled(true);
        }
        if (FRecording) {
            ToolButtonRecord->SetDown(true);
            ToolButtonRecord->SetEnabled(true);
        }
        // FPaused stays set until the resume's own successful notice arrives.
        MCI_GENERIC_PARMS resume{};
        resume.dwCallback = reinterpret_cast<DWORD_PTR>(GetHandle());
        mciSendCommandA(FDeviceID, MCI_RESUME, MCI_NOTIFY, RecordAddress(resume));
    }
}

void TTonwerkFrameKomp::StopSound()
{
    if (FPlaying) {
        ToolButtonPause->SetDown(false);
        SendWaitCommand(FDeviceID, MCI_STOP);
        SendWaitCommand(FDeviceID, MCI_CLOSE);
        FPlaying = false;
    }
    if (FRecording)
        FinishRecording();
    FDeviceID = 0;
    FollowDevice();
}

void TTonwerkFrameKomp::ToolButtonStopClick(TObject* /*Sender*/)
{
    StopSound();
}

void TTonwerkFrameKomp::WndProc(TMessage& Message)
{
    if (Message.Msg != MM_MCINOTIFY) {
        TFrame::WndProc(Message);
        return;
    }
    if (Message.WParam == MCI_NOTIFY_FAILURE && FRecording)
        ShowRecordingFailure();
    if (Message.WParam != MCI_NOTIFY_SUCCESSFUL)
        return;
    if (FPlaying) {
        if (FPaused) {
            // The notice of the resume command, not the end of the playback.
            FPaused = false;
        } else {
            ToolButtonStop->SetDown(true);
            ToolButtonStop->Click();
        }
    }
    if (FRecording && FPaused)
        FPaused = false;
}

// ---------------------------------------------------------------------------------------------
// Recording and saving

// A recording that failed (its disk full, its input gone) holds what it took in up to then: the
// user learns why it stopped, and stops it to save that as usual.
void TTonwerkFrameKomp::ShowRecordingFailure()
{
    MCI_STATUS_PARMS status{};
    status.dwCallback = 0;
    status.dwItem = MCI_WAVE_STATUS_FAILURE;
    const MCIERROR result = mciSendCommandA(FDeviceID, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, RecordAddress(status));
    const MCIERROR failure = result != 0 ? result : static_cast<MCIERROR>(status.dwReturn);
    if (failure != 0)
        ShowMciError(failure);
}

bool TTonwerkFrameKomp::StartRecord()
{
    // A running recording is never ended or lost by a second start; a playback ends first, so
    // that the one device identifier names the recording.
    if (FRecording)
        return false;
    if (FPlaying) {
        StopSound();
        // Over, as after a stop click; the tool bar releases play. A recording raises stop again.
        ToolButtonStop->SetDown(true);
    }

    SoundFileName->SetCaption("Unnamed.wav");
    MCI_OPEN_PARMS open{};
    open.dwCallback = 0;
    open.wDeviceID = 0;
    open.lpstrDeviceType = "waveaudio";
    open.lpstrElementName = "";
    open.lpstrAlias = nullptr;
    MCIERROR result = mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT | MCI_WAIT, RecordAddress(open));
    if (result != 0) {
        ShowMciError(result);
        return false;
    }
    FDeviceID = open.wDeviceID;
    SetRecordFormat(this);

    MCI_RECORD_PARMS record{};
    record.dwCallback = reinterpret_cast<DWORD_PTR>(GetHandle());
    record.dwFrom = 0;
    record.dwTo = 0;
    result = mciSendCommandA(FDeviceID, MCI_RECORD, MCI_NOTIFY, RecordAddress(record));
    if (result != 0) {
        // No recording runs: nothing may look as if one did, and the other buttons stay as the
        // click found them.
        ShowMciError(result);
        SendWaitCommand(FDeviceID, MCI_CLOSE);
        FDeviceID = 0;
        ToolButtonRecord->SetDown(false);
        return false;
    }
    SetFileButtonsEnabled(true);
    ToolButtonStop->SetDown(false);
    FRecording = true;
    FollowDevice();
    return true;
}

void TTonwerkFrameKomp::ToolButtonRecordClick(TObject* /*Sender*/)
{
    StartRecord();
}

void TTonwerkFrameKomp::SetRecordFormat(TObject* /*Sender*/)
{
    MCI_WAVE_SET_PARMS format = RecordFormat(RadioGroupMonoStereo->GetItemIndex(),
                                             RadioGroupSamplesPerSec->GetItemIndex(),
                                             RadioGroupBitsPerSample->GetItemIndex());
    if (FDeviceID == 0)
        return;
    const MCIERROR result = mciSendCommandA(FDeviceID, MCI_SET, RecordFormatFlags, RecordAddress(format));
    if (result != 0)
        ShowMciError(result);
}

void TTonwerkFrameKomp::FinishRecording()
{
    ToolButtonRecord->SetDown(false);
    SendWaitCommand(FDeviceID, MCI_STOP);

    bool doStandard = true;
    AnsiString SoundName = SoundFileName->GetCaption();
    if (FOnEndRecord)
        FOnEndRecord(this, doStandard, SoundName);
    // A cancel keeps the proposed name, which is saved all the same, but no one chose to replace
    // a file of that name.
    const bool cancelled = doStandard && !AskForSaveName(SoundName);
    SaveRecording(SoundName, cancelled);

    SendWaitCommand(FDeviceID, MCI_CLOSE);
    FRecording = false;
}

bool TTonwerkFrameKomp::AskForSaveName(AnsiString& soundName)
{
    SoundSpeichernDialog->SetFilter(SOUND_FILE_FILTER);
    SoundSpeichernDialog->SetInitialDir(FSoundDir);
    SoundSpeichernDialog->SetFileName(soundName);
    SoundSpeichernDialog->SetTitle("Sounddatei speichern");
    if (!SoundSpeichernDialog->Execute())
        return false;
    soundName = SoundSpeichernDialog->GetFileName();
    FSoundDir = ExtractFilePath(soundName);
    return true;
}

void TTonwerkFrameKomp::SaveRecording(AnsiString soundName, bool keepExisting)
{
    while (!soundName.empty()) {
        if (ExtractFileExt(soundName).empty())
            soundName += ".wav";
        if (keepExisting)
            soundName = FirstFreeFileName(soundName);
        MCI_SAVE_PARMS save{};
        save.dwCallback = 0;
        save.lpfilename = soundName.c_str();
        const MCIERROR result = mciSendCommandA(FDeviceID, MCI_SAVE, MCI_SAVE_FILE | MCI_WAIT, RecordAddress(save));
        if (result == 0) {
            ShowSoundFileName(soundName);
            return;
        }
        // The file line keeps naming what it named; the user may choose another place, or
        // cancel and so give the recording up.
        ShowMciError(result);
        if (!AskForSaveName(soundName))
            return;
        keepExisting = false;
    }
}

// ---------------------------------------------------------------------------------------------
// Volume, balance and mute

void TTonwerkFrameKomp::SetUpVolume()
{
    DWORD volume = 0;
    // A volume that cannot be read counts as full level in both channels.
    if (waveOutGetVolume(0, &volume) != MMSYSERR_NOERROR)
        volume = 0xFFFFFFFF;
    const Cardinal left = volume & ChannelMax;
    const Cardinal right = volume >> 16;

    for (TTrackBar* slider : {TrackBarLoudness, TrackBarBalance}) {
        slider->SetMax(VolumeSliderMax);
        const int max = slider->GetMax();
        slider->SetFrequency(max / 6);
        slider->SetLineSize(max / 20);
        slider->SetPageSize(max / 5);
    }

    TrackBarLoudness->SetPosition(TrackBarLoudness->GetMax() - static_cast<int>(std::max(left, right)));
    FSavedLoudness = TrackBarLoudness->GetPosition();

    const Cardinal max = static_cast<Cardinal>(TrackBarBalance->GetMax());
    Cardinal balance;
    if (left == 0 && right == 0)
        balance = max / 2;
    else if (left > right)
        balance = (max * right / left) / 2;
    else
        balance = max - (max * left / right) / 2;
    TrackBarBalance->SetPosition(static_cast<int>(balance));
}

void TTonwerkFrameKomp::TrackBarLoudnessChange(TObject* /*Sender*/)
{
    const Cardinal level = static_cast<Cardinal>(TrackBarLoudness->GetMax() - TrackBarLoudness->GetPosition());
    const Cardinal max = static_cast<Cardinal>(TrackBarBalance->GetMax());
    const Cardinal position = static_cast<Cardinal>(TrackBarBalance->GetPosition());
    const Cardinal half = max / 2;
    Cardinal left;
    Cardinal right;
    if (position < half) {
        left = level;
        right = level * (2 * position) / max;
    } else {
        right = level;
        left = level * (2 * (max - position)) / max;
    }
    left = std::min(left, ChannelMax);
    right = std::min(right, ChannelMax);
    waveOutSetVolume(0, right * 65536 + left);
}

void TTonwerkFrameKomp::SpeedButtonSoundOnOffClick(TObject* /*Sender*/)
{
    if (SpeedButtonSoundOnOff->GetDown()) {
        FSavedLoudness = TrackBarLoudness->GetPosition();
        // Muted means a tenth of the full level, not silence.
        TrackBarLoudness->SetPosition(TrackBarLoudness->GetMax() - TrackBarLoudness->GetMax() / 10);
    } else {
        TrackBarLoudness->SetPosition(FSavedLoudness);
    }
}

void TTonwerkFrameKomp::TrackBarLoudnessKeyDown(TObject* /*Sender*/, Word& Key, TShiftState /*Shift*/)
{
    // The loudness slider is vertical: sideways keys do nothing.
    if (Key == VK_LEFT || Key == VK_RIGHT)
        Key = 0;
}

void TTonwerkFrameKomp::TrackBarBalanceKeyDown(TObject* /*Sender*/, Word& Key, TShiftState /*Shift*/)
{
    // Page Up moves the balance to the right, as it moves the loudness up; the vertical keys do
    // nothing on the horizontal slider.
    switch (Key) {
    case VK_PRIOR: Key = VK_NEXT; break;
    case VK_NEXT: Key = VK_PRIOR; break;
    case VK_UP:
    case VK_DOWN: Key = 0; break;
    default: break;
    }
}

// ---------------------------------------------------------------------------------------------
// The position row

namespace {

// The row follows the device this often.
constexpr Cardinal PositionInterval = 50;
// Track bar keys: an arrow moves a second, Page Up and Page Down five.
constexpr int PositionLineSize = 1000;
constexpr int PositionPageSize = 5000;
// The largest level an 8-bit sample reaches (127 * 256): a sound of 8 bits, recorded or played,
// clips there.
constexpr int ClippedLevel = 32512;

// The row's panel places its controls from the right edge in, at every width it gets: the level
// meter keeps as much room to that edge as to the top and bottom, the time stands before it, and
// the track bar takes what is left.
class TPositionRow : public TPanel {
public:
    using TPanel::TPanel;

    void Arrange(TTrackBar& trackBar, TLabel& time, TLevelMeter& meter)
    {
        FTrackBar = &trackBar;
        FTime = &time;
        FMeter = &meter;
        Realign();
    }

protected:
    void AlignControls(TRect& rect) override
    {
        TPanel::AlignControls(rect);
        if (FMeter == nullptr)
            return;
        const int meterMargin = (rect.Height() - MeterHeight) / 2;
        const int meterLeft = rect.Right - meterMargin - MeterWidth;
        FMeter->SetBounds(meterLeft, rect.Top + meterMargin, MeterWidth, MeterHeight);
        const int timeLeft = meterLeft - TimeGap - TimeWidth;
        FTime->SetBounds(timeLeft, rect.Top + (rect.Height() - TimeHeight + 1) / 2, TimeWidth, TimeHeight);
        FTrackBar->SetBounds(rect.Left, rect.Top, std::max(timeLeft - TrackBarGap - rect.Left, 0), rect.Height());
    }

private:
    static constexpr int MeterWidth = 62;
    static constexpr int MeterHeight = 16;
    static constexpr int TimeWidth = 70;  // "10:00 / 10:00"
    static constexpr int TimeHeight = 13;
    static constexpr int TimeGap = 2;
    static constexpr int TrackBarGap = 4;

    TTrackBar* FTrackBar = nullptr;
    TLabel* FTime = nullptr;
    TLevelMeter* FMeter = nullptr;
};

}  // namespace

AnsiString TTonwerkFrameKomp::FormatPlayTime(DWORD milliseconds)
{
    const DWORD seconds = milliseconds / 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%u:%02u", static_cast<unsigned>(seconds / 60), static_cast<unsigned>(seconds % 60));
    return text;
}

void TTonwerkFrameKomp::SetShowPosition(bool value)
{
    if (value == FShowPosition)
        return;
    FShowPosition = value;
    if (value)
        BuildPositionRow();
    else
        RemovePositionRow();
}

// Built here rather than in the layout record, so that a panel without the row is the one of the
// record, component for component.
void TTonwerkFrameKomp::BuildPositionRow()
{
    SetHeight(GetHeight() + PositionRowHeight);
    PanelTrackbars->SetTop(PanelTrackbars->GetTop() + PositionRowHeight);

    auto* row = new TPositionRow(this);
    PanelPosition = row;
    PanelPosition->SetName("PanelPosition");
    PanelPosition->SetBevelInner(bvLowered);
    PanelPosition->SetHeight(PositionRowHeight);
    PanelPosition->SetAlign(alTop);  // after the file line: the last of the panel's controls
    PanelPosition->SetParent(this);

    TrackBarPosition = new TTrackBar(this);
    TrackBarPosition->SetName("TrackBarPosition");
    TrackBarPosition->SetTickStyle(tsNone);
    TrackBarPosition->SetLineSize(PositionLineSize);
    TrackBarPosition->SetPageSize(PositionPageSize);
    TrackBarPosition->OnChange = TNotifyEvent(this, &TTonwerkFrameKomp::TrackBarPositionChange);
    TrackBarPosition->SetParent(PanelPosition);

    LabelPosition = new TLabel(this);
    LabelPosition->SetName("LabelPosition");
    LabelPosition->SetAutoSize(false);
    LabelPosition->SetParent(PanelPosition);

    LevelMeterSound = new TLevelMeter(this);
    LevelMeterSound->SetName("LevelMeterSound");
    LevelMeterSound->SetClipLevel(ClippedLevel);
    LevelMeterSound->SetParent(PanelPosition);
    row->Arrange(*TrackBarPosition, *LabelPosition, *LevelMeterSound);

    TimerPosition = new TTimer(this);
    TimerPosition->SetName("TimerPosition");
    TimerPosition->SetEnabled(false);
    TimerPosition->SetInterval(PositionInterval);
    TimerPosition->SetOnTimer(TNotifyEvent(this, &TTonwerkFrameKomp::PositionTimerTick));

    FollowDevice();
}

void TTonwerkFrameKomp::RemovePositionRow()
{
    delete TimerPosition;
    delete PanelPosition;  // with the track bar, the label and the meter on it
    TimerPosition = nullptr;
    PanelPosition = nullptr;
    TrackBarPosition = nullptr;
    LabelPosition = nullptr;
    LevelMeterSound = nullptr;
    PanelTrackbars->SetTop(PanelTrackbars->GetTop() - PositionRowHeight);
    SetHeight(GetHeight() - PositionRowHeight);
}

void TTonwerkFrameKomp::FollowDevice()
{
    if (TimerPosition == nullptr)
        return;
    TimerPosition->SetEnabled(FDeviceID != 0);
    if (FDeviceID != 0)
        ShowDeviceState();
    else
        ShowIdleRow();
}

void TTonwerkFrameKomp::PositionTimerTick(TObject* /*Sender*/) { ShowDeviceState(); }

bool TTonwerkFrameKomp::DeviceStatus(DWORD item, DWORD_PTR& value) const
{
    MCI_STATUS_PARMS status{};
    status.dwCallback = 0;
    status.dwItem = item;
    if (mciSendCommandA(FDeviceID, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, RecordAddress(status)) != 0)
        return false;
    value = status.dwReturn;
    return true;
}

// A status the device cannot give leaves the row as it was: twenty error boxes a second would
// help nobody, and the transport's own commands report what goes wrong.
void TTonwerkFrameKomp::ShowDeviceState()
{
    // The level of what is recorded or heard, as the device measures it.
    DWORD_PTR level = 0;
    if (DeviceStatus(MCI_WAVE_STATUS_LEVEL, level))
        LevelMeterSound->SetLevels(static_cast<int>(level & 0xFFFF), static_cast<int>((level >> 16) & 0xFFFF));
    DWORD_PTR length = 0;
    if (FRecording) {
        TrackBarPosition->SetEnabled(false);
        if (DeviceStatus(MCI_STATUS_LENGTH, length))
            LabelPosition->SetCaption(FormatPlayTime(static_cast<DWORD>(length)));
        return;
    }
    DWORD_PTR position = 0;
    if (!FPlaying || !DeviceStatus(MCI_STATUS_LENGTH, length) || !DeviceStatus(MCI_STATUS_POSITION, position))
        return;
    FShowingDevicePosition = true;
    TrackBarPosition->SetMax(static_cast<int>(length));
    TrackBarPosition->SetPosition(static_cast<int>(position));
    FShowingDevicePosition = false;
    TrackBarPosition->SetEnabled(true);
    LabelPosition->SetCaption(FormatPlayTime(static_cast<DWORD>(position)) + " / " +
                              FormatPlayTime(static_cast<DWORD>(length)));
}

void TTonwerkFrameKomp::ShowIdleRow()
{
    FShowingDevicePosition = true;
    TrackBarPosition->SetPosition(0);
    FShowingDevicePosition = false;
    TrackBarPosition->SetEnabled(false);
    LabelPosition->SetCaption("");
    LevelMeterSound->Reset();
}

void TTonwerkFrameKomp::TrackBarPositionChange(TObject* /*Sender*/)
{
    // Only the user's moves seek, and only a playback, running or paused.
    if (FShowingDevicePosition || FDeviceID == 0 || !FPlaying || FRecording)
        return;
    MCI_SEEK_PARMS seek{};
    seek.dwCallback = 0;
    seek.dwTo = static_cast<DWORD>(TrackBarPosition->GetPosition());
    const MCIERROR result = mciSendCommandA(FDeviceID, MCI_SEEK, MCI_TO | MCI_WAIT, RecordAddress(seek));
    if (result != 0) {
        ShowMciError(result);
        return;
    }
    ShowDeviceState();
}

// ---------------------------------------------------------------------------------------------

namespace Mciframekomp {
void Register()
{
    RegisterComponents("Sound", {&TTonwerkFrameKomp::StaticClass()});
}
}  // namespace Mciframekomp
