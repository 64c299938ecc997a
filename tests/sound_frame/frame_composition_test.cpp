// The panel as its layout record builds it: components, their order and places, the state of a
// new panel, the class's descriptor and its palette registration.
#include "FrameTestSupport.h"

#include <vcl/Forms.h>
#include <vcl/SysUtils.h>

namespace frame_test {
namespace {

using FrameCompositionTest = TFrameTest;

// One expected component: its name, its exact class and the control it sits in. Ownership isn't
// listed, because the frame owns them all, however deeply they are nested.
struct TComponentPlace {
    const char* Name;
    const char* ClassName;
    const char* Parent;  // null: a non-visual component
};

// Every component in record order, which is also the order the frame owns them in.
constexpr TComponentPlace RecordOrder[] = {
    {"SoundFileInfo", "TGroupBox", "TonwerkFrameKomp"},
    {"ScrollBoxSoundFileName", "TScrollBox", "SoundFileInfo"},
    {"SoundFileName", "TLabel", "ScrollBoxSoundFileName"},
    {"PanelTrackbars", "TPanel", "TonwerkFrameKomp"},
    {"LabelLautstaerke", "TLabel", "PanelTrackbars"},
    {"Label1", "TLabel", "PanelTrackbars"},
    {"TrackBarLoudness", "TTrackBar", "PanelTrackbars"},
    {"TrackBarBalance", "TTrackBar", "PanelTrackbars"},
    {"PanelModus", "TPanel", "TonwerkFrameKomp"},
    {"ToolBar1", "TToolBar", "PanelModus"},
    {"ToolButtonPlay", "TToolButton", "ToolBar1"},
    {"ToolButtonStop", "TToolButton", "ToolBar1"},
    {"ToolButton1", "TToolButton", "ToolBar1"},
    {"ToolButtonPause", "TToolButton", "ToolBar1"},
    {"ToolButton3", "TToolButton", "ToolBar1"},
    {"ToolButtonRecord", "TToolButton", "ToolBar1"},
    {"SpeedButtonLoadSound", "TSpeedButton", "ToolBar1"},
    {"SpeedButtonSoundOnOff", "TSpeedButton", "ToolBar1"},
    {"RadioGroupMonoStereo", "TRadioGroup", "PanelModus"},
    {"RadioGroupSamplesPerSec", "TRadioGroup", "PanelModus"},
    {"RadioGroupBitsPerSample", "TRadioGroup", "PanelModus"},
    {"ImageListSoundbuttons", "TImageList", nullptr},
    {"SoundSpeichernDialog", "TSaveDialog", nullptr},
    {"SoundOeffnenDialog", "TOpenDialog", nullptr},
};

// Walks the frame's component list beside RecordOrder, so a component that is missing, added or
// moved shows up at its index.
TEST_F(FrameCompositionTest, OwnsTheRecordsComponentsInOrderUnderTheirParents)
{
    EXPECT_EQ(frame->GetName(), "TonwerkFrameKomp");
    // Fatal, since the loop below uses 24 as the bound for both lists. A component added to the
    // layout needs a new row in RecordOrder and a new count here.
    ASSERT_EQ(frame->GetComponentCount(), 24);
    for (int i = 0; i < 24; ++i) {
        const TComponentPlace& expected = RecordOrder[i];
        SCOPED_TRACE(expected.Name);
        TComponent* component = frame->GetComponent(i);
        EXPECT_EQ(component->GetName(), expected.Name);
        EXPECT_EQ(component->ClassName(), expected.ClassName);
        EXPECT_EQ(component->GetOwner(), frame.get());
        // Yields null for a component that is no control. The image list and the two dialogs must
        // give null here, as they have no parent on the panel.
        auto* control = dynamic_cast<TControl*>(component);
        if (expected.Parent == nullptr) {
            EXPECT_EQ(control, nullptr);
        } else {
            // Both checks are fatal because the name is read through these pointers; a failure
            // ends the whole test, not just this round of the loop.
            ASSERT_NE(control, nullptr);
            ASSERT_NE(control->GetParent(), nullptr);
            EXPECT_EQ(control->GetParent()->GetName(), expected.Parent);
        }
    }
}

// Compares pointers, not just names, so a field that holds another component of the same class is
// caught as well.
TEST_F(FrameCompositionTest, PublishedFieldsHoldTheComponentsOfTheirNames)
{
    const std::pair<TComponent*, const char*> fields[] = {
        {frame->SoundFileInfo, "SoundFileInfo"},
        {frame->ScrollBoxSoundFileName, "ScrollBoxSoundFileName"},
        {frame->SoundFileName, "SoundFileName"},
        {frame->ImageListSoundbuttons, "ImageListSoundbuttons"},
        {frame->SoundSpeichernDialog, "SoundSpeichernDialog"},
        {frame->SoundOeffnenDialog, "SoundOeffnenDialog"},
        {frame->PanelTrackbars, "PanelTrackbars"},
        {frame->PanelModus, "PanelModus"},
        {frame->ToolBar1, "ToolBar1"},
        {frame->ToolButtonPlay, "ToolButtonPlay"},
        {frame->ToolButtonStop, "ToolButtonStop"},
        {frame->ToolButton1, "ToolButton1"},
        {frame->ToolButtonPause, "ToolButtonPause"},
        {frame->ToolButton3, "ToolButton3"},
        {frame->ToolButtonRecord, "ToolButtonRecord"},
        {frame->SpeedButtonLoadSound, "SpeedButtonLoadSound"},
        {frame->SpeedButtonSoundOnOff, "SpeedButtonSoundOnOff"},
        {frame->RadioGroupMonoStereo, "RadioGroupMonoStereo"},
        {frame->RadioGroupSamplesPerSec, "RadioGroupSamplesPerSec"},
        {frame->RadioGroupBitsPerSample, "RadioGroupBitsPerSample"},
        {frame->TrackBarLoudness, "TrackBarLoudness"},
        {frame->TrackBarBalance, "TrackBarBalance"},
        {frame->LabelLautstaerke, "LabelLautstaerke"},
        {frame->Label1, "Label1"},
    };
    for (const auto& [field, name] : fields) {
        SCOPED_TRACE(name);
        // Needed beside the comparison below: a field that was never set and a name that isn't
        // found would both be null and count as equal.
        EXPECT_NE(field, nullptr);
        EXPECT_EQ(field, frame->FindComponent(name));
    }
}

TEST_F(FrameCompositionTest, ToolBarCountsAllEightControlsInOrder)
{
    // The bar counts its controls whatever their class: four tool buttons, two separators and two
    // speed buttons, which aren't tool buttons at all. Anyone who finds a button by index has to
    // count the separators too, so pause is 3 and not 2.
    TToolBar* bar = frame->ToolBar1;
    // Guards the indexes 0 to 7 used in the loop.
    ASSERT_EQ(bar->GetButtonCount(), 8);
    const TControl* expected[] = {frame->ToolButtonPlay,   frame->ToolButtonStop,       frame->ToolButton1,
                                  frame->ToolButtonPause,  frame->ToolButton3,          frame->ToolButtonRecord,
                                  frame->SpeedButtonLoadSound, frame->SpeedButtonSoundOnOff};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(bar->GetButton(i), expected[i]) << "button " << i;
    EXPECT_EQ(bar->GetImages(), frame->ImageListSoundbuttons);
}

// With no sound loaded there is nothing to play, pause or stop, while recording, loading and
// muting are possible at once.
TEST_F(FrameCompositionTest, NewPanelHasOnlyRecordLoadAndMuteEnabledAndStopDown)
{
    struct TButtonState {
        TControl* Button;
        const char* Name;
        bool Enabled;
    };
    // The controls are held as TControl pointers because the list mixes tool buttons and speed
    // buttons. The names appear in the failure messages.
    const TButtonState states[] = {
        {frame->ToolButtonPlay, "play", false},        {frame->ToolButtonStop, "stop", false},
        {frame->ToolButton1, "first separator", false}, {frame->ToolButtonPause, "pause", false},
        {frame->ToolButton3, "second separator", false}, {frame->ToolButtonRecord, "record", true},
        {frame->SpeedButtonLoadSound, "load", true},     {frame->SpeedButtonSoundOnOff, "mute", true},
    };
    for (const TButtonState& state : states)
        EXPECT_EQ(state.Button->GetEnabled(), state.Enabled) << state.Name;

    EXPECT_FALSE(frame->ToolButtonPlay->GetDown());
    // Down and enabled are separate states: stop is shown pressed although it can't be clicked.
    EXPECT_TRUE(frame->ToolButtonStop->GetDown());
    EXPECT_FALSE(frame->ToolButtonPause->GetDown());
    EXPECT_FALSE(frame->ToolButtonRecord->GetDown());
    EXPECT_FALSE(frame->SpeedButtonSoundOnOff->GetDown());
    EXPECT_EQ(Caption(), "");
    // The panel takes the directory that is current when it is built. The fixture enters its
    // scratch directory before that, so the next line can name the path.
    EXPECT_EQ(frame->GetSoundDir(), GetCurrentDir());
    EXPECT_EQ(frame->GetSoundDir(), scratch.Path().string());
    EXPECT_FALSE(frame->GetOnEndRecord().Assigned());
}

TEST_F(FrameCompositionTest, RecordSettingsReachTheControls)
{
    EXPECT_EQ(frame->GetWidth(), 295);
    EXPECT_EQ(frame->GetHeight(), 190);
    EXPECT_EQ(frame->SoundFileInfo->GetCaption(), "Geladene Sounddatei");
    EXPECT_EQ(frame->TrackBarLoudness->GetHint(), "Wiedergabelautst\u00e4rke");
    EXPECT_EQ(frame->TrackBarLoudness->GetOrientation(), trVertical);
    EXPECT_EQ(frame->TrackBarBalance->GetOrientation(), trHorizontal);
    EXPECT_EQ(frame->RadioGroupSamplesPerSec->GetHint(), "Abtastrate f\u00fcr Aufnahme einstellen");
    EXPECT_EQ(frame->RadioGroupBitsPerSample->GetCaption(), "Aufl\u00f6sung");
    EXPECT_EQ(frame->RadioGroupBitsPerSample->GetHint(), "Abtastaufl\u00f6sung f\u00fcr Aufnahme");
    // Indexes count from 0, so the panel starts with the second channel choice, the fourth
    // sampling rate and the second resolution. The rate at index 3 is the "44100 Hz" checked
    // below.
    EXPECT_EQ(frame->RadioGroupMonoStereo->GetItemIndex(), 1);
    EXPECT_EQ(frame->RadioGroupSamplesPerSec->GetItemIndex(), 3);
    EXPECT_EQ(frame->RadioGroupBitsPerSample->GetItemIndex(), 1);
    EXPECT_EQ(frame->RadioGroupSamplesPerSec->GetItems()->GetCount(), 4);
    EXPECT_EQ(frame->RadioGroupSamplesPerSec->GetItems()->GetString(3), "44100 Hz");

    // Each control with a hint shows it whatever its host says.
    for (TControl* control : {static_cast<TControl*>(frame->ScrollBoxSoundFileName),
                              static_cast<TControl*>(frame->TrackBarLoudness), static_cast<TControl*>(frame->ToolButtonRecord),
                              static_cast<TControl*>(frame->SpeedButtonSoundOnOff),
                              static_cast<TControl*>(frame->RadioGroupMonoStereo)}) {
        EXPECT_TRUE(control->GetShowHint()) << control->GetName();
        // Goes with the line above: while ParentShowHint is true, a control takes ShowHint from
        // its parent, and a host that switches hints off would silence it.
        EXPECT_FALSE(control->GetParentShowHint()) << control->GetName();
    }

    // A check button that isn't grouped switches on and off by itself, without releasing its
    // neighbours on the bar.
    EXPECT_EQ(frame->ToolButtonPause->GetStyle(), tbsCheck);
    EXPECT_FALSE(frame->ToolButtonPause->GetGrouped());
    EXPECT_TRUE(frame->ToolButtonPause->GetAllowAllUp());
    EXPECT_EQ(frame->ToolButton1->GetStyle(), tbsSeparator);
    // A speed button stays down only with a group index other than 0, and AllowAllUp lets a second
    // click release it again. Together they make mute a switch, while load with index 0 springs
    // back.
    EXPECT_EQ(frame->SpeedButtonSoundOnOff->GetGroupIndex(), 2);
    EXPECT_TRUE(frame->SpeedButtonSoundOnOff->GetAllowAllUp());
    EXPECT_EQ(frame->SpeedButtonLoadSound->GetGroupIndex(), 0);
}

TEST_F(FrameCompositionTest, PicturesAreLoaded)
{
    TImageList* images = frame->ImageListSoundbuttons;
    EXPECT_EQ(images->GetWidth(), 22);
    EXPECT_EQ(images->GetHeight(), 22);
    EXPECT_EQ(images->GetCount(), 9);
    for (TSpeedButton* button : {frame->SpeedButtonLoadSound, frame->SpeedButtonSoundOnOff}) {
        SCOPED_TRACE(button->GetName());
        // The glyph bitmap holds its pictures side by side: 32 pixels of width for 2 pictures
        // gives 16 by 16 each. The two pictures are then read at indexes 0 and 1, and neither may
        // be empty.
        EXPECT_EQ(button->GetNumGlyphs(), 2);
        EXPECT_EQ(button->GetGlyph()->GetWidth(), 32);
        EXPECT_EQ(button->GetGlyph()->GetHeight(), 16);
        EXPECT_FALSE(button->GetGlyphPicture(0).Empty());
        EXPECT_FALSE(button->GetGlyphPicture(1).Empty());
    }
}

// Works on the class descriptor alone, without building a panel. A layout names its handlers as
// text, so a handler that is renamed or left out of the descriptor can't be found by that name.
TEST(FrameClassTest, DescriptorPublishesTheEventAndTheHandlers)
{
    const TClassInfo& info = TTonwerkFrameKomp::StaticClass();
    EXPECT_TRUE(info.InheritsFrom(TFrame::StaticClass()));
    // Compared by address: the class registry must hold this very descriptor, not an equal copy.
    EXPECT_EQ(FindClass("TTonwerkFrameKomp"), &info);

    const TPropInfo* onEndRecord = info.FindProperty("OnEndRecord");
    // Fatal, as the kind and the type are read through the pointer.
    ASSERT_NE(onEndRecord, nullptr);
    EXPECT_EQ(onEndRecord->Kind, TPropInfo::TKind::Event);
    // The exact C++ type is compared, since a value set through the descriptor travels in a
    // std::any.
    EXPECT_EQ(onEndRecord->EventType, std::type_index(typeid(TEndRecordEvent)));

    for (const char* handler : {"SpeedButtonLoadSoundClick", "SpeedButtonSoundOnOffClick", "ToolButtonRecordClick",
                                "SetRecordFormat", "ToolButtonPauseClick", "ToolButtonStopClick",
                                "ToolButtonPlayClick", "TrackBarLoudnessChange", "ButtonOkClick"}) {
        const TMethodInfo* method = info.FindMethod(handler);
        ASSERT_NE(method, nullptr) << handler;
        EXPECT_EQ(method->EventType, std::type_index(typeid(TNotifyEvent))) << handler;
    }
    // Key handlers take other parameters than click handlers, so they are published under an event
    // type of their own.
    for (const char* handler : {"TrackBarLoudnessKeyDown", "TrackBarBalanceKeyDown"}) {
        const TMethodInfo* method = info.FindMethod(handler);
        ASSERT_NE(method, nullptr) << handler;
        EXPECT_EQ(method->EventType, std::type_index(typeid(TKeyEvent))) << handler;
    }
}

// Sets the event as a layout loader would, through the property found by name, and reads it back
// through the panel's own getter.
TEST(FrameClassTest, EndRecordEventIsBoundThroughTheDescriptor)
{
    // Declared before the panel, so it is the current directory when the panel is built and is
    // removed after the panel is destroyed.
    TScratchDirectory scratch;
    TTonwerkFrameKomp frame(nullptr);
    struct THost {
        int Calls = 0;
        void EndRecord(TObject*, bool&, AnsiString&) { ++Calls; }
    } host;
    const TEndRecordEvent event(&host, &THost::EndRecord);
    // The std::any must hold a TEndRecordEvent exactly, the type published for the property. The
    // lookup is used without a null check, because the descriptor test above covers it.
    TTonwerkFrameKomp::StaticClass().FindProperty("OnEndRecord")->SetEvent(&frame, std::any(event));
    // Equality means the same object and the same method; the event isn't fired here.
    EXPECT_TRUE(frame.GetOnEndRecord() == event);
}

TEST(FrameClassTest, CreatedByClassNameWithItsLayout)
{
    TScratchDirectory scratch;
    // Created without an owner, so the unique_ptr has to delete it.
    std::unique_ptr<TComponent> created(CreateComponent("TTonwerkFrameKomp", nullptr));
    // Just a typed view of the same object; ownership stays with created.
    auto* frame = dynamic_cast<TTonwerkFrameKomp*>(created.get());
    ASSERT_NE(frame, nullptr);
    // The same 24 as in RecordOrder: creation by name must build the whole layout, not a bare
    // frame.
    EXPECT_EQ(frame->GetComponentCount(), 24);
}

TEST(FrameClassTest, RegisterPutsThePanelOnPageSoundWithItsPicture)
{
    // Called directly, so the entry is there whatever ran before this test.
    Mciframekomp::Register();
    const auto& entries = PaletteEntries();
    // Searched by the descriptor's address, because the palette list is shared and may hold other
    // classes in any order.
    const auto entry = std::find_if(entries.begin(), entries.end(), [](const TPaletteEntry& e) {
        return e.Class == &TTonwerkFrameKomp::StaticClass();
    });
    // Fatal, as the entry is dereferenced next.
    ASSERT_NE(entry, entries.end());
    EXPECT_EQ(entry->Page, "Sound");
    EXPECT_EQ(entry->PictureResource, "TTONWERKFRAMEKOMP");

    // The entry holds just the name of its picture; this shows that a bitmap is really stored
    // under that name.
    const TResource* picture = FindResource(TResourceType::Bitmap, "TTONWERKFRAMEKOMP");
    ASSERT_NE(picture, nullptr);
    const TBitmapFile bitmap = ReadBitmapFile(picture->Data);
    EXPECT_EQ(bitmap.Pixels.Width, 24);
    EXPECT_EQ(bitmap.Pixels.Height, 24);
    // Four bits per pixel allow 16 colours.
    EXPECT_EQ(bitmap.BitCount, 4);
}

TEST(FrameOwnerTest, OkClickClosesTheOwningForm)
{
    TScratchDirectory scratch;
    TScriptedUserInterface ui;
    auto* form = new TForm(nullptr);
    // Owns the form, and the form owns the frame created below, so the frame must not be deleted
    // separately.
    std::unique_ptr<TForm> owner(form);
    auto* frame = new TTonwerkFrameKomp(form);
    // Owner and parent are set apart: the constructor argument decides who destroys the frame and
    // which form the OK click closes, the parent where the frame is shown.
    frame->SetParent(form);
    form->Show();
    ASSERT_TRUE(form->GetVisible());
    // Called with a null sender, so the handler has to find the form without it.
    frame->ButtonOkClick(nullptr);
    // The form can still be read here because closing hides it and doesn't free it.
    EXPECT_FALSE(form->GetVisible());
    // The scripted interface logs the boxes it answers; closing must not have asked anything.
    EXPECT_TRUE(ui.GetEntries().empty());
}

TEST(FrameOwnerTest, OkClickDoesNothingForAnOwnerThatIsNoForm)
{
    TScratchDirectory scratch;
    // A plain component can own the panel but has no window to close. It lives on the stack and
    // destroys the frame when it goes out of scope, before the scratch directory is removed.
    TComponent owner(nullptr);
    auto* frame = new TTonwerkFrameKomp(&owner);
    frame->ButtonOkClick(frame);
    // The click must not free the panel or take it from its owner.
    EXPECT_EQ(owner.GetComponentCount(), 1);
    EXPECT_EQ(frame->GetOwner(), &owner);
}

}  // namespace
}  // namespace frame_test
