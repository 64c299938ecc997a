// Loading layout records with the real controls: the sound panel's layout comes out as designed,
// alone and inline in its dialog, and the loaded controls behave as bound.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

#include "controls_support.h"
#include "forms_test_dialog.h"

namespace {

struct TPlace {
    const char* Name;
    TRect Bounds;
};

// Bounds takes left, top, width and height. The toolbar's buttons run edge to edge, 0+29=29,
// 29+29=58, 58+8=66 and on to 160+28=188 within the bar's 189, and PanelModus ends at 193 where
// PanelTrackbars begins. The upper and lower parts, 48 and 142 high, add up to the frame's 190.
const TPlace kFramePlaces[] = {
    {"SoundFileInfo", Bounds(0, 0, 295, 48)},
    {"ScrollBoxSoundFileName", Bounds(2, 13, 291, 33)},
    {"SoundFileName", Bounds(0, 0, 3, 13)},
    {"PanelTrackbars", Bounds(193, 48, 94, 142)},
    {"LabelLautstaerke", Bounds(18, 4, 58, 13)},
    {"Label1", Bounds(28, 84, 39, 13)},
    {"TrackBarLoudness", Bounds(28, 18, 41, 67)},
    {"TrackBarBalance", Bounds(2, 98, 87, 39)},
    {"PanelModus", Bounds(0, 48, 193, 142)},
    {"ToolBar1", Bounds(2, 106, 189, 34)},
    {"ToolButtonPlay", Bounds(0, 2, 29, 28)},
    {"ToolButtonStop", Bounds(29, 2, 29, 28)},
    {"ToolButton1", Bounds(58, 2, 8, 28)},
    {"ToolButtonPause", Bounds(66, 2, 29, 28)},
    {"ToolButton3", Bounds(95, 2, 8, 28)},
    {"ToolButtonRecord", Bounds(103, 2, 29, 28)},
    {"SpeedButtonLoadSound", Bounds(132, 2, 28, 28)},
    {"SpeedButtonSoundOnOff", Bounds(160, 2, 28, 28)},
    {"RadioGroupMonoStereo", Bounds(6, 4, 79, 49)},
    {"RadioGroupSamplesPerSec", Bounds(88, 4, 101, 97)},
    {"RadioGroupBitsPerSample", Bounds(6, 54, 79, 47)},
};

// Tries the 32 five-bit levels and asks whether one widens to this value. Adding 15, half of 31
// rounded down, turns the division into rounding to nearest: 0 gives 0, 16 gives 4095 / 31 = 132,
// and 31 gives 7920 / 31 = 255. Levels 12 and 13 give 99 and 107, so 100 is not reached.
bool IsWidenedFromFiveBits(std::uint32_t channel)
{
    for (std::uint32_t five = 0; five < 32; ++five)
        if ((five * 255 + 15) / 31 == channel)
            return true;
    return false;
}

class SoundFrameRecord : public vcltest::ApplicationTest {
protected:
    // Made afresh for each test, after the ApplicationTest base has been constructed, and
    // destroyed before it. With no owner, the unique_ptr alone is responsible for the frame.
    std::unique_ptr<TTestSoundFrame> Frame = std::make_unique<TTestSoundFrame>(nullptr);

