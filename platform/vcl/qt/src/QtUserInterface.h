// The modal user interface of the Qt widget set: Qt's own message boxes and file dialogs (not the
// desktop's native ones, so that they behave alike everywhere, also without a desktop), and
// application-modal windows for the modal display of forms.
#pragma once

#include <vcl/UserInterface.h>

class TQtUserInterface : public TModalUserInterface {
public:
    void ShowMessageBox(const TMessageRequest& request) override;
    bool ExecuteFileDialog(TFileDialogRequest& request) override;
    void ModalDisplayStarted(TForm& form) override;
    void ModalDisplayEnded(TForm& form, TModalResult result) override;
};
