/*
 * Plays the user's part for message boxes, file dialogs and modal displays, using answers queued
 * beforehand. Each request builds an entry, tries to take the front answer, records the entry and
 * only then runs the answer's action. Answers are used strictly in the order they were queued, and
 * a missing or unsuitable one becomes a fault text in the entry. The constructor installs the
 * object as the user interface and the destructor puts the previous one back, so nested instances
 * must be destroyed in reverse order.
 */
#include <vcl/Forms.h>
#include <vcl/ScriptedUserInterface.h>
#include <vcl/SysUtils.h>

namespace {

const char* Describe(TScriptedUserInterface::TKind kind)
{
    switch (kind) {
    case TScriptedUserInterface::TKind::Message:
        return "a message box";
    case TScriptedUserInterface::TKind::OpenDialog:
    case TScriptedUserInterface::TKind::SaveDialog:
        return "a file dialog";
    case TScriptedUserInterface::TKind::ModalDisplay:
        return "a modal display";
    }
    return "?";
}

// A name without a directory is taken where the dialog opened, as a user typing it.
AnsiString InDirectory(const AnsiString& name, const AnsiString& initialDir)
{
    if (!ExtractFilePath(name).empty())
        return name;
    // With PathDelim '/', "a.txt" and "/tmp" give "/tmp/a.txt", and "/tmp/" gives the same because
    // its delimiter is not doubled. If no directory can be found, the bare name is returned.
    const AnsiString dir = initialDir.empty() ? GetCurrentDir() : initialDir;
    if (dir.empty() || dir.back() == PathDelim)
        return dir + name;
    return dir + PathDelim + name;
}

} // namespace

TScriptedUserInterface::TScriptedUserInterface() : FPrevious(SetUserInterface(this)) {}

TScriptedUserInterface::~TScriptedUserInterface() { SetUserInterface(FPrevious); }

void TScriptedUserInterface::AcknowledgeMessage(TAction whileOpen)
{
    // The initialisers are kind, file name, plain action and modal action; each scripting method
    // leaves empty what its kind does not use.
    FAnswers.push_back({TAnswerKind::Acknowledge, {}, std::move(whileOpen), {}});
}

void TScriptedUserInterface::ConfirmFileDialog(const AnsiString& fileName, TAction whileOpen)
{
    FAnswers.push_back({TAnswerKind::Confirm, fileName, std::move(whileOpen), {}});
}

void TScriptedUserInterface::CancelFileDialog(TAction whileOpen)
{
    FAnswers.push_back({TAnswerKind::Cancel, {}, std::move(whileOpen), {}});
}

void TScriptedUserInterface::ActInModal(TModalAction action)
{
    FAnswers.push_back({TAnswerKind::Modal, {}, {}, std::move(action)});
}

// Removes the front answer only if it suits the request. With a file dialog answer in front, a
// message box gets the fault "the next scripted answer is for a file dialog, not for a message
// box", and the answer stays queued for a later dialog.
bool TScriptedUserInterface::TakeAnswer(TEntry& entry, TAnswer& answer)
{
    if (FAnswers.empty()) {
        entry.Fault = AnsiString("no scripted answer for ") + Describe(entry.Kind);
        return false;
    }
    const TAnswerKind next = FAnswers.front().Kind;
    TKind answers = TKind::ModalDisplay;
    if (next == TAnswerKind::Acknowledge)
        answers = TKind::Message;
    else if (next == TAnswerKind::Confirm || next == TAnswerKind::Cancel)
        answers = TKind::OpenDialog;
    const bool isDialog = entry.Kind == TKind::OpenDialog || entry.Kind == TKind::SaveDialog;
    // Open and save dialogs are both compared as OpenDialog, since a confirm or cancel answer
    // serves either.
    if (answers != (isDialog ? TKind::OpenDialog : entry.Kind)) {
        entry.Fault = AnsiString("the next scripted answer is for ") + Describe(answers) + ", not for " +
                      Describe(entry.Kind);
        return false;
    }
    answer = std::move(FAnswers.front());
    FAnswers.pop_front();
    entry.Answered = true;
    return true;
}