    // The result is null both when nothing has that name and when the component is not a TControl,
    // so callers have to check it. EXPECT_NE is used because ASSERT_NE works only in functions
    // returning void.
    TControl* Control(const char* name) const
    {
        auto* control = dynamic_cast<TControl*>(Frame->FindComponent(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
};

TEST_F(SoundFrameRecord, ComesOutAsDesigned)
{
    EXPECT_EQ(Frame->GetName(), "TonwerkFrameKomp");
    EXPECT_EQ(Frame->GetBoundsRect(), Bounds(0, 0, 295, 190));
    for (const TPlace& place : kFramePlaces) {
        if (TControl* control = Control(place.Name)) {
            EXPECT_EQ(control->GetBoundsRect(), place.Bounds) << place.Name;
        }
    }
}

TEST_F(SoundFrameRecord, ControlsCarryTheirRecordedState)
{
    EXPECT_EQ(Frame->ToolBar1->GetButtonCount(), 8);
    EXPECT_EQ(Frame->ToolBar1->GetImages(), Frame->ImageListSoundbuttons);
    EXPECT_EQ(Frame->ImageListSoundbuttons->GetCount(), 9);
    // The record button's image: its 16-bit colours widened to 8 bits, the rest masked away.
    const TPixels record = Frame->ImageListSoundbuttons->GetImage(7);
    EXPECT_EQ(record.Width, 22);
    EXPECT_EQ(record.Height, 22);
    int opaque = 0;
    for (const std::uint32_t pixel : record.Data) {
        // The top byte is the opacity. A masked pixel has to be 0 as a whole, so no colour is left
        // behind under the mask.
        if (pixel >> 24 == 0) {
            EXPECT_EQ(pixel, 0u) << "masked";
            continue;
        }
        ++opaque;
        for (const int shift : {0, 8, 16})
            EXPECT_TRUE(IsWidenedFromFiveBits(pixel >> shift & 0xFF)) << std::hex << pixel;
    }
    // The loop alone would also pass for an image that is masked throughout or not at all. Of 22 *
    // 22 = 484 pixels some have to be opaque and some masked.
    EXPECT_GT(opaque, 0);
    EXPECT_LT(opaque, 22 * 22);
    EXPECT_TRUE(Frame->ToolButtonStop->GetDown());
    EXPECT_FALSE(Frame->ToolButtonPlay->GetDown());
    EXPECT_EQ(Frame->ToolButtonRecord->GetImageIndex(), 7);
    EXPECT_EQ(Frame->TrackBarLoudness->GetHint(), "Wiedergabelautst\xC3\xA4rke");
    EXPECT_EQ(Frame->TrackBarLoudness->GetOrientation(), trVertical);
    EXPECT_EQ(Frame->TrackBarLoudness->GetTickMarks(), tmBoth);
    EXPECT_EQ(Frame->RadioGroupBitsPerSample->GetCaption(), "Aufl\xC3\xB6sung");
    EXPECT_EQ(Frame->RadioGroupSamplesPerSec->GetItemIndex(), 3);
    EXPECT_EQ(Frame->RadioGroupSamplesPerSec->GetItems()->GetString(1), "11025 Hz");
    EXPECT_EQ(Frame->RadioGroupMonoStereo->GetItemIndex(), 1);
    EXPECT_TRUE(Frame->ToolButtonPlay->GetShowHint());
    EXPECT_FALSE(Frame->ToolButtonPlay->GetParentShowHint());
    EXPECT_EQ(Frame->ScrollBoxSoundFileName->GetHorzScrollBar()->GetRange(), 285);
    EXPECT_TRUE(Frame->ScrollBoxSoundFileName->GetHorzScrollBar()->GetTracking());
    EXPECT_FALSE(Frame->ScrollBoxSoundFileName->GetVertScrollBar()->GetVisible());
    EXPECT_FALSE(Frame->ScrollBoxSoundFileName->GetAutoScroll());
    EXPECT_EQ(Frame->SoundFileName->GetColor(), clWhite);
    EXPECT_EQ(Frame->SpeedButtonSoundOnOff->GetGroupIndex(), 2);
    EXPECT_EQ(Frame->SpeedButtonLoadSound->GetGlyphPicture(1).At(8, 8), 0xFF808080u);
    EXPECT_EQ(Frame->SoundOeffnenDialog->GetDesignLeft(), 314);
    EXPECT_EQ(Frame->PanelModus->GetTabOrder(), 2);
}

// Drives the controls as a user would and compares the log that the bound handlers leave in Calls.
// The list is compared whole, so order counts, and the setters that prepare a step, such as SetMax
// and SetDown, must add no line of their own.
TEST_F(SoundFrameRecord, EventsRunTheBoundMethods)
{
    Frame->ToolButtonPlay->UserClick();
    Frame->ToolButtonPause->UserClick();
    Frame->ToolButtonPause->UserClick();
    // SetDown changes the state and lets go the play button pressed above; the handler runs with
    // Click, so the log has a single Stop line.
    Frame->ToolButtonStop->SetDown(true);
    Frame->ToolButtonStop->Click();
    Frame->SpeedButtonSoundOnOff->UserClick();
    Frame->SpeedButtonLoadSound->UserClick();
    Frame->RadioGroupMonoStereo->UserPick(0);
    Frame->RadioGroupSamplesPerSec->UserPick(1);
    Frame->TrackBarLoudness->SetMax(100);
    Frame->TrackBarLoudness->SetLineSize(10);
    // The log holds key codes: VK_LEFT is 37, VK_DOWN is 40 and VK_PRIOR is 33. A key's own line
    // comes before the Change line it causes. Left leaves the bar where it is and gives no Change;
    // Down moves it by the line size of 10.
    Frame->TrackBarLoudness->UserKeyDown(VK_LEFT);
    Frame->TrackBarLoudness->UserKeyDown(VK_DOWN);
    Frame->TrackBarBalance->UserKeyDown(VK_PRIOR);
    const std::vector<std::string> expected = {
        "Play ToolButtonPlay down",
        "Pause ToolButtonPause down",
        "Pause ToolButtonPause up",
        "Stop ToolButtonStop down",
        "Mute SpeedButtonSoundOnOff down",
        "Load SpeedButtonLoadSound up",
        "Format RadioGroupMonoStereo 0",
        "Format RadioGroupSamplesPerSec 1",
        "LoudnessKey TrackBarLoudness 37",
        "LoudnessKey TrackBarLoudness 40",
        "Change TrackBarLoudness 10",
        "BalanceKey TrackBarBalance 33",
        "Change TrackBarBalance 2",
    };
    EXPECT_EQ(Frame->Calls, expected);
    EXPECT_FALSE(Frame->ToolButtonPlay->GetDown()) << "the stop button released it";
}

TEST_F(SoundFrameRecord, TheScrollRangeCanFollowTheLabel)
{
    Frame->SoundFileName->SetCaption("/home/klang/aufnahmen/zweitausendundeins/noch ein ordner/eine sehr lange sounddatei.wav");
    // The record set the range to 285; here it is replaced with the width of the label under its
    // long caption. The comparisons use widths read back from the controls, because text width
    // depends on the font at hand.
    Frame->ScrollBoxSoundFileName->GetHorzScrollBar()->SetRange(Frame->SoundFileName->GetWidth());
    EXPECT_EQ(Frame->ScrollBoxSoundFileName->GetHorzScrollBar()->GetRange(), Frame->SoundFileName->GetWidth());
    EXPECT_TRUE(Frame->ScrollBoxSoundFileName->GetHorzScrollBar()->IsNeeded());
    auto* bar = Frame->ScrollBoxSoundFileName->GetHorzScrollBar();
    // Far past the end, so the position is cut to the last one that still fills the view: range
    // minus client width. A range of 500 with 280 visible would stop at 220.
    bar->SetPosition(100000);
    EXPECT_EQ(bar->GetPosition(), bar->GetRange() - Frame->ScrollBoxSoundFileName->GetClientWidth());
}

TEST_F(SoundFrameRecord, DestroyingTheFrameTakesEverythingWithIt)
{
    TImageList* images = Frame->ImageListSoundbuttons;
    Frame->ToolBar1->SetImages(nullptr);
    Frame->ToolBar1->SetImages(images);
    // The list goes before its frame. The toolbar has to drop its pointer, and the frame must not
    // destroy the list a second time at the reset below.
    delete images;
    EXPECT_EQ(Frame->ToolBar1->GetImages(), nullptr) << "told when the list went";
    Frame.reset();
}

using SoundDialogRecord = vcltest::ApplicationTest;

TEST_F(SoundDialogRecord, TheInlineFrameFillsTheTopOfTheDialog)
{
    auto* dialog = new TTestSoundDialog(Application);
    EXPECT_EQ(dialog->GetName(), "FormSoundDlg");
    EXPECT_EQ(dialog->GetCaption(), "MCIPlayer");
    EXPECT_EQ(dialog->GetBoundsRect(), Bounds(623, 116, 298, 245));
    EXPECT_EQ(dialog->GetColor(), clBtnFace);
    EXPECT_EQ(dialog->GetPixelsPerInch(), 96);
    EXPECT_EQ(dialog->GetTextHeight(), 13);
    EXPECT_EQ(dialog->GetFont()->GetName(), "MS Sans Serif");
    ASSERT_NE(dialog->TonwerkFrameKomp1, nullptr);
    EXPECT_EQ(dialog->TonwerkFrameKomp1->GetName(), "TonwerkFrameKomp1");
    EXPECT_EQ(dialog->TonwerkFrameKomp1->GetOwner(), dialog);
    EXPECT_EQ(dialog->TonwerkFrameKomp1->GetParent(), dialog);
    // Inside the dialog the frame is 290 wide instead of the 295 it has alone. SoundFileInfo and
    // the scroll box follow by the same 5, from 295 to 290 and from 291 to 286, while PanelModus
    // and the toolbar keep their size.
    EXPECT_EQ(dialog->TonwerkFrameKomp1->GetBoundsRect(), Bounds(0, 0, 290, 190));
    EXPECT_EQ(dialog->TonwerkFrameKomp1->SoundFileInfo->GetBoundsRect(), Bounds(0, 0, 290, 48));
    EXPECT_EQ(dialog->TonwerkFrameKomp1->ScrollBoxSoundFileName->GetBoundsRect(), Bounds(2, 13, 286, 33));
    EXPECT_EQ(dialog->TonwerkFrameKomp1->PanelModus->GetBoundsRect(), Bounds(0, 48, 193, 142));
    EXPECT_EQ(dialog->TonwerkFrameKomp1->ToolBar1->GetBoundsRect(), Bounds(2, 106, 189, 34));
    EXPECT_EQ(dialog->Button1->GetTabOrder(), 0);
    EXPECT_EQ(dialog->Button2->GetTabOrder(), 1);
    EXPECT_EQ(dialog->TonwerkFrameKomp1->GetTabOrder(), 2);
    EXPECT_EQ(GetParentForm(dialog->TonwerkFrameKomp1->ToolButtonPlay), dialog);
    EXPECT_FALSE(dialog->GetVisible());
}

TEST_F(SoundDialogRecord, TwoDialogsOfOneClassLiveSideBySide)
{
    auto* first = new TTestSoundDialog(Application);
    auto* second = new TTestSoundDialog(Application);
    // Both have the same owner and come from the same record, so the second cannot keep the
    // recorded name.
    EXPECT_NE(first->GetName(), second->GetName());
    EXPECT_NE(first->TonwerkFrameKomp1, second->TonwerkFrameKomp1);
    EXPECT_EQ(second->TonwerkFrameKomp1->ToolBar1->GetButtonCount(), 8);
}

} // namespace

namespace {

// One faulty record. Name becomes part of the test's name, so it may hold only letters, digits and
// underscores and must be unique; Reason is a piece of the expected message.
struct TBadRecordCase {
    const char* Name;
    const char* Body;  // the children of a form
    const char* Reason;
};

class BadRecords : public ::testing::TestWithParam<TBadRecordCase> {};

TEST_P(BadRecords, AreReadErrorsNamingTheRecordAndTheLine)
{
    const std::string text = std::string("object F: TForm\n") + GetParam().Body + "end\n";
    TForm form(nullptr);
    try {
        LoadLayoutRecord(&form, ParseLayoutRecord(text, "Bad.dfm"), "Bad.dfm");
        // FAIL returns from the test, so the count of controls below is checked only after a
        // refusal.
        FAIL() << "accepted";
    } catch (const EReadError& e) {
        EXPECT_NE(e.Message().find("Bad.dfm line "), std::string::npos) << e.Message();
        EXPECT_NE(e.Message().find(GetParam().Reason), std::string::npos) << e.Message();
    }
    EXPECT_EQ(form.GetControlCount(), 0) << "what the record created went with it";
}

// The faults come from different stages. In ImagesOfAnotherClass the toolbar names D before D is
// declared; the answer is "wrong class" and not an unknown name, so references are settled once
// the later objects exist. Min = 20 is a proper integer and is refused by a rule of the track bar,
// not by the integer range.
INSTANTIATE_TEST_SUITE_P(
    Faults, BadRecords,
    ::testing::Values(
        TBadRecordCase{"ControlInsideALabel", "  object L: TLabel\n    object B: TButton\n    end\n  end\n",
                       "needs a windowed control"},
        TBadRecordCase{"UnknownAlignment", "  object P: TPanel\n    Align = alMiddle\n  end\n", "alMiddle"},
        TBadRecordCase{"BrokenGlyph", "  object S: TSpeedButton\n    Glyph.Data = {0300000042}\n  end\n",
                       "bad bitmap"},
        TBadRecordCase{"BrokenImages", "  object I: TImageList\n    Bitmap = {424D}\n  end\n", "bad image list bitmap"},
        TBadRecordCase{"NoSuchImageList", "  object T: TToolBar\n    Images = Nirgends\n  end\n", "Nirgends"},
        TBadRecordCase{"ImagesOfAnotherClass",
                       "  object T: TToolBar\n    Images = D\n  end\n  object D: TOpenDialog\n  end\n", "wrong class"},
        TBadRecordCase{"NumGlyphsOutOfRange", "  object S: TSpeedButton\n    NumGlyphs = 9\n  end\n", "NumGlyphs"},
        TBadRecordCase{"TrackBarRange", "  object T: TTrackBar\n    Min = 20\n  end\n", "cannot have Min 20"},
        TBadRecordCase{"CaptionOfAnImageList", "  object I: TImageList\n    Caption = 'x'\n  end\n",
                       "unknown property Caption"}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace

namespace {

// An integer at an end of what its property takes, or one past it: taken as given, or refused
// with the record's name, the line and the range. No computation of the layout overflows (the
// sanitizer build checks that).
struct TEdgeCase {
    const char* Name;
    const char* Body;  // the properties and children of a form
    // Reads the property back after loading. Null for a refused case, which never gets that far.
    long long (*Read)(TForm& form);
    long long Value;
    const char* Error;  // empty when the value is taken
};

// Throws where a name is missing or the class differs, so callers can use the reference unchecked.
// The exception is no EReadError, so the test's catch does not mistake it for a refused record.
template <class C>
C& Child(TForm& form, const char* name)
{
    auto* child = dynamic_cast<C*>(form.FindComponent(name));
    if (child == nullptr)
        throw std::runtime_error(std::string("no ") + name);
    return *child;
}

long long FormLeft(TForm& form) { return form.GetLeft(); }
long long FontHeight(TForm& form) { return form.GetFont()->GetHeight(); }
long long PanelBorder(TForm& form) { return Child<TPanel>(form, "P").GetBorderWidth(); }
long long TrackMin(TForm& form) { return Child<TTrackBar>(form, "T").GetMin(); }
long long TrackMax(TForm& form) { return Child<TTrackBar>(form, "T").GetMax(); }

constexpr const char* CoordinateError = "expected an integer from -32768 to 32767, found integer ";
constexpr const char* IntError = "expected an integer from -2147483648 to 2147483647, found integer ";

// GoogleTest finds this through the type's namespace. Without it a failing case would be printed
// as the raw bytes of the struct, pointers included.
void PrintTo(const TEdgeCase& c, std::ostream* out) { *out << c.Name; }

const TEdgeCase EdgeCases[] = {
    {"LeftLowest", "  Left = -32768\n", FormLeft, -32768, ""},
    {"LeftHighest", "  Left = 32767\n", FormLeft, 32767, ""},
    {"LeftBelow", "  Left = -32769\n", nullptr, 0, "Edge.dfm line 2: property Left: %-32769"},
    {"LeftAbove", "  Left = 32768\n", nullptr, 0, "Edge.dfm line 2: property Left: %32768"},
    {"LeftAsNegatedIntMin", "  Left = -$80000000\n", nullptr, 0, "Edge.dfm line 2: property Left: %-2147483648"},
    {"WidthAtIntMax", "  Width = 2147483647\n", nullptr, 0, "Edge.dfm line 2: property Width: %2147483647"},
    {"ClientWidthAtIntMax", "  ClientWidth = 2147483647\n", nullptr, 0,
     "Edge.dfm line 2: property ClientWidth: %2147483647"},
    {"ChildTopAboveInHex", "  object P: TPanel\n    Top = $8000\n  end\n", nullptr, 0,
     "Edge.dfm line 3: property Top: %32768"},
    {"ChildLeftAtIntMax", "  object P: TPanel\n    Width = 10\n    Left = 2147483647\n  end\n", nullptr, 0,
     "Edge.dfm line 4: property Left: %2147483647"},
    {"BorderWidthHighest", "  object P: TPanel\n    BorderWidth = 32767\n  end\n", PanelBorder, 32767, ""},
    {"BorderWidthAbove", "  object P: TPanel\n    BorderWidth = 32768\n  end\n", nullptr, 0,
     "Edge.dfm line 3: property BorderWidth: %32768"},
    {"ScrollRangeAbove", "  object S: TScrollBox\n    HorzScrollBar.Range = 32768\n  end\n", nullptr, 0,
     "Edge.dfm line 3: property HorzScrollBar.Range: %32768"},
    {"FontHeightLowest", "  Font.Height = -32768\n", FontHeight, -32768, ""},
    {"FontHeightHighest", "  Font.Height = 32767\n", FontHeight, 32767, ""},
    {"FontHeightAtIntMin", "  Font.Height = -2147483648\n", nullptr, 0,
     "Edge.dfm line 2: property Font.Height: %-2147483648"},
    {"FontHeightPastInt", "  Font.Height = 2147483648\n", nullptr, 0,
     "Edge.dfm line 2: property Font.Height: %2147483648"},
    {"LabelFontHeightBelow", "  object L: TLabel\n    Caption = 'x'\n    Font.Height = -32769\n  end\n", nullptr, 0,
     "Edge.dfm line 4: property Font.Height: %-32769"},
    {"FontSizeHighest", "  Font.Size = 24575\n", FontHeight, -32767, ""},
    {"FontSizeAbove", "  Font.Size = 24576\n", nullptr, 0,
     "Edge.dfm line 2: property Font.Size: expected an integer from -24575 to 24575, found integer 24576"},
    {"FontCharsetAbove", "  Font.Charset = 256\n", nullptr, 0,
     "Edge.dfm line 2: property Font.Charset: expected an integer from 0 to 255, found integer 256"},
    {"ColorPastInt", "  Color = $80000000\n", nullptr, 0, "Edge.dfm line 2: property Color: #2147483648"},
    {"TrackBarMinAtIntMin", "  object T: TTrackBar\n    Min = -2147483648\n  end\n", TrackMin, -2147483648LL, ""},
    {"TrackBarMaxAtIntMax", "  object T: TTrackBar\n    Max = 2147483647\n  end\n", TrackMax, 2147483647LL, ""},
    {"TrackBarMinPastInt", "  object T: TTrackBar\n    Min = -2147483649\n  end\n", nullptr, 0,
     "Edge.dfm line 3: property Min: #-2147483649"},
    {"TrackBarMaxPastInt", "  object T: TTrackBar\n    Max = 2147483648\n  end\n", nullptr, 0,
     "Edge.dfm line 3: property Max: #2147483648"},
    {"TabOrderAtLongLongMin", "  object B: TButton\n    TabOrder = -9223372036854775808\n  end\n", nullptr, 0,
     "Edge.dfm line 3: property TabOrder: #-9223372036854775808"},
    {"HugeDigitString", "  Left = 99999999999999999999999\n", nullptr, 0,
     "Edge.dfm line 2: the number 99999999999999999999999 is out of range"},
};

// The expected text: "%" stands for the coordinate range's refusal, "#" for int's.
std::string Expected(const char* error)
{
    std::string text = error;
    if (const auto at = text.find('%'); at != std::string::npos)
        text.replace(at, 1, CoordinateError);
    if (const auto at = text.find('#'); at != std::string::npos)
        text.replace(at, 1, IntError);
    return text;
}

class IntegerEdges : public ::testing::TestWithParam<TEdgeCase> {};

TEST_P(IntegerEdges, AreTakenOrRefusedWithRecordAndLine)
{
    const TEdgeCase& c = GetParam();
    const std::string text = std::string("object F: TForm\n") + c.Body + "end\n";
    TForm form(nullptr);
    try {
        LoadLayoutRecord(&form, ParseLayoutRecord(text, "Edge.dfm"), "Edge.dfm");
        // Has to come before Read: for a case that should be refused Read is null, and ASSERT_EQ
        // returns before the call.
        ASSERT_EQ(*c.Error, '\0') << "accepted";
        EXPECT_EQ(c.Read(form), c.Value);
    } catch (const EReadError& e) {
        // A case that should be taken but is refused ends here too; its expected text is empty, so
        // the comparison fails and shows the message.
        EXPECT_EQ(e.Message(), Expected(c.Error));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, IntegerEdges, ::testing::ValuesIn(EdgeCases),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
