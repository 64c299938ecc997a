// Buttons: tool-button groups, speed-button latching, radio picks, push buttons and their modal
// results.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <vcl/Buttons.h>
#include <vcl/ComCtrls.h>
#include <vcl/ExtCtrls.h>
#include <vcl/Forms.h>
#include <vcl/StdCtrls.h>

namespace {

// Records each click with the Down state its handler saw.
class TClickLog : public TObject {
public:
    // Reads Down inside the handler, so the log shows whether the state changed before OnClick
    // ran. The cast is unchecked: connect this to tool buttons only, and SpeedClick to speed
    // buttons.
    void ToolClick(TObject* sender)
    {
        auto* button = static_cast<TToolButton*>(sender);
        Entries.push_back(button->GetName() + (button->GetDown() ? " down" : " up"));
    }
    void SpeedClick(TObject* sender)
    {
        auto* button = static_cast<TSpeedButton*>(sender);
        Entries.push_back(button->GetName() + (button->GetDown() ? " down" : " up"));
    }
    void Click(TObject* sender) { Entries.push_back(static_cast<TComponent*>(sender)->GetName()); }
    std::vector<std::string> Entries;
};

// A tool bar like the sound panel's: Play and Stop grouped, a separator, Pause on its own, a
// separator, Record grouped alone, then two speed buttons.
class ToolBarButtons : public ::testing::Test {
protected:
    // Buttons stand on the bar in the order in which they are added here, and the tests rely on
    // those positions. Stop is put down last, in code, which runs no OnClick, so the log starts
    // empty.
    ToolBarButtons()
    {
        Frame->SetBounds(0, 0, 300, 100);
        Bar->SetParent(Frame.get());
        Bar->SetButtonWidth(29);
        Bar->SetButtonHeight(28);
        Play = AddTool("Play", tbsCheck, true);
        Stop = AddTool("Stop", tbsCheck, true);
        AddTool("Sep1", tbsSeparator, false)->SetWidth(8);
        Pause = AddTool("Pause", tbsCheck, false);
        Pause->SetAllowAllUp(true);
        AddTool("Sep2", tbsSeparator, false)->SetWidth(8);
        Record = AddTool("Record", tbsCheck, true);
        Load = AddSpeed("Load", 0);
        Mute = AddSpeed("Mute", 2);
        Mute->SetAllowAllUp(true);
        Stop->SetDown(true);
    }

    TToolButton* AddTool(const char* name, TToolButtonStyle style, bool grouped)
    {
        auto* button = new TToolButton(&Owner);
        button->SetName(name);
        button->SetStyle(style);
        button->SetGrouped(grouped);
        button->OnClick = TNotifyEvent(&Log, &TClickLog::ToolClick);
        button->SetParent(Bar);
        return button;
    }
    TSpeedButton* AddSpeed(const char* name, int groupIndex)
    {
        auto* button = new TSpeedButton(&Owner);
        button->SetName(name);
        button->SetGroupIndex(groupIndex);
        button->SetBounds(0, 0, 28, 28);
        button->OnClick = TNotifyEvent(&Log, &TClickLog::SpeedClick);
        button->SetParent(Bar);
        return button;
    }

    TClickLog Log;
    // Frame is declared after Owner and Log, so it is destroyed before them: the bar and its
    // buttons go with it and leave Owner's list while that still exists.
    TComponent Owner{nullptr};
    std::unique_ptr<TPanel> Frame = std::make_unique<TPanel>(nullptr);
    TToolBar* Bar = new TToolBar(nullptr);
    TToolButton* Play;
    TToolButton* Stop;
    TToolButton* Pause;
    TToolButton* Record;
    TSpeedButton* Load;
    TSpeedButton* Mute;
};

TEST_F(ToolBarButtons, ButtonListCountsEveryControlInOrder)
{
    // Separators and speed buttons count too, which is why Record has index 5 and not 3.
    ASSERT_EQ(Bar->GetButtonCount(), 8);
    const char* names[] = {"Play", "Stop", "Sep1", "Pause", "Sep2", "Record", "Load", "Mute"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Bar->GetButton(i)->GetName(), names[i]);
    EXPECT_THROW(Bar->GetButton(8), EInvalidOperation);
    EXPECT_EQ(Record->GetIndex(), 5);
    EXPECT_EQ(Record->GetToolBar(), Bar);
}

TEST_F(ToolBarButtons, TheBarPlacesItsButtonsInARow)
{
    // Each left is the previous left plus the previous width: 29 for a tool button, 8 for a
    // separator, 28 for a speed button, so 58 + 8 = 66 and 66 + 29 = 95. Speed buttons keep their
    // own width rather than the bar's ButtonWidth.
    const TRect expected[] = {Bounds(0, 2, 29, 28),  Bounds(29, 2, 29, 28),  Bounds(58, 2, 8, 28),
                              Bounds(66, 2, 29, 28), Bounds(95, 2, 8, 28),   Bounds(103, 2, 29, 28),
                              Bounds(132, 2, 28, 28), Bounds(160, 2, 28, 28)};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Bar->GetButton(i)->GetBoundsRect(), expected[i]) << Bar->GetButton(i)->GetName();
    Play->SetLeft(100);
    EXPECT_EQ(Play->GetBoundsRect(), expected[0]) << "a button cannot be moved away from its place";
}

