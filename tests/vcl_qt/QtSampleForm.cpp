/*
 * Defines a form that writes what happens to its controls into Journal as short lines of text, in
 * the order of the events. The constructor fills the form through the names in StaticClass, sets
 * up the track bars and then empties the journal, so a test starts from a clean record. Control
 * events arrive in the handlers, while three messages of the form's own arrive in WndProc and open
 * a message box or a file dialog. The key handlers also change the key for the caller.
 */
#include "QtSampleForm.h"

#include <vcl/Messages.h>

// Built once, on the first call. The strings have to match the names used in the layout record,
// and the handlers' signatures have to fit the events they are tied to there.
const TClassInfo& TQtSampleForm::StaticClass()
{
    static const TClassInfo info = TClassBuilder<TQtSampleForm, TForm>("TQtSampleForm")
                                       .Field("GroupBoxFile", &TQtSampleForm::GroupBoxFile)
                                       .Field("ScrollBoxFile", &TQtSampleForm::ScrollBoxFile)
                                       .Field("LabelFile", &TQtSampleForm::LabelFile)
                                       .Field("PanelModus", &TQtSampleForm::PanelModus)
                                       .Field("LabelMode", &TQtSampleForm::LabelMode)
                                       .Field("RadioGroupRate", &TQtSampleForm::RadioGroupRate)
                                       .Field("ToolBar1", &TQtSampleForm::ToolBar1)
                                       .Field("ToolButtonPlay", &TQtSampleForm::ToolButtonPlay)
                                       .Field("ToolButtonStop", &TQtSampleForm::ToolButtonStop)
                                       .Field("ToolButtonGap", &TQtSampleForm::ToolButtonGap)
                                       .Field("ToolButtonPause", &TQtSampleForm::ToolButtonPause)
                                       .Field("ToolButtonRecord", &TQtSampleForm::ToolButtonRecord)
                                       .Field("SpeedButtonMute", &TQtSampleForm::SpeedButtonMute)
                                       .Field("PanelSliders", &TQtSampleForm::PanelSliders)
                                       .Field("LabelLoudness", &TQtSampleForm::LabelLoudness)
                                       .Field("LabelBalance", &TQtSampleForm::LabelBalance)
                                       .Field("TrackBarLoudness", &TQtSampleForm::TrackBarLoudness)
                                       .Field("TrackBarBalance", &TQtSampleForm::TrackBarBalance)
                                       .Field("PanelButtons", &TQtSampleForm::PanelButtons)
                                       .Field("ButtonFail", &TQtSampleForm::ButtonFail)
                                       .Field("ButtonCancel", &TQtSampleForm::ButtonCancel)
                                       .Field("ButtonOk", &TQtSampleForm::ButtonOk)
                                       .Field("ImageList1", &TQtSampleForm::ImageList1)
                                       .Field("OpenDialog1", &TQtSampleForm::OpenDialog1)
                                       .Field("SaveDialog1", &TQtSampleForm::SaveDialog1)
                                       .Method("ButtonOkClick", &TQtSampleForm::ButtonOkClick)
                                       .Method("ButtonFailClick", &TQtSampleForm::ButtonFailClick)
                                       .Method("ToolButtonClick", &TQtSampleForm::ToolButtonClick)
                                       .Method("SpeedButtonMuteClick", &TQtSampleForm::SpeedButtonMuteClick)
                                       .Method("RadioGroupRateClick", &TQtSampleForm::RadioGroupRateClick)
                                       .Method("TrackBarChange", &TQtSampleForm::TrackBarChange)
                                       .Method("TrackBarLoudnessKeyDown", &TQtSampleForm::TrackBarLoudnessKeyDown)
                                       .Method("TrackBarBalanceKeyDown", &TQtSampleForm::TrackBarBalanceKeyDown);
    return info;
}

