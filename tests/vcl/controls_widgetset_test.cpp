// The widget-set interface as a toolkit sees it: when peers come and go, what they are told,
// text measured by the toolkit, the loop handing control to it, its user interface.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <vcl/ComCtrls.h>
#include <vcl/Dialogs.h>
#include <vcl/ExtCtrls.h>
#include <vcl/Forms.h>
#include <vcl/ScriptedUserInterface.h>
#include <vcl/StdCtrls.h>
#include <vcl/WidgetSet.h>

namespace {

const char* ChangeName(TControlChange what)
{
    switch (what) {
    case TControlChange::Bounds: return "Bounds";
    case TControlChange::Visible: return "Visible";
    case TControlChange::Enabled: return "Enabled";
    case TControlChange::Caption: return "Caption";
    case TControlChange::Hint: return "Hint";
    case TControlChange::Color: return "Color";
    case TControlChange::Font: return "Font";
    case TControlChange::Value: return "Value";
    case TControlChange::Appearance: return "Appearance";
    }
    return "?";
}

// Logs everything the class library asks of it.
class TRecordingWidgetSet : public TWidgetSet, public TModalUserInterface {
public:
    // A peer keeps references to its widget set and its control, so both must outlive it: the
    // destructor still reads the control's name and writes to the widget set's log.
    class TPeer : public TControlPeer {
    public:
        TPeer(TRecordingWidgetSet& widgetSet, TControl& control) : FWidgetSet(widgetSet), FControl(control)
        {
            // If the parent has no peer yet, the entry gets a suffix, so a comparison with a plain
            // "create Label" fails when a child comes before its parent.
            const TWinControl* parent = control.GetParent();
            FWidgetSet.Log.push_back("create " + control.GetName() +
                                     (parent != nullptr && parent->GetPeer() == nullptr ? " (parent without peer!)" : ""));
        }
        ~TPeer() override { FWidgetSet.Log.push_back("destroy " + FControl.GetName()); }
        void Changed(TControlChange what) override
        {
            FWidgetSet.Log.push_back(FControl.GetName() + " " + ChangeName(what));
        }
        void Repaint() override { FWidgetSet.Log.push_back("repaint " + FControl.GetName()); }

    private:
        TRecordingWidgetSet& FWidgetSet;
        TControl& FControl;
    };

    std::unique_ptr<TControlPeer> CreatePeer(TControl& control) override
    {
        return std::make_unique<TPeer>(*this, control);
    }
    // Ten units per character and a fixed height of 20, whatever the font, so expected sizes can
    // be worked out by hand: "Balance" has 7 characters and measures 70.
    TSize TextExtent(const TFont&, const AnsiString& text) override { return {10 * static_cast<int>(text.size()), 20}; }
    // Returns at once even when asked to wait, so a test cannot hang here; the entry keeps the two
    // cases apart.
    void ProcessEvents(bool waitForMore) override { Log.push_back(waitForMore ? "events, waiting" : "events"); }
    TModalUserInterface& UserInterface() override { return *this; }

    void ShowMessageBox(const TMessageRequest& request) override { Log.push_back("box " + request.Text); }
    bool ExecuteFileDialog(TFileDialogRequest&) override { return false; }
    // Sets a result as soon as the form is displayed, which lets ShowModal return without a user.
    void ModalDisplayStarted(TForm& form) override { form.SetModalResult(mrOk); }
    void ModalDisplayEnded(TForm&, TModalResult) override {}