TEST_F(ToolBarButtons, ANarrowBarWrapsItsButtons)
{
    // An aligned bar gets its width from Frame, so the width of 70 would not last.
    Bar->SetAlign(alNone);
    Bar->SetWidth(70);
    EXPECT_EQ(Play->GetBoundsRect(), Bounds(0, 2, 29, 28));
    EXPECT_EQ(Stop->GetBoundsRect(), Bounds(29, 2, 29, 28));
    // Sep1 ends at 66; Pause would end at 95, beyond 70, and starts a new row at 2 + 28 = 30.
    // Without wrapping it stays at 66.
    EXPECT_EQ(Pause->GetBoundsRect(), Bounds(0, 30, 29, 28)) << "after the separator that still fitted";
    Bar->SetWrapable(false);
    EXPECT_EQ(Pause->GetBoundsRect(), Bounds(66, 2, 29, 28));
}

TEST_F(ToolBarButtons, UserClickOfACheckButtonChangesDownBeforeOnClick)
{
    Play->UserClick();
    EXPECT_TRUE(Play->GetDown());
    EXPECT_FALSE(Stop->GetDown()) << "Play and Stop form one group";
    // Releases Play silently: the log gets no entry for a button that goes up because of its
    // group.
    Stop->UserClick();
    EXPECT_FALSE(Play->GetDown());
    Pause->UserClick();
    Pause->UserClick();
    EXPECT_EQ(Log.Entries, (std::vector<std::string>{"Play down", "Stop down", "Pause down", "Pause up"}));
}

TEST_F(ToolBarButtons, ADownGroupButtonStaysDownUnlessItsGroupAllowsAllUp)
{
    Stop->UserClick();
    EXPECT_TRUE(Stop->GetDown());
    Record->UserClick();
    Record->UserClick();
    EXPECT_TRUE(Record->GetDown());
    EXPECT_TRUE(Stop->GetDown()) << "the separators end the Play/Stop group";
    Record->SetAllowAllUp(true);
    Record->UserClick();
    EXPECT_FALSE(Record->GetDown());
    EXPECT_EQ(Log.Entries, (std::vector<std::string>{"Stop down", "Record down", "Record down", "Record up"}))
        << "OnClick runs for every click";
}

TEST_F(ToolBarButtons, ProgrammaticClickRunsOnClickOnly)
{
    // Click stands for a call from code: it runs the handler and leaves Down as it is, whereas
    // UserClick changes the state first.
    Stop->Click();
    EXPECT_TRUE(Stop->GetDown());
    Play->Click();
    EXPECT_FALSE(Play->GetDown());
    EXPECT_EQ(Log.Entries, (std::vector<std::string>{"Stop down", "Play up"}));
}

TEST_F(ToolBarButtons, SettingDownInCodeReleasesTheRestOfTheGroupOnly)
{
    Play->SetDown(true);
    EXPECT_FALSE(Stop->GetDown());
    Record->SetDown(true);
    EXPECT_TRUE(Play->GetDown()) << "Record is in a group of its own";
    // The rule that one of the group stays down binds the user alone; code may leave Play and Stop
    // both up.
    Play->SetDown(false);
    EXPECT_FALSE(Play->GetDown()) << "code may release every button";
    EXPECT_TRUE(Log.Entries.empty()) << "setting Down runs no OnClick";
}

