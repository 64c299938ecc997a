// The modal user interface: message boxes, file dialogs and the modal display of forms go
// through one replaceable interface. The widget set provides the real one; tests install a
// scripted one (ScriptedUserInterface.h); without either, the console's answers apply.
#pragma once

#include <vector>

#include <vcl/Controls.h>

class TForm;

enum class TMessageKind { Information, Error };

struct TMessageRequest {
    TMessageKind Kind = TMessageKind::Information;
    AnsiString Title;  // the application's title
    AnsiString Text;
};

// One entry of a file dialog's type list: "Wave-Dateien (*.wav)" and "*.wav". A pattern may
// hold several, separated by ";".
struct TFileFilter {
    AnsiString Text;
    AnsiString Pattern;
    friend bool operator==(const TFileFilter&, const TFileFilter&) = default;
};

enum class TFileDialogKind { Open, Save };

struct TFileDialogRequest {
    TFileDialogKind Kind = TFileDialogKind::Open;
    AnsiString Title;                  // empty: the interface's own title
    std::vector<TFileFilter> Filters;  // in the order given
    int FilterIndex = 1;               // the chosen filter, from 1
    AnsiString InitialDir;             // empty: the current directory
    AnsiString FileName;               // the proposed name
    AnsiString DefaultExt;             // without the dot
};

class TModalUserInterface {
public:
    virtual ~TModalUserInterface() = default;
    // Shows the message and returns when the user has acknowledged it.
    virtual void ShowMessageBox(const TMessageRequest& request) = 0;
    // Runs a file dialog. On confirm returns true with request.FileName the chosen file (with its
    // directory) and request.FilterIndex the chosen filter; on cancel returns false.
    virtual bool ExecuteFileDialog(TFileDialogRequest& request) = 0;
    // A form has just been shown modally; ShowModal then runs its loop until the form's
    // ModalResult is non-zero. An interface without a user ends the display here.
    virtual void ModalDisplayStarted(TForm& form) = 0;
    // The modal display has ended with the result; the form is hidden again.
    virtual void ModalDisplayEnded(TForm& form, TModalResult result) = 0;
};

// The interface in use: the one installed with SetUserInterface, else the widget set's, else
// the console's (messages written to the standard error stream and acknowledged, file dialogs
// cancelled, modal displays ended at once with mrCancel).
TModalUserInterface& GetUserInterface();
// Installs an interface (null: back to the widget set's or the console's); returns the one
// installed before. The caller keeps ownership.
TModalUserInterface* SetUserInterface(TModalUserInterface* userInterface);
