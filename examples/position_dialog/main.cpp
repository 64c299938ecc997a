// The example's entry: installs the Qt widget set, tells the user which recordings a crash had
// interrupted, if the start found any again, and shows the main form; the first argument names
// the sound the dialog opens with. Without a display there is nothing to show: it says why and
// ends with status 1.
#include <iostream>

#include <mmsystem/Recovery.h>
#include <vcl/Forms.h>
#include <vcl/qt/QtWidgetSet.h>

#include "PositionExample.h"

int main(int argc, char** argv)
{
    const auto widgetSet = InstallQtWidgetSet(argc, argv);
    if (widgetSet == nullptr) {
        std::cerr << "TonwerkPositionExample: " << QtNoDisplayReason() << '\n';
        return 1;
    }
    try {
        Application->Initialize();
        TPositionExampleForm* form = nullptr;
        Application->CreateForm(TPositionExampleForm::StaticClass(), &form);
        if (argc > 1)
            form->SetSoundFile(argv[1]);
        form->Show(); // under the box about recordings found again
        TPositionExampleForm::TellRecoveredRecordings(mciGetRecoveredRecordings());
        Application->Run();
    } catch (const Exception& exception) {
        Application->ShowException(exception);
    }
    DoneApplication();
    return 0;
}