TEST_F(ToolBarButtons, DisabledButtonsAndSeparatorsIgnoreUserClicks)
{
    Play->SetEnabled(false);
    Play->UserClick();
    EXPECT_FALSE(Play->GetDown());
    // Enabled by hand, so that it is the separator's style and not a disabled state that stops the
    // click.
    Bar->GetButton(2)->SetEnabled(true);
    static_cast<TToolButton*>(Bar->GetButton(2))->UserClick();
    // Stop and Load are still enabled themselves; the disabled parent is what blocks them.
    Bar->SetEnabled(false);
    Stop->UserClick();
    Load->UserClick();
    EXPECT_TRUE(Log.Entries.empty());
    Bar->SetEnabled(true);
    Load->UserClick();
    EXPECT_EQ(Log.Entries, (std::vector<std::string>{"Load up"}));
}

TEST_F(ToolBarButtons, AGroupEndsAtAButtonThatIsNotAGroupedCheckButton)
{
    // Make Pause grouped: Play, Stop | Sep1 | Pause — the separator still ends the group.
    Pause->SetGrouped(true);
    Pause->SetDown(true);
    EXPECT_TRUE(Stop->GetDown());
    // Without the separator Pause joins the group of Play and Stop.
    delete Bar->GetButton(2);
    // Pause is still down from before; releasing it makes the next SetDown a real change that
    // reaches its new neighbours Stop and Play.
    Pause->SetDown(false);
    Pause->SetDown(true);
    EXPECT_FALSE(Stop->GetDown());
    Stop->SetStyle(tbsButton);
    Play->SetDown(true);
    EXPECT_TRUE(Pause->GetDown()) << "a plain button between them splits the group";
}

TEST_F(ToolBarButtons, SpeedButtonLatching)
{
    Load->UserClick();
    EXPECT_FALSE(Load->GetDown()) << "GroupIndex 0: a push button";
    Mute->UserClick();
    EXPECT_TRUE(Mute->GetDown());
    Mute->UserClick();
    EXPECT_FALSE(Mute->GetDown()) << "AllowAllUp lets it go up again";
    EXPECT_EQ(Log.Entries, (std::vector<std::string>{"Load up", "Mute down", "Mute up"}));
}

TEST(SpeedButton, ButtonsOfOneGroupOnOneParentReleaseEachOther)
{
    TPanel parent(nullptr);
    TPanel otherParent(nullptr);
    auto make = [](TWinControl* p, int group) {
        auto* b = new TSpeedButton(nullptr);
        b->SetGroupIndex(group);
        b->SetParent(p);
        return b;
    };
    // A group is the pair of parent and GroupIndex: a and b share both, other differs in the index
    // and elsewhere in the parent, so just a and b release each other.
    TSpeedButton* a = make(&parent, 1);
    TSpeedButton* b = make(&parent, 1);
    TSpeedButton* other = make(&parent, 2);
    TSpeedButton* elsewhere = make(&otherParent, 1);
    a->UserClick();
    other->UserClick();
    elsewhere->UserClick();
    b->UserClick();
    EXPECT_FALSE(a->GetDown());
    EXPECT_TRUE(b->GetDown());
    EXPECT_TRUE(other->GetDown());
    EXPECT_TRUE(elsewhere->GetDown());
    b->UserClick();
    EXPECT_TRUE(b->GetDown()) << "without AllowAllUp one of the group stays down";
    // Unlike a tool button, a grouped speed button without AllowAllUp refuses release from code
    // too; it goes up when another of the group goes down.
    b->SetDown(false);
    EXPECT_TRUE(b->GetDown()) << "also when set in code";
    a->SetDown(true);
    EXPECT_FALSE(b->GetDown());
}

TEST(SpeedButton, GroupIndexZeroNeverStaysDown)
{
    TSpeedButton button(nullptr);
    button.SetDown(true);
    EXPECT_FALSE(button.GetDown());
    // The group has to come first, since Down does not take effect while the index is 0. Going
    // back to 0 releases the button again.
    button.SetGroupIndex(3);
    button.SetDown(true);
    EXPECT_TRUE(button.GetDown());
    button.SetGroupIndex(0);
    EXPECT_FALSE(button.GetDown());
    EXPECT_THROW(button.SetGroupIndex(-1), EInvalidOperation);
    EXPECT_THROW(button.SetNumGlyphs(5), EInvalidOperation);
}

