// A modal user interface that answers from a script and records what it was asked, for tests.
//
//   TScriptedUserInterface ui;                        // installed until it goes out of scope
//   ui.ConfirmFileDialog("/tmp/a.wav");               // answers, used in the order requests come
//   ui.AcknowledgeMessage();
//   ui.ActInModal([&](TForm& form) { button->UserClick(); });
//   ... code under test ...
//   EXPECT_EQ(ui.GetEntries()[0].Dialog.Title, "Sounddatei laden");
//   EXPECT_TRUE(ui.AllAnswered());
//
// A request whose next answer is missing or of another kind is recorded as unanswered (with the
// fault) and handled without hanging: a message is acknowledged, a file dialog cancelled, a modal
// display ended with mrCancel; the answer, if any, stays for a later request. An answer's action
// runs while its box, dialog or modal display is open; it may pump the message loop
// (Application->ProcessMessagesUntil) to let posted messages arrive meanwhile. A modal display
// that its action leaves open runs on for up to GetModalTimeout() (posted messages may still end
// it, or terminate the application); after that it is ended with mrCancel and the entry records
// the fault.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <vector>

#include <vcl/UserInterface.h>

class TScriptedUserInterface : public TModalUserInterface {
public:
    using TAction = std::function<void()>;
    using TModalAction = std::function<void(TForm& form)>;

    // Installs itself as the modal user interface; the destructor puts the previous one back.
    TScriptedUserInterface();
    ~TScriptedUserInterface() override;
    TScriptedUserInterface(const TScriptedUserInterface&) = delete;
    TScriptedUserInterface& operator=(const TScriptedUserInterface&) = delete;

    // Answers.
    void AcknowledgeMessage(TAction whileOpen = {});
    // Confirms the next file dialog with the name; a name without a directory is taken in the
    // dialog's initial directory (the current directory when it has none), as a user typing it.
    void ConfirmFileDialog(const AnsiString& fileName, TAction whileOpen = {});
    void CancelFileDialog(TAction whileOpen = {});
    // Runs the action inside the next modal display, after the form is shown.
    void ActInModal(TModalAction action);

    enum class TKind { Message, OpenDialog, SaveDialog, ModalDisplay };
    struct TEntry {
        TKind Kind = TKind::Message;
        bool Answered = false;
        AnsiString Fault;               // why it was not answered as scripted; empty when it was
        TMessageRequest Message;        // a message box as shown
        TFileDialogRequest Dialog;      // a file dialog's request as filled by its caller
        bool Confirmed = false;         // the dialog was confirmed
        AnsiString ChosenFile;          // the file name the confirmed dialog returned
        AnsiString FormName;            // a modal display: the form's name,
        AnsiString FormCaption;         // its caption
        TModalResult Result = mrNone;   // and the result it ended with
    };

    // Everything asked, in order.
    const std::vector<TEntry>& GetEntries() const { return FEntries; }
    // The entries of one kind, in order.
    std::vector<TEntry> EntriesOf(TKind kind) const;
    // The texts of the message boxes shown, in order.
    std::vector<AnsiString> Messages() const;
    std::size_t GetPendingAnswerCount() const { return FAnswers.size(); }
    // True when every request so far had its scripted answer and no fault.
    bool AllAnswered() const;
    // Forgets the entries and the answers not yet used.
    void Clear();

    std::chrono::milliseconds GetModalTimeout() const { return FModalTimeout; }
    void SetModalTimeout(std::chrono::milliseconds value) { FModalTimeout = value; }

    // TModalUserInterface
    void ShowMessageBox(const TMessageRequest& request) override;
    bool ExecuteFileDialog(TFileDialogRequest& request) override;
    void ModalDisplayStarted(TForm& form) override;
    void ModalDisplayEnded(TForm& form, TModalResult result) override;

private:
    enum class TAnswerKind { Acknowledge, Confirm, Cancel, Modal };
    struct TAnswer {
        TAnswerKind Kind;
        AnsiString FileName;
        TAction Action;
        TModalAction ModalAction;
    };
    // The next answer when it fits the entry's kind; otherwise records the fault in the entry.
    bool TakeAnswer(TEntry& entry, TAnswer& answer);
    std::size_t Record(TEntry entry);

    TModalUserInterface* FPrevious;
    std::deque<TAnswer> FAnswers;
    std::vector<TEntry> FEntries;
    std::vector<std::size_t> FOpenModals;  // entries of the modal displays still running
    std::chrono::milliseconds FModalTimeout = std::chrono::seconds(10);
};
