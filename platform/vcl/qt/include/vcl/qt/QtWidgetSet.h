// The Qt widget set: shows the class library's controls as real Qt widgets, feeds the user's input
// back through the controls' user-input entries, drains the posted-message queue from Qt's event
// loop and provides real message boxes and file dialogs as the modal user interface.
//
// A program's entry installs it before Application->Initialize() and keeps it until the end:
//
//   int main(int argc, char** argv)
//   {
//       const auto qt = InstallQtWidgetSet(argc, argv);  // null without a display
//       Application->Initialize();
//       ...
//       DoneApplication();
//   }
//
// Without a display the class library runs on without any widget set. Everything here belongs to
// the user-interface thread: the thread that installs it.
//
// A Qt program that shows class-library forms only inside its own widgets (Tonwerk::SoundPanel)
// need not install anything: those widgets share the widget set (TQtWidgetSetShare). A program
// that also uses forms of its own installs the widget set before it makes the first such widget.
#pragma once

#include <memory>
#include <string>

// The widget set installed for the lifetime of the object.
class TQtWidgetSetInstallation {
public:
    // Creates the QApplication unless one exists (argc and argv must outlive the installation, as
    // Qt requires), loads Qt's translations of its own texts for the system's language
    // (QLocale::system()), installs the widget set (SetWidgetSet) and the posted-message wakeup.
    // Where XDG_RUNTIME_DIR is unset (no login session), it first becomes the folder Qt would take
    // in its place (runtime-USER in the temporary folder, private to the user), so that Qt does
    // not warn about it. EInvalidOperation when a widget set is installed already.
    TQtWidgetSetInstallation(int& argc, char** argv);
    // Removes the widget set (every peer goes, the forms stay), the wakeup, and the QApplication
    // when the installation created it.
    ~TQtWidgetSetInstallation();
    TQtWidgetSetInstallation(const TQtWidgetSetInstallation&) = delete;
    TQtWidgetSetInstallation& operator=(const TQtWidgetSetInstallation&) = delete;

    // True when the installation created the QApplication; false when the host had one.
    bool OwnsApplication() const;

private:
    struct TState;
    std::unique_ptr<TState> FState;
};

// A share in the Qt widget set, for a widget of a Qt program that shows a class-library form inside
// itself (vcl/qt/QtEmbedding.h). While a share lives the widget set is installed: the first share
// installs it on the program's QApplication, unless the program has installed it itself, and the
// last of the shares removes what the first installed.
class TQtWidgetSetShare {
public:
    // EInvalidOperation without a QApplication, or while another widget set is installed.
    TQtWidgetSetShare();
    ~TQtWidgetSetShare();
    TQtWidgetSetShare(const TQtWidgetSetShare&) = delete;
    TQtWidgetSetShare& operator=(const TQtWidgetSetShare&) = delete;

private:
    std::shared_ptr<TQtWidgetSetInstallation> FInstallation;  // null: the program's own is used
};

// True when Qt can show windows here. On X11 and Wayland systems: the X server that DISPLAY names
// or the Wayland compositor that WAYLAND_DISPLAY names answers; where QT_QPA_PLATFORM chooses the
// platforms, one of them can start (xcb and wayland need their server to answer; offscreen and
// the others need none). Asked before Qt connects: Qt aborts the program when it cannot.
bool QtDisplayAvailable();

// Why Qt cannot show windows here, in one line for a person to read ("no display to show windows
// on: the X server of DISPLAY=:9 does not answer"); empty when it can. A program whose windows are
// all it has refuses to run unseen with this text.
std::string QtNoDisplayReason();

// The installation when a display is available; null otherwise, and the class library then runs
// without a widget set (the console's modal user interface).
std::unique_ptr<TQtWidgetSetInstallation> InstallQtWidgetSet(int& argc, char** argv);