std::size_t TScriptedUserInterface::Record(TEntry entry)
{
    FEntries.push_back(std::move(entry));
    // Callers keep an index because an action may raise further requests, which append entries of
    // their own; the index still names the right one.
    return FEntries.size() - 1;
}

void TScriptedUserInterface::ShowMessageBox(const TMessageRequest& request)
{
    TEntry entry;
    entry.Kind = TKind::Message;
    entry.Message = request;
    TAnswer answer;
    const bool answered = TakeAnswer(entry, answer);
    // Recorded before the action runs, so a request raised by that action is listed after this
    // one.
    Record(std::move(entry));
    if (answered && answer.Action)
        answer.Action();
}

bool TScriptedUserInterface::ExecuteFileDialog(TFileDialogRequest& request)
{
    TEntry entry;
    entry.Kind = request.Kind == TFileDialogKind::Open ? TKind::OpenDialog : TKind::SaveDialog;
    entry.Dialog = request;
    TAnswer answer;
    const bool answered = TakeAnswer(entry, answer);
    const std::size_t index = Record(std::move(entry));
    if (answered && answer.Action)
        answer.Action();
    if (!answered || answer.Kind == TAnswerKind::Cancel)
        return false;
    // Written after the action, which therefore runs while the dialog still counts as open. A
    // cancelled or unanswered dialog leaves the request's file name alone.
    request.FileName = InDirectory(answer.FileName, request.InitialDir);
    FEntries[index].Confirmed = true;
    FEntries[index].ChosenFile = request.FileName;
    return true;
}

void TScriptedUserInterface::ModalDisplayStarted(TForm& form)
{
    TEntry entry;
    entry.Kind = TKind::ModalDisplay;
    entry.FormName = form.GetName();
    entry.FormCaption = form.GetCaption();
    TAnswer answer;
    const bool answered = TakeAnswer(entry, answer);
    const std::size_t index = Record(std::move(entry));
    // Pushed even without an answer, because ModalDisplayEnded pops one index for each display. It
    // must precede the action, which may open a nested display that has to sit above this one.
    FOpenModals.push_back(index);
    if (!answered) {
        // With no answer nothing would close the form, so it is cancelled here.
        form.SetModalResult(mrCancel);
        return;
    }
    if (answer.ModalAction)
        answer.ModalAction(form);
    if (form.GetModalResult() != mrNone)
        return;
    // Posted messages may still end the display (or the application); past the timeout it ends here.
    const bool ended = Application->ProcessMessagesUntil(
        [&form] { return form.GetModalResult() != mrNone || Application->GetTerminated(); }, FModalTimeout);
    // Reached with false only on timeout. The entry stays marked as answered, and its fault is
    // what makes AllAnswered fail.
    if (!ended) {
        FEntries[index].Fault = "its action left the display open for " + std::to_string(FModalTimeout.count()) + " ms";
        form.SetModalResult(mrCancel);
    }
}

void TScriptedUserInterface::ModalDisplayEnded(TForm&, TModalResult result)
{
    if (FOpenModals.empty())
        return;
    // Displays nest, so the one ending is the last one pushed. After Clear the stack is empty and
    // the result is not recorded.
    FEntries[FOpenModals.back()].Result = result;
    FOpenModals.pop_back();
}

std::vector<TScriptedUserInterface::TEntry> TScriptedUserInterface::EntriesOf(TKind kind) const
{
    std::vector<TEntry> result;
    for (const TEntry& entry : FEntries)
        if (entry.Kind == kind)
            result.push_back(entry);
    return result;
}

std::vector<AnsiString> TScriptedUserInterface::Messages() const
{
    std::vector<AnsiString> texts;
    for (const TEntry& entry : FEntries)
        if (entry.Kind == TKind::Message)
            texts.push_back(entry.Message.Text);
    return texts;
}

// Both conditions are needed, since an answered modal display can still carry a timeout fault.
// With no entries the result is true, and answers left in the queue are not considered.
bool TScriptedUserInterface::AllAnswered() const
{
    for (const TEntry& entry : FEntries)
        if (!entry.Answered || !entry.Fault.empty())
            return false;
    return true;
}

void TScriptedUserInterface::Clear()
{
    FAnswers.clear();
    FEntries.clear();
    // The stack holds indices into FEntries, so the two must be emptied together.
    FOpenModals.clear();
}
