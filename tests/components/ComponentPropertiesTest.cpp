// What both sound components have alike: InitialDir takes only existing directories, the
// end-of-recording event is kept as given, a layout record sets both published properties, and
// each registers on the palette page "Sound" with its picture.
#include "ComponentsTestSupport.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>

#include <mmsystem/Diagnostics.h>

namespace {

// What the user does in a shown dialog.
using TDialogAction = std::function<void(TFormSoundDlg& dialog)>;

// Declared without a definition, so a component type that has no specialisation below fails to
// compile. The specialisations hold what differs between the two components: the names and values
// the tests expect, and the way the dialog has to be driven.
template <class C>
struct TComponentTraits;

template <>
struct TComponentTraits<TTonwerkForm> {
    static constexpr const char* Picture = "TTONWERKFORM";
    static void Register() { Tonwerkform::Register(); }
    static TTonwerkForm* Of(const TComponentsHostForm& host) { return host.TonwerkForm1; }
    // Only the member function; a test pairs it with a host object to get the complete event that
    // it sets or compares with.
    static constexpr auto Handler = &TComponentsHostForm::TonwerkForm1EndRecord;
    static constexpr const char* RecordInitialDir = "";
    static constexpr int DesignLeft = 324;
    // Shows the dialog, lets the user act in it, then the user closes it with "OK".
    static void UseDialog(TComponentsHostForm& host, TScriptedUserInterface&, const TDialogAction& act)
    {
        // This Execute returns while the dialog is still open, so the user's part can follow it in
        // plain order, reaching the form through the shared reference. The fatal assertion leaves
        // only UseDialog, not the test that called it.
        host.TonwerkForm1->Execute("", false);
        ASSERT_NE(FormSoundDlg, nullptr);
        act(*FormSoundDlg);
        FormSoundDlg->Button1->UserClick();
    }
};

template <>
struct TComponentTraits<TTonwerkDlg> {
    static constexpr const char* Picture = "TTONWERKDLG";
    static void Register() { Tonwerkdlg::Register(); }
    static TTonwerkDlg* Of(const TComponentsHostForm& host) { return host.TonwerkDlg1; }
    static constexpr auto Handler = &TComponentsHostForm::TonwerkDlg1EndRecord;
    // This has to name an existing directory: InitialDir drops any other value, and the record's
    // setting could not be read back.
    static constexpr const char* RecordInitialDir = "/";
    static constexpr int DesignLeft = 360;
    static void UseDialog(TComponentsHostForm& host, TScriptedUserInterface& ui, const TDialogAction& act)
    {
        // The user's part is queued before Execute, because the modal Execute returns only after
        // the dialog has been closed. Holding act by reference is enough, since it runs inside
        // that call. A fatal assertion within act leaves act alone, so the click on "OK" still
        // follows and ends the modal dialog.
        ui.ActInModal([&act](TForm& form) {
            auto& dialog = dynamic_cast<TFormSoundDlg&>(form);
            act(dialog);
            dialog.Button1->UserClick();
        });
        EXPECT_TRUE(host.TonwerkDlg1->Execute("", false));
    }
};

// The base class depends on C, so the typed tests reach inherited members through this-> and the
// traits through TestFixture.
template <class C>
class TComponentProperties : public TComponentsTest {
protected:
    using TTraits = TComponentTraits<C>;
};

using TComponentTypes = testing::Types<TTonwerkForm, TTonwerkDlg>;
TYPED_TEST_SUITE(TComponentProperties, TComponentTypes);

TYPED_TEST(TComponentProperties, InitialDirTakesOnlyExistingDirectories)
{
    const auto first = this->MakeDir("first");
    const auto second = this->MakeDir("second");
    // A path that exists but is no directory: a check for mere existence would wrongly let it
    // through.
    std::ofstream(this->WorkDir / "plain.wav").put('x');
    const AnsiString aFile = (this->WorkDir / "plain.wav").string();

    struct TStep {
        AnsiString Value;
        AnsiString Kept;
    };
    // The order matters, as all steps act on one component and a refused value leaves the one
    // before it. The missing directory therefore leaves "" in the first step, but the first
    // directory once that has been taken; setting "" does not clear it either.
    const TStep steps[] = {
        {(this->WorkDir / "missing").string(), ""},
        {first.string(), first.string()},
        {"", first.string()},
        {(this->WorkDir / "missing").string(), first.string()},
        {aFile, first.string()},
        {second.string(), second.string()},
    };
    TypeParam component(nullptr);
    EXPECT_EQ(component.GetInitialDir(), "");
    for (const TStep& step : steps) {
        component.SetInitialDir(step.Value);
        EXPECT_EQ(component.GetInitialDir(), step.Kept) << "after setting \"" << step.Value << "\"";
    }
}

TYPED_TEST(TComponentProperties, EndRecordEventIsKeptAsGiven)
{
    // The host only lends its object to the event here. The component under test stands alone,
    // without an owner, and is not one of the host's two.
    TComponentsHostForm* host = this->CreateHost();
    TypeParam component(nullptr);
    EXPECT_FALSE(component.GetEndRecordEvent().Assigned());
    const TEndRecordEvent handler(host, TestFixture::TTraits::Handler);
    component.SetEndRecordEvent(handler);
    EXPECT_TRUE(component.GetEndRecordEvent() == handler);
    // Setting an empty event is the way to take a handler off again.
    component.SetEndRecordEvent(TEndRecordEvent());
    EXPECT_FALSE(component.GetEndRecordEvent().Assigned());
}

TYPED_TEST(TComponentProperties, LayoutRecordSetsThePublishedProperties)
{
    using TTraits = typename TestFixture::TTraits;
    TComponentsHostForm* host = this->CreateHost();
    // The host's constructor has already read the layout record, so the component, its event and
    // its properties are checked just as the record left them.
    const TypeParam* component = TTraits::Of(*host);
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->GetOwner(), host);
    EXPECT_TRUE(component->GetEndRecordEvent() == TEndRecordEvent(host, TTraits::Handler));
    EXPECT_EQ(component->GetInitialDir(), TTraits::RecordInitialDir);
    EXPECT_EQ(component->GetDesignLeft(), TTraits::DesignLeft);
    EXPECT_EQ(component->GetDesignTop(), 8);
    // The class must be found by its name, and the lookup must give the very same class object,
    // not merely an equal one.
    EXPECT_EQ(FindClass(TypeParam::StaticClass().Name()), &TypeParam::StaticClass());
}

