#include "forms_test_dialog.h"

#include "controls_support.h"

namespace {

// A 32 x 16 glyph of two pictures in 16 colours, in its stored form.
std::string GlyphData()
{
    TPixels glyph = vcltest::Pixels(32, 16, 0xFF808000u);
    glyph.At(8, 8) = 0xFF000000u;
    glyph.At(24, 8) = 0xFF808080u;
    return vcltest::Hex(vcltest::WithLength(vcltest::WriteBmp(glyph, 4, false, {0xFF808000u, 0xFF000000u, 0xFF808080u})));
}

// Nine 22 x 22 images in 16-bit colour, each with its index in the red of pixel 0,0, and a mask
// that makes the last column of every image transparent.
std::string ImageListData()
{
    TPixels images = vcltest::Pixels(9 * 22, 22, 0xFF00FF00u);
    TPixels mask = vcltest::Pixels(9 * 22, 22, 0xFF000000u);
    for (int i = 0; i < 9; ++i) {
        images.At(22 * i, 0) = 0xFF000000u | static_cast<std::uint32_t>(i * 8) << 16;
        for (int y = 0; y < 22; ++y)
            mask.At(22 * i + 21, y) = 0xFFFFFFFFu;
    }
    std::vector<Byte> data = vcltest::WriteBmp(images, 16);
    const std::vector<Byte> maskFile = vcltest::WriteBmp(mask, 1, false, {0xFF000000u, 0xFFFFFFFFu});
    data.insert(data.end(), maskFile.begin(), maskFile.end());
    return vcltest::Hex(data);
}

std::string ToolButton(const char* name, int left, const char* extra)
{
    return std::string("      object ") + name + ": TToolButton\n        Left = " + std::to_string(left) +
           "\n        Top = 2\n" + extra + "      end\n";
}

std::string Check(const char* hint, const char* caption, const char* down, int image, const char* onClick,
                  const char* allowAllUp = "", bool grouped = true)
{
    return std::string("        Hint = '") + hint + "'\n" + allowAllUp + "        Caption = '" + caption + "'\n" + down +
           (grouped ? "        Grouped = True\n" : "") + "        ImageIndex = " + std::to_string(image) +
           "\n        ParentShowHint = False\n        ShowHint = True\n        Style = tbsCheck\n        OnClick = " +
           onClick + "\n";
}

const std::string& FrameRecord()
{
    static const std::string text =
        "object TestSoundFrame: TTestSoundFrame\n"
        "  Left = 0\n  Top = 0\n  Width = 295\n  Height = 190\n  TabOrder = 0\n"
        "  object SoundFileInfo: TGroupBox\n"
        "    Left = 0\n    Top = 0\n    Width = 295\n    Height = 48\n    Align = alTop\n"
        "    Caption = 'Geladene Sounddatei'\n    TabOrder = 0\n"
        "    object ScrollBoxSoundFileName: TScrollBox\n"
        "      Left = 2\n      Top = 13\n      Width = 291\n      Height = 33\n"
        "      HorzScrollBar.Range = 285\n      HorzScrollBar.Tracking = True\n      VertScrollBar.Visible = False\n"
        "      Align = alBottom\n      AutoScroll = False\n      Color = clWhite\n      ParentColor = False\n"
        "      ParentShowHint = False\n      ShowHint = True\n      Hint = 'Pfadname der Sounddatei'\n"
        "      TabOrder = 0\n"
        "      object SoundFileName: TLabel\n"
        "        Left = 0\n        Top = 0\n        Width = 3\n        Height = 13\n"
        "        Color = clWhite\n        ParentColor = False\n"
        "      end\n"
        "    end\n"
        "  end\n"
        "  object PanelTrackbars: TPanel\n"
        "    Left = 193\n    Top = 48\n    Width = 94\n    Height = 142\n    BevelInner = bvLowered\n    TabOrder = 1\n"
        "    object LabelLautstaerke: TLabel\n"
        "      Left = 18\n      Top = 4\n      Width = 58\n      Height = 13\n      Caption = 'Wiedergabe'\n"
        "    end\n"
        "    object Label1: TLabel\n"
        "      Left = 28\n      Top = 84\n      Width = 39\n      Height = 13\n      Caption = 'Balance'\n"
        "    end\n"
        "    object TrackBarLoudness: TTrackBar\n"
        "      Left = 28\n      Top = 18\n      Width = 41\n      Height = 67\n"
        "      Hint = 'Wiedergabelautst'#228'rke'\n      Orientation = trVertical\n"
        "      ParentShowHint = False\n      Frequency = 1\n      Position = 0\n      SelEnd = 0\n      SelStart = 0\n"
        "      ShowHint = True\n      TabOrder = 0\n      TickMarks = tmBoth\n      TickStyle = tsAuto\n"
        "      OnChange = TrackBarLoudnessChange\n      OnKeyDown = TrackBarLoudnessKeyDown\n"
        "    end\n"
        "    object TrackBarBalance: TTrackBar\n"
        "      Left = 2\n      Top = 98\n      Width = 87\n      Height = 39\n      Hint = 'Balance'\n"
        "      ParentShowHint = False\n      Frequency = 1\n      Position = 0\n      SelEnd = 0\n      SelStart = 0\n"
        "      ShowHint = True\n      TabOrder = 1\n      TickMarks = tmBoth\n      TickStyle = tsAuto\n"
        "      OnChange = TrackBarLoudnessChange\n      OnKeyDown = TrackBarBalanceKeyDown\n"
        "    end\n"
        "  end\n"
        "  object PanelModus: TPanel\n"
        "    Left = 0\n    Top = 48\n    Width = 193\n    Height = 142\n    Align = alLeft\n    BevelInner = bvLowered\n"
        "    TabOrder = 2\n"
        "    object ToolBar1: TToolBar\n"
        "      Left = 2\n      Top = 106\n      Width = 189\n      Height = 34\n      Align = alBottom\n"
        "      ButtonHeight = 28\n      ButtonWidth = 29\n      Caption = 'ToolBar1'\n"
        "      Images = ImageListSoundbuttons\n      TabOrder = 0\n" +
        ToolButton("ToolButtonPlay", 0, Check("Play", "ToolButtonPlay", "", 0, "ToolButtonPlayClick").c_str()) +
        ToolButton("ToolButtonStop", 29,
                   Check("Stop", "ToolButtonStop", "        Down = True\n", 2, "ToolButtonStopClick").c_str()) +
        ToolButton("ToolButton1", 58,
                   "        Width = 8\n        Caption = 'ToolButton1'\n        ImageIndex = 9\n"
                   "        Style = tbsSeparator\n") +
        ToolButton("ToolButtonPause", 66,
                   Check("Pause", "ToolButtonPause", "", 1, "ToolButtonPauseClick", "        AllowAllUp = True\n", false)
                       .c_str()) +
        ToolButton("ToolButton3", 95,
                   "        Width = 8\n        Caption = 'ToolButton3'\n        ImageIndex = 11\n"
                   "        Style = tbsSeparator\n") +
        ToolButton("ToolButtonRecord", 103, Check("Record", "ToolButtonRecord", "", 7, "ToolButtonRecordClick").c_str()) +
        "      object SpeedButtonLoadSound: TSpeedButton\n"
        "        Left = 132\n        Top = 2\n        Width = 28\n        Height = 28\n"
        "        Hint = 'Eine Sounddatei laden'\n        Glyph.Data = " +
        GlyphData() +
        "\n        NumGlyphs = 2\n        ParentShowHint = False\n        ShowHint = True\n"
        "        OnClick = SpeedButtonLoadSoundClick\n"
        "      end\n"
        "      object SpeedButtonSoundOnOff: TSpeedButton\n"
        "        Left = 160\n        Top = 2\n        Width = 28\n        Height = 28\n        Hint = 'Mute'\n"
        "        AllowAllUp = True\n        GroupIndex = 2\n        Glyph.Data = " +
        GlyphData() +
        "\n        NumGlyphs = 2\n        ParentShowHint = False\n        ShowHint = True\n"
        "        OnClick = SpeedButtonSoundOnOffClick\n"
        "      end\n"
        "    end\n"
        "    object RadioGroupMonoStereo: TRadioGroup\n"
        "      Left = 6\n      Top = 4\n      Width = 79\n      Height = 49\n      Hint = 'Aufnahmemodus'\n"
        "      Caption = 'Modus'\n      ItemIndex = 1\n      Items.Strings = (\n        'Mono'\n        'Stereo')\n"
        "      ParentShowHint = False\n      ShowHint = True\n      TabOrder = 1\n      OnClick = SetRecordFormat\n"
        "    end\n"
        "    object RadioGroupSamplesPerSec: TRadioGroup\n"
        "      Left = 88\n      Top = 4\n      Width = 101\n      Height = 97\n"
        "      Hint = 'Abtastrate f'#252'r Aufnahme einstellen'\n      Caption = 'Abtastrate'\n      ItemIndex = 3\n"
        "      Items.Strings = (\n        '8000 Hz'\n        '11025 Hz'\n        '22050 Hz'\n        '44100 Hz')\n"
        "      ParentShowHint = False\n      ShowHint = True\n      TabOrder = 2\n      OnClick = SetRecordFormat\n"
        "    end\n"
        "    object RadioGroupBitsPerSample: TRadioGroup\n"
        "      Left = 6\n      Top = 54\n      Width = 79\n      Height = 47\n"
        "      Hint = 'Abtastaufl'#246'sung f'#252'r Aufnahme'\n      Caption = 'Aufl'#246'sung'\n      ItemIndex = 1\n"
        "      Items.Strings = (\n        '8 Bit'\n        '16 Bit')\n"
        "      ParentShowHint = False\n      ShowHint = True\n      TabOrder = 3\n      OnClick = SetRecordFormat\n"
        "    end\n"
        "  end\n"
        "  object ImageListSoundbuttons: TImageList\n"
        "    Height = 22\n    Width = 22\n    Left = 322\n    Top = 160\n    Bitmap = " +
        ImageListData() +
        "\n  end\n"
        "  object SoundSpeichernDialog: TSaveDialog\n    Left = 314\n    Top = 116\n  end\n"
        "  object SoundOeffnenDialog: TOpenDialog\n    Left = 314\n    Top = 78\n  end\n"
        "end\n";
    return text;
}

const char kDialogRecord[] =
    "object TestSoundDialog: TTestSoundDialog\n"
    "  Left = 623\n  Top = 116\n  Width = 298\n  Height = 245\n  Caption = 'MCIPlayer'\n  Color = clBtnFace\n"
    "  Font.Charset = DEFAULT_CHARSET\n  Font.Color = clWindowText\n  Font.Height = -11\n"
    "  Font.Name = 'MS Sans Serif'\n  Font.Style = []\n  OldCreateOrder = False\n  PixelsPerInch = 96\n"
    "  TextHeight = 13\n"
    "  object Button1: TButton\n"
    "    Left = 152\n    Top = 192\n    Width = 75\n    Height = 25\n    Caption = 'OK'\n    ModalResult = 1\n"
    "    TabOrder = 0\n    OnClick = Button1Click\n"
    "  end\n"
    "  object Button2: TButton\n"
    "    Left = 64\n    Top = 192\n    Width = 75\n    Height = 25\n    Caption = 'Abbrechen'\n    ModalResult = 2\n"
    "    TabOrder = 1\n    OnClick = Button2Click\n"
    "  end\n"
    "  inline Frame1: TTestSoundFrame\n"
    "    Left = 0\n    Top = 0\n    Width = 290\n    Height = 190\n    Align = alTop\n    TabOrder = 2\n"
    "  end\n"
    "end\n";

std::span<const Byte> Bytes(std::string_view text) { return {reinterpret_cast<const Byte*>(text.data()), text.size()}; }

const bool kRegistered = [] {
    RegisterResource(TResourceType::RCData, "TTESTSOUNDFRAME", Bytes(FrameRecord()), "TestSoundFrame.dfm");
    RegisterResource(TResourceType::RCData, "TTESTSOUNDDIALOG", Bytes(kDialogRecord), "TestSoundDialog.dfm");
    return true;
}();

} // namespace

