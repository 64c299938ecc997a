// Unit TonwerkDlg: the modal sound component. Execute shows the sound dialog on a form of its own,
// destroys the form when the user has closed it, and reports whether the user confirmed with "OK".
#pragma once

#include <vcl/Classes.h>

#include <MCIFrameKomp.h>

class TTonwerkDlg : public TComponent {
public:
    VCL_DESCRIBED_CLASS
    explicit TTonwerkDlg(TComponent* Owner);

    // Property InitialDir (published): only an existing directory is taken; after "OK" it holds
    // the panel's sound directory of that moment.
    AnsiString GetInitialDir() const;
    void SetInitialDir(const AnsiString& value);
    // Property OnEndRecord (published): handed to the panel at every Execute.
    TEndRecordEvent GetEndRecordEvent() const;
    void SetEndRecordEvent(const TEndRecordEvent& value);
    // Property ShowPosition (published, false by default): the panel's position row, handed to
    // the panel at every Execute.
    bool GetShowPosition() const { return FShowPosition; }
    void SetShowPosition(bool value) { FShowPosition = value; }

    // Shows the dialog modally; true when the user confirmed it with "OK".
    bool Execute(const AnsiString& FileName, bool AutoPlay);

private:
    AnsiString FInitialDir;
    TEndRecordEvent FOnEndRecord;
    bool FShowPosition = false;
};

namespace Tonwerkdlg {
// Puts the component on the component palette page "Sound".
void Register();
}  // namespace Tonwerkdlg