TEST(RadioGroup, UserPickSetsItemIndexThenRunsOnClick)
{
    TClickLog log;
    TRadioGroup group(nullptr);
    group.SetName("Rate");
    group.GetItems()->SetStrings({"8000 Hz", "11025 Hz", "22050 Hz", "44100 Hz"});
    // ItemIndex is -1 or higher, so any other value than -2 proves that the handler ran. The
    // handler reads ItemIndex itself and would see the old one if OnClick ran before the pick was
    // stored.
    int seen = -2;
    struct TSeen : TObject {
        TRadioGroup* Group;
        int* Seen;
        void Click(TObject*) { *Seen = Group->GetItemIndex(); }
    } handler;
    handler.Group = &group;
    handler.Seen = &seen;
    group.OnClick = TNotifyEvent(&handler, &TSeen::Click);

    EXPECT_EQ(group.GetItemIndex(), -1);
    group.UserPick(2);
    EXPECT_EQ(seen, 2);
    seen = -2;
    group.UserPick(2);
    EXPECT_EQ(seen, -2) << "picking the chosen item again changes nothing";
    group.SetItemIndex(0);
    EXPECT_EQ(group.GetItemIndex(), 0);
    EXPECT_EQ(seen, -2) << "setting ItemIndex in code runs no OnClick";
    // Four items allow 0 to 3. An index beyond them is an error of the caller and throws, whereas
    // a pick in a disabled group is ignored quietly.
    EXPECT_THROW(group.UserPick(4), EInvalidOperation);
    group.SetEnabled(false);
    group.UserPick(1);
    EXPECT_EQ(group.GetItemIndex(), 0);
}

TEST(RadioGroup, ItemIndexIsClampedToTheItems)
{
    TRadioGroup group(nullptr);
    group.GetItems()->SetStrings({"Mono", "Stereo"});
    // In code the index is clamped rather than refused: 5 becomes 1, the last of two items, and -7
    // becomes -1, no choice. Shortening the list to one item clamps again, from 1 to 0.
    group.SetItemIndex(5);
    EXPECT_EQ(group.GetItemIndex(), 1);
    group.SetItemIndex(-7);
    EXPECT_EQ(group.GetItemIndex(), -1);
    group.SetItemIndex(1);
    group.GetItems()->SetStrings({"Mono"});
    EXPECT_EQ(group.GetItemIndex(), 0);
    EXPECT_THROW(group.SetColumns(0), EInvalidOperation);
}

TEST(RadioGroup, WhileLoadingItemIndexWaitsForTheItems)
{
    TRadioGroup group(nullptr);
    group.BeginLoading();
    // No items exist yet, so clamping now would lose the 3. During loading the value is kept, and
    // it holds once EndLoading finds five items.
    group.SetItemIndex(3);
    group.GetItems()->SetStrings({"a", "b", "c", "d", "e"});
    group.EndLoading();
    EXPECT_EQ(group.GetItemIndex(), 3);
}

// A form with a button inside a panel: the button's form is found through its parents.
class PushButton : public ::testing::Test {
protected:
    PushButton()
    {
        Panel->SetParent(&Form);
        Button->SetParent(Panel);
        Button->SetName("Ok");
        Button->OnClick = TNotifyEvent(this, &PushButton::Clicked);
    }
    void Clicked(TObject*) { SeenModalResult = Form.GetModalResult(); }
    TForm Form{nullptr};
    TPanel* Panel = new TPanel(nullptr);
    TButton* Button = new TButton(nullptr);
    // Starts at a value that is neither mrNone nor a result used here, so -1 afterwards means that
    // OnClick did not run.
    int SeenModalResult = -1;
};

TEST_F(PushButton, ModalResultGoesToTheFormBeforeOnClick)
{
    Button->SetModalResult(mrOk);
    Button->UserClick();
    EXPECT_EQ(SeenModalResult, mrOk);
    EXPECT_EQ(Form.GetModalResult(), mrOk);
}

TEST_F(PushButton, AZeroModalResultLeavesTheFormsAlone)
{
    Form.SetModalResult(mrRetry);
    // The button's own ModalResult is still 0, so it must not overwrite the mrRetry set on the
    // form.
    Button->Click();
    EXPECT_EQ(SeenModalResult, mrRetry);
}

TEST_F(PushButton, WithoutAFormOnlyOnClickRuns)
{
    Panel->SetParent(nullptr);
    Button->SetModalResult(mrCancel);
    Button->Click();
    EXPECT_EQ(SeenModalResult, mrNone);
    // Put back so that Form destroys Panel and Button with itself; detached, they would belong to
    // nobody.
    Panel->SetParent(&Form);
}

TEST_F(PushButton, ADisabledButtonIgnoresUserClicks)
{
    Button->SetModalResult(mrOk);
    // The button itself stays enabled: a disabled container is enough to block it, its modal
    // result included.
    Panel->SetEnabled(false);
    Button->UserClick();
    EXPECT_EQ(SeenModalResult, -1);
    EXPECT_EQ(Form.GetModalResult(), mrNone);
}

} // namespace