const TClassInfo& TTestSoundFrame::StaticClass()
{
    static const TClassInfo info = TClassBuilder<TTestSoundFrame, TFrame>("TTestSoundFrame")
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

TTestSoundFrame::TTestSoundFrame(TComponent* owner) : TFrame(owner) { InitInheritedComponent(this, StaticClass()); }

void TTestSoundFrame::Note(const char* handler, TObject* sender, const std::string& state)
{
    Calls.push_back(std::string(handler) + " " + static_cast<TComponent*>(sender)->GetName() +
                    (state.empty() ? "" : " " + state));
}

namespace {
std::string DownState(TObject* sender)
{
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
    Note("Format", Sender, std::to_string(static_cast<TRadioGroup*>(Sender)->GetItemIndex()));
}

void TTestSoundFrame::TrackBarLoudnessChange(TObject* Sender)
{
    Note("Change", Sender, std::to_string(static_cast<TTrackBar*>(Sender)->GetPosition()));
}

void TTestSoundFrame::TrackBarLoudnessKeyDown(TObject* Sender, Word& Key, TShiftState)
{
    Note("LoudnessKey", Sender, std::to_string(Key));
    if (Key == VK_LEFT || Key == VK_RIGHT)
        Key = 0;
}

void TTestSoundFrame::TrackBarBalanceKeyDown(TObject* Sender, Word& Key, TShiftState)
{
    Note("BalanceKey", Sender, std::to_string(Key));
    if (Key == VK_PRIOR)
        Key = VK_NEXT;
}

const TClassInfo& TTestSoundDialog::StaticClass()
{
    static const TClassInfo info = TClassBuilder<TTestSoundDialog, TForm>("TTestSoundDialog")
                                       .Field("Button1", &TTestSoundDialog::Button1)
                                       .Field("Button2", &TTestSoundDialog::Button2)
                                       .Field("Frame1", &TTestSoundDialog::Frame1)
                                       .Method("Button1Click", &TTestSoundDialog::Button1Click)
                                       .Method("Button2Click", &TTestSoundDialog::Button2Click);
    return info;
}
VCL_REGISTER_CLASS(TTestSoundDialog);

TTestSoundDialog::TTestSoundDialog(TComponent* owner) : TForm(owner) { InitInheritedComponent(this, StaticClass()); }

void TTestSoundDialog::Button1Click(TObject*)
{
    if (GetModalResult() != mrNone)
        Close();
    else
        SetModalResult(mrOk);
}

void TTestSoundDialog::Button2Click(TObject*) { Close(); }
