// File dialogs and the message box; they run through the modal user interface (UserInterface.h).
#pragma once

#include <vector>

#include <vcl/Classes.h>
#include <vcl/UserInterface.h>

// Splits a filter of the form "text|pattern|text|pattern" into its pairs; an empty filter gives
// none. EInvalidOperation when a text has no pattern.
std::vector<TFileFilter> ParseFileFilter(const AnsiString& filter);

// The open dialog. Execute shows it with Title, the filter pairs of Filter, FilterIndex,
// InitialDir, FileName (proposed) and DefaultExt; on confirm it takes the chosen FileName (with
// ".DefaultExt" added when the chosen name has no extension and DefaultExt is set) and
// FilterIndex and returns true; on cancel it returns false and leaves everything as it was.
// While the dialog is open, posted messages keep arriving.
class TOpenDialog : public TComponent {
public:
    VCL_DESCRIBED_CLASS
    explicit TOpenDialog(TComponent* AOwner);

    const AnsiString& GetFilter() const { return FFilter; }
    void SetFilter(const AnsiString& value) { FFilter = value; }
    int GetFilterIndex() const { return FFilterIndex; }
    void SetFilterIndex(int value) { FFilterIndex = value; }
    const AnsiString& GetInitialDir() const { return FInitialDir; }
    void SetInitialDir(const AnsiString& value) { FInitialDir = value; }
    const AnsiString& GetTitle() const { return FTitle; }
    void SetTitle(const AnsiString& value) { FTitle = value; }
    const AnsiString& GetFileName() const { return FFileName; }
    void SetFileName(const AnsiString& value) { FFileName = value; }
    const AnsiString& GetDefaultExt() const { return FDefaultExt; }
    void SetDefaultExt(const AnsiString& value) { FDefaultExt = value; }

    // EInvalidOperation for a malformed Filter.
    bool Execute();

protected:
    virtual TFileDialogKind Kind() const { return TFileDialogKind::Open; }

private:
    AnsiString FFilter;
    int FFilterIndex = 1;
    AnsiString FInitialDir;
    AnsiString FTitle;
    AnsiString FFileName;
    AnsiString FDefaultExt;
};

// The save dialog: the open dialog's properties and behaviour, asking for a file to write.
class TSaveDialog : public TOpenDialog {
public:
    VCL_DESCRIBED_CLASS
    explicit TSaveDialog(TComponent* AOwner) : TOpenDialog(AOwner) {}

protected:
    TFileDialogKind Kind() const override { return TFileDialogKind::Save; }
};

// Shows the text in a message box titled with the application's title and waits until the user
// has acknowledged it; posted messages keep arriving meanwhile.
void ShowMessage(const AnsiString& text);
