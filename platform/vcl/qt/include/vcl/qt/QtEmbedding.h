// Class-library forms inside the widgets of a Qt program: for widgets such as Tonwerk::SoundPanel
// that a Qt program puts into its own layouts, in its own QApplication, running its own exec().
//
// The class library then runs inside the program's event loop: the widget set drains the posted
// messages and runs the timers from whatever Qt loop runs, and its message boxes and file dialogs
// are Qt dialogs with loops of their own. Such a widget holds a TQtWidgetSetShare (QtWidgetSet.h)
// for as long as it shows a form, and makes its own calls into the class library through
// RunClassLibraryCall. Everything here belongs to the user-interface thread.
#pragma once

#include <functional>
#include <memory>

class QWidget;
class TForm;

// A form shown inside a widget of the program, the host, instead of in a window of its own. The
// form's window is a child of the host at its top-left corner, fixed to the form's client size, and
// shown while the form is visible; the form's Left and Top are not used. It is never modal: a host
// that needs a modal display is a QDialog. The embedding owns the form.
class TQtEmbeddedForm {
public:
    // Takes the form, which must not have been shown yet (EInvalidOperation when it has a window
    // of its own already). The form's window is made when the form is shown.
    TQtEmbeddedForm(std::unique_ptr<TForm> form, QWidget& host);
    // Destroys the form.
    ~TQtEmbeddedForm();
    TQtEmbeddedForm(const TQtEmbeddedForm&) = delete;
    TQtEmbeddedForm& operator=(const TQtEmbeddedForm&) = delete;

    TForm& Form() const { return *FForm; }
    // The form's window inside the host; null while it has none.
    QWidget* Window() const;
    // The host is going before the form: the form's window leaves it and stays hidden from now on.
    void ReleaseHost();

private:
    std::unique_ptr<TForm> FForm;
};

// Runs a call of the program into the class library the way the widget set runs the user's
// input: an exception it raises is shown (Application->ShowException), and what is disposed of
// while it runs waits until it has returned.
void RunClassLibraryCall(const std::function<void()>& call);

// Runs the disposal now, or, while a call into the class library runs (the code of a form may be
// waiting in a dialog it opened, and go on when that dialog closes), once the outermost call has
// returned. For objects such calls may still use: a form and what its handlers are bound to.
void DisposeAfterClassLibraryCalls(std::function<void()> dispose);