TQtSampleForm::TQtSampleForm(TComponent* owner) : TForm(owner)
{
    InitInheritedComponent(this, StaticClass());
    // Ranges and steps are set in code, as the sound panel does.
    for (TTrackBar* bar : {TrackBarLoudness, TrackBarBalance}) {
        // The bars are used without a null check, so they must have been filled by
        // InitInheritedComponent before this loop.
        bar->SetMax(100);
        bar->SetFrequency(10);
        bar->SetLineSize(5);
        bar->SetPageSize(20);
    }
    // Follows SetMax, so that 50 lies within the range, halfway to 100.
    TrackBarBalance->SetPosition(50);
    // Drops whatever the handlers wrote while the form was loaded and the bars were set up, such
    // as a position change.
    Journal.clear();
}

void TQtSampleForm::ButtonOkClick(TObject*)
{
    // Records the modal result as it stands when the handler runs, which shows whether the click
    // had set it by then.
    Journal.push_back("ButtonOk modal result " + std::to_string(GetModalResult()));
}

// Leaves no entry in Journal; the exception passes out of the handler to whoever called it.
void TQtSampleForm::ButtonFailClick(TObject*) { throw Exception("Der Knopf ist kaputt"); }

void TQtSampleForm::ToolButtonClick(TObject* Sender)
{
    // The sender must be a tool button, as the cast is unchecked. Its name starts the entry, so
    // several buttons can share the handler: "ToolButtonPlay down".
    auto* button = static_cast<TToolButton*>(Sender);
    Journal.push_back(button->GetName() + (button->GetDown() ? " down" : " up"));
}

void TQtSampleForm::SpeedButtonMuteClick(TObject*)
{
    Journal.push_back(std::string("SpeedButtonMute") + (SpeedButtonMute->GetDown() ? " down" : " up"));
}

void TQtSampleForm::RadioGroupRateClick(TObject*)
{
    Journal.push_back("RadioGroupRate item " + std::to_string(RadioGroupRate->GetItemIndex()));
}

void TQtSampleForm::TrackBarChange(TObject* Sender)
{
    auto* bar = static_cast<TTrackBar*>(Sender);
    // The sender's name tells the two bars apart, as in "TrackBarBalance position 50".
    Journal.push_back(bar->GetName() + " position " + std::to_string(bar->GetPosition()));
}

void TQtSampleForm::TrackBarLoudnessKeyDown(TObject*, Word& Key, TShiftState)
{
    // Logs the key before it may be set to 0, which marks the left and right arrows as used up.
    Journal.push_back("TrackBarLoudness key " + std::to_string(Key));
    if (Key == VK_LEFT || Key == VK_RIGHT)
        Key = 0;
}

void TQtSampleForm::TrackBarBalanceKeyDown(TObject*, Word& Key, TShiftState)
{
    Journal.push_back("TrackBarBalance key " + std::to_string(Key));
    // Swaps Page Up and Page Down. The else matters: with separate tests, 33 would become 34 and
    // at once 33 again. The up and down arrows are used up, and other keys pass unchanged. The
    // journal holds the key as it arrived.
    if (Key == VK_PRIOR)
        Key = VK_NEXT;
    else if (Key == VK_NEXT)
        Key = VK_PRIOR;
    else if (Key == VK_UP || Key == VK_DOWN)
        Key = 0;
}

void TQtSampleForm::WndProc(TMessage& Message)
{
    // The three messages handled here return without reaching TForm. Everything else must go on to
    // it, or the form would lose its normal behaviour.
    switch (Message.Msg) {
    case WM_SAMPLE_MESSAGE:
        Journal.push_back("message box opens");
        // Doesn't return until the box is closed, so entries written while it is open stand
        // between the two lines around it.
        ShowMessage("Die Aufnahme ist zu Ende.");
        Journal.push_back("message box closed");
        return;
    case WM_SAMPLE_OPEN:
        // The dialog runs first, and the file name is read only if it was accepted. The entry is
        // written after the dialog has closed.
        Journal.push_back(OpenDialog1->Execute() ? "opened " + OpenDialog1->GetFileName() : "open cancelled");
        return;
    case WM_SAMPLE_SAVE:
        Journal.push_back(SaveDialog1->Execute() ? "saved " + SaveDialog1->GetFileName() : "save cancelled");
        return;
    default:
        TForm::WndProc(Message);
    }
}
