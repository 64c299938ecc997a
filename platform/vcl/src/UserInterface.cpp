/*
 * Chooses the object through which messages, file dialogs and modal forms reach the user: one
 * installed explicitly comes first, then that of the current widget set, and last a console
 * fallback that prints to stderr and cancels whatever would need an answer.
 */
#include <vcl/Forms.h>
#include <vcl/UserInterface.h>
#include <vcl/WidgetSet.h>

#include <cstdio>

namespace {

// No user: messages go to the standard error stream, dialogs and modal displays are cancelled.
class TConsoleUserInterface : public TModalUserInterface {
public:
    void ShowMessageBox(const TMessageRequest& request) override
    {
        const char* kind = request.Kind == TMessageKind::Error ? "error" : "message";
        if (request.Title.empty())
            std::fprintf(stderr, "[%s] %s\n", kind, request.Text.c_str());
        else
            std::fprintf(stderr, "[%s] %s: %s\n", kind, request.Title.c_str(), request.Text.c_str());
    }
    bool ExecuteFileDialog(TFileDialogRequest&) override { return false; }
    // The form gets its result as soon as its display starts, since no user is there to close it.
    void ModalDisplayStarted(TForm& form) override { form.SetModalResult(mrCancel); }
    void ModalDisplayEnded(TForm&, TModalResult) override {}
};

TModalUserInterface* gInstalled = nullptr;

} // namespace

TModalUserInterface& GetUserInterface()
{
    if (gInstalled != nullptr)
        return *gInstalled;
    if (TWidgetSet* widgetSet = GetWidgetSet())
        return widgetSet->UserInterface();
    static auto* console = new TConsoleUserInterface;  // outlives every static destructor
    return *console;
}

// Returns the previous pointer so that a caller can put it back; null makes GetUserInterface
// choose by itself again.
TModalUserInterface* SetUserInterface(TModalUserInterface* userInterface)
{
    return std::exchange(gInstalled, userInterface);
}