// A recording that the user makes in the dialog, paused and resumed on the way, reaches the
// host's handler, which names the file: it is saved there, whole, without a save dialog.
TYPED_TEST(TComponentProperties, EveryRecordingInTheDialogEndsThroughTheHostsHandler)
{
    TComponentsHostForm* host = this->CreateHost();
    const AnsiString saveAs = (this->WorkDir / "take.wav").string();
    // With SaveAs set, the host's handler switches the standard handling off and puts this name in
    // place of the suggested one.
    host->SaveAs = saveAs;
    // Kept only to be compared with the journal's sender. The dialog may be gone by then, so the
    // pointer must not be dereferenced after UseDialog.
    const TTonwerkFrameKomp* panel = nullptr;
    TestFixture::TTraits::UseDialog(*host, this->Ui, [&](TFormSoundDlg& dialog) {
        TTonwerkFrameKomp& frame = this->Frame(&dialog);
        panel = &frame;
        ASSERT_NO_FATAL_FAILURE(this->RecordSomething(frame));
        frame.ToolButtonPause->UserClick();
        // Paused: record up and disabled, so that no second recording starts; play and stop stay.
        EXPECT_FALSE(frame.ToolButtonRecord->GetDown());
        EXPECT_FALSE(frame.ToolButtonRecord->GetEnabled());
        EXPECT_FALSE(frame.ToolButtonPlay->GetDown());
        EXPECT_TRUE(frame.ToolButtonPlay->GetEnabled());
        EXPECT_TRUE(frame.ToolButtonStop->GetEnabled());
        // The second click on pause resumes the same recording: the record button is down and
        // enabled again, without having been clicked itself.
        frame.ToolButtonPause->UserClick();
        EXPECT_TRUE(frame.ToolButtonRecord->GetDown());
        EXPECT_TRUE(frame.ToolButtonRecord->GetEnabled());
        frame.ToolButtonStop->UserClick();
        EXPECT_EQ(this->FileLine(frame), saveAs);
    });

    // Exactly one entry: neither the pause nor closing the dialog with "OK" after the stop may
    // report a recording of its own.
    ASSERT_EQ(this->Journal.size(), 1u);
    EXPECT_EQ(this->Journal[0].Sender, panel);
    // The journal holds the values from before the handler changed them, so these two are the
    // panel's own defaults and not the host's answer.
    EXPECT_TRUE(this->Journal[0].DoStandard);
    EXPECT_EQ(this->Journal[0].SoundName, "Unnamed.wav");
    EXPECT_GT(this->SoundLength(saveAs), 0u);
    EXPECT_TRUE(this->Ui.EntriesOf(TScriptedUserInterface::TKind::SaveDialog).empty());
    EXPECT_TRUE(this->Ui.AllAnswered());
    // SoundLength closes the device that it opens, so a count of zero shows that the panel has
    // released its device too.
    EXPECT_EQ(mciGetOpenDeviceCount(), 0u);
}