    std::vector<std::string> Log;
};

// The tree is Form with Panel and Button, and Label inside Panel. No widget set is installed here,
// so each test chooses when the toolkit arrives.
class WidgetSet : public ::testing::Test {
protected:
    WidgetSet()
    {
        Form->SetName("Form");
        Panel->SetName("Panel");
        Panel->SetParent(Form);
        Label->SetName("Label");
        Label->SetParent(Panel);
        Label->SetCaption("Balance");
        Button->SetName("Button");
        Button->SetParent(Form);
    }
    // The form goes while the toolkit's log still exists, because its peers write to that log as
    // they are destroyed. The widget set is then taken out before the Toolkit member itself ends.
    // Form may be null here.
    ~WidgetSet() override
    {
        delete Form;
        SetWidgetSet(nullptr);
    }
    // What the log holds, which it then forgets.
    std::vector<std::string> Take()
    {
        // A moved-from vector has no specified content, so the log is cleared explicitly before it
        // is used again.
        std::vector<std::string> taken = std::move(Toolkit.Log);
        Toolkit.Log.clear();
        return taken;
    }
    TRecordingWidgetSet Toolkit;
    TForm* Form = new TForm(nullptr);
    TPanel* Panel = new TPanel(nullptr);
    TLabel* Label = new TLabel(nullptr);
    TButton* Button = new TButton(nullptr);
};

TEST_F(WidgetSet, PeersComeWhenTheFormIsShownParentsFirst)
{
    SetWidgetSet(&Toolkit);
    EXPECT_TRUE(Take().empty()) << "a hidden form has no peers";
    // The caption was set before the toolkit was installed, so the width has to follow the toolkit
    // without a new caption: 7 characters at 10 each.
    EXPECT_EQ(Label->GetWidth(), 70) << "text is measured by the toolkit once it is there";
    Form->Show();
    // Creation goes depth first: Label precedes Button because Panel's subtree is finished before
    // Panel's next sibling.
    EXPECT_EQ(Take(), (std::vector<std::string>{"create Form", "create Panel", "create Label", "create Button"}));
    ASSERT_NE(Label->GetPeer(), nullptr);
    Form->Hide();
    Form->Show();
    EXPECT_EQ(Take(), (std::vector<std::string>{"Form Visible", "Form Visible"})) << "peers stay while hidden";
}

TEST_F(WidgetSet, PeersAreToldOfEveryChangeAtOnce)
{
    SetWidgetSet(&Toolkit);
    Form->Show();
    // Drops the creation entries so that the next comparison sees just the changes.
    Take();
    Button->SetCaption("OK");
    Button->SetEnabled(false);
    // The label follows its parent's color, so its peer is told too; the hint set next is reported
    // for the panel alone.
    Panel->SetColor(clWhite);
    Panel->SetHint("Hinweis");
    Label->Update();
    EXPECT_EQ(Take(), (std::vector<std::string>{"Button Caption", "Button Enabled", "Panel Color", "Label Color",
                                                "Panel Hint", "repaint Label"}));
    // Ten characters now measure 100 instead of 70, so a bounds change follows the caption change.
    Label->SetCaption("Wiedergabe");
    EXPECT_EQ(Take(), (std::vector<std::string>{"Label Caption", "Label Bounds"})) << "a label sizes itself";
    Panel->SetBounds(0, 0, 100, 50);
    Panel->SetAlign(alClient);
    const auto log = Take();
    // Just the first entry is compared; what the alignment logs after it is left open.
    EXPECT_EQ(log.front(), "Panel Bounds");
}

TEST_F(WidgetSet, ControlStateChangesReachTheirPeers)
{
    auto* bar = new TToolBar(nullptr);
    bar->SetName("Bar");
    auto* tool = new TToolButton(nullptr);
    tool->SetName("Tool");
    // The check style has to be in place before the click, since it gives the button a state to
    // change, reported as Value.
    tool->SetStyle(tbsCheck);
    tool->SetParent(bar);
    auto* track = new TTrackBar(nullptr);
    track->SetName("Track");
    bar->SetParent(Form);
    track->SetParent(Form);
    SetWidgetSet(&Toolkit);
    Form->Show();
    Take();
    tool->UserClick();
    track->SetPosition(5);
    track->SetTickStyle(tsNone);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Tool Value", "Track Value", "Track Appearance"}));
}

TEST_F(WidgetSet, ControlsJoiningOrLeavingAShownFormGetOrLosePeers)
{
    SetWidgetSet(&Toolkit);
    Form->Show();
    Take();
    // The peers' own entries; the form is told of its new set of children (and scroll range).
    auto peersAndFormTold = [this] {
        std::vector<std::string> peers;
        bool formTold = false;
        for (const std::string& entry : Take()) {
            if (entry == "Form Appearance")
                formTold = true;
            else
                peers.push_back(entry);
        }
        // At least one notice to the form is required per step; how many there were is not
        // checked. As the log is emptied by each call, a step cannot pass on an earlier step's
        // notice.
        EXPECT_TRUE(formTold);
        return peers;
    };
    auto* late = new TGroupBox(nullptr);
    late->SetName("Late");
    auto* inner = new TLabel(nullptr);
    inner->SetName("Inner");
    // The label joins the group box before the box joins the form, so a single SetParent on the
    // shown form has to create peers for a whole subtree, parent first.
    inner->SetParent(late);
    late->SetParent(Form);
    EXPECT_EQ(peersAndFormTold(), (std::vector<std::string>{"create Late", "create Inner"}));
    Panel->SetParent(nullptr);
    EXPECT_EQ(peersAndFormTold(), (std::vector<std::string>{"destroy Label", "destroy Panel"}))
        << "children's peers go first";
    // The panel has neither parent nor owner now, so the test must delete it. Its peers went when
    // it left the form, so this adds nothing to the log.
    delete Panel;
    delete late;
    EXPECT_EQ(peersAndFormTold(), (std::vector<std::string>{"destroy Inner", "destroy Late"}));
}

TEST_F(WidgetSet, DestroyingAFormDestroysThePeersChildrenFirst)
{
    SetWidgetSet(&Toolkit);
    Form->Show();
    Take();
    delete Form;
    // The fixture's destructor deletes Form again, which is harmless only for a null pointer.
    Form = nullptr;
    // The exact reverse of creation: the last sibling goes first, and Label goes before the Panel
    // that holds it.
    EXPECT_EQ(Take(), (std::vector<std::string>{"destroy Button", "destroy Label", "destroy Panel", "destroy Form"}));
}

TEST_F(WidgetSet, ReplacingTheWidgetSetRecreatesThePeersOfShownForms)
{
    SetWidgetSet(&Toolkit);
    Form->Show();
    Take();
    // This widget set ends with the test body, before the fixture's destructor runs, so it must be
    // uninstalled below while its log can still take the peers' last entries.
    TRecordingWidgetSet other;
    SetWidgetSet(&other);
    EXPECT_EQ(Take(), (std::vector<std::string>{"destroy Button", "destroy Label", "destroy Panel", "destroy Form"}));
    EXPECT_EQ(other.Log, (std::vector<std::string>{"create Form", "create Panel", "create Label", "create Button"}));
    SetWidgetSet(nullptr);
    EXPECT_EQ(Form->GetPeer(), nullptr);
    // With no toolkit installed, the label's width falls back to the library's own estimate.
    EXPECT_EQ(Label->GetWidth(), EstimateTextExtent(*Label->GetFont(), "Balance").cx);
}

TEST_F(WidgetSet, TheLoopHandsOverToTheToolkitAndItsUserInterfaceIsUsed)
{
    // Each call dispatches one posted message; the loop drains what is pending so that the calls
    // below start with an empty queue.
    while (DispatchPostedMessage()) {
    }
    SetWidgetSet(&Toolkit);
    // HandleMessage asks the toolkit to wait for something to happen, ProcessMessages does not,
    // hence the two different entries.
    Application->HandleMessage();
    Application->ProcessMessages();
    ShowMessage("vom Toolkit");
    EXPECT_EQ(Form->ShowModal(), mrOk);
    {
        // While the script is in scope it receives the messages in place of the toolkit; when the
        // block ends, they go to the toolkit again. The acknowledgement is queued before the
        // message it answers.
        TScriptedUserInterface script;
        script.AcknowledgeMessage();
        ShowMessage("vom Skript");
        EXPECT_EQ(script.Messages(), (std::vector<AnsiString>{"vom Skript"}));
    }
    ShowMessage("wieder vom Toolkit");
    std::vector<std::string> log;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // It keeps both kinds of "events" entry and the boxes, and drops the peer entries that
    // ShowModal caused.
    for (const std::string& entry : Take())
        if (entry.rfind("events", 0) == 0 || entry.rfind("box", 0) == 0)
            log.push_back(entry);
    EXPECT_EQ(log, (std::vector<std::string>{"events, waiting", "events", "box vom Toolkit", "box wieder vom Toolkit"}));
}

} // namespace
