// Unit TonwerkForm: the modeless sound component. Execute shows the sound dialog and leaves it
// open; Play, Stop, Record and Load drive its panel, whether the dialog is visible or hidden.
#pragma once

#include <vector>

#include <vcl/Classes.h>

#include <MCIFrameKomp.h>

class TTonwerkForm : public TComponent {
public:
    VCL_DESCRIBED_CLASS
    explicit TTonwerkForm(TComponent* Owner);
    // Takes its event back from every panel that still holds the one it handed over.
    ~TTonwerkForm() override;

    // Property InitialDir (published): only an existing directory is taken.
    AnsiString GetInitialDir() const;
    void SetInitialDir(const AnsiString& value);
    // Property OnEndRecord (published): handed to the panel at every Execute.
    TEndRecordEvent GetEndRecordEvent() const;
    void SetEndRecordEvent(const TEndRecordEvent& value);
    // Property ShowPosition (published, false by default): the panel's position row, handed to
    // the panel at every Execute.
    bool GetShowPosition() const { return FShowPosition; }
    void SetShowPosition(bool value) { FShowPosition = value; }

    // Shows the dialog modelessly, creating it when there is none; returns at once.
    void Execute(const AnsiString& FileName, bool AutoPlay);
    // Before the first Execute these do nothing and return false.
    bool Play();
    bool Stop();
    bool Record();
    bool Load(const AnsiString& FileName);

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    // A panel that was handed this component's event, with the event as handed.
    struct THandedEvent {
        TTonwerkFrameKomp* Frame;
        TEndRecordEvent Event;
    };
    void HandEventTo(TTonwerkFrameKomp& frame);

    AnsiString FInitialDir;
    TEndRecordEvent FOnEndRecord;
    bool FShowPosition = false;
    std::vector<THandedEvent> FHandedEvents;
};

namespace Tonwerkform {
// Puts the component on the component palette page "Sound".
void Register();
}  // namespace Tonwerkform