// A Windows bitmap file: "BM", then the info header with width, height and bits per pixel.
struct TBitmapShape {
    bool IsBitmap = false;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::uint16_t BitsPerPixel = 0;
};

// Reads the few header fields the test needs from fixed offsets. Data that is too short or lacks
// the "BM" mark gives the default shape, with IsBitmap false and all numbers 0.
TBitmapShape ShapeOf(std::span<const Byte> data)
{
    // Puts a little-endian number together from its highest byte down, whatever the machine's own
    // byte order. The bytes 18 00 00 00 (hex) stay 0 through the three upper ones and end as 0x18,
    // which is 24.
    const auto le = [&data](std::size_t at, int bytes) {
        std::uint32_t value = 0;
        for (int i = bytes - 1; i >= 0; --i)
            value = (value << 8) | data[at + static_cast<std::size_t>(i)];
        return value;
    };
    TBitmapShape shape;
    // The last field read is two bytes at offset 28, so 30 bytes are the least that keep every
    // access inside the data. The size is tested first, which also guards the two accesses beside
    // it.
    if (data.size() < 30 || data[0] != 'B' || data[1] != 'M')
        return shape;
    shape.IsBitmap = true;
    shape.Width = static_cast<std::int32_t>(le(18, 4));
    // The height is signed: a negative one marks a bitmap whose rows are stored from the top down.
    shape.Height = static_cast<std::int32_t>(le(22, 4));
    shape.BitsPerPixel = static_cast<std::uint16_t>(le(28, 2));
    return shape;
}

TYPED_TEST(TComponentProperties, RegistersOnTheSoundPageWithItsPicture)
{
    using TTraits = typename TestFixture::TTraits;
    TTraits::Register();
    const auto& entries = PaletteEntries();
    // Searched by class object, not by position, so other entries in the palette do not matter.
    const auto entry = std::find_if(entries.begin(), entries.end(),
                                    [](const TPaletteEntry& e) { return e.Class == &TypeParam::StaticClass(); });
    ASSERT_NE(entry, entries.end());
    EXPECT_EQ(entry->Page, "Sound");
    EXPECT_EQ(entry->PictureResource, TTraits::Picture);

    const TResource* picture = FindResource(TResourceType::Bitmap, entry->PictureResource);
    ASSERT_NE(picture, nullptr) << "no bitmap resource " << entry->PictureResource;
    const TBitmapShape shape = ShapeOf(picture->Data);
    EXPECT_TRUE(shape.IsBitmap);
    EXPECT_EQ(shape.Width, 24);
    // Either row order will do, so only the size of the height counts.
    EXPECT_EQ(std::abs(shape.Height), 24);
    EXPECT_EQ(shape.BitsPerPixel, 4);  // 16 colours
}

}  // namespace
