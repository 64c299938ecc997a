// The base of every peer: one Qt widget per control, kept in step with the control, and the safe
// way back from Qt into the class library.
#pragma once

#include <QKeyEvent>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include <vcl/WidgetSet.h>

class TQtPeer;

// Marks a call from Qt's event handling into the class library. While one runs, a widget whose
// code may be on the stack must not be deleted: DisposeWidget then only hides it, and the deletion
// follows once the outermost call has returned to the event loop.
class TEntryScope {
public:
    TEntryScope();
    ~TEntryScope();
    TEntryScope(const TEntryScope&) = delete;
    TEntryScope& operator=(const TEntryScope&) = delete;
};

// Deletes the widget now, or hides it and deletes it later while a call from Qt runs.
void DisposeWidget(QWidget* widget);
// Deletes the widgets and runs the disposals (DisposeAfterClassLibraryCalls) that waited; does
// nothing while a call from Qt runs.
void FlushDisposedWidgets();

// Runs a call into the class library inside an entry scope; an exception it raises goes to
// Application->ShowException.
void RunEntry(const std::function<void()>& entry);

// Hands the events of the widgets it watches to its peer; also the context of the peer's signal
// connections, so that they end with the peer.
class TPeerAgent : public QObject {
public:
    explicit TPeerAgent(TQtPeer& peer) : FPeer(peer) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TQtPeer& FPeer;
};

class TQtPeer : public TControlPeer {
public:
    // Takes the widget and puts it into the parent's peer (a control without a parent gets a
    // top-level window).
    TQtPeer(TControl& control, QWidget* widget);
    ~TQtPeer() override;
    TQtPeer(const TQtPeer&) = delete;
    TQtPeer& operator=(const TQtPeer&) = delete;

    // Reads the whole state of the control; the widget set calls it once the peer is built.
    void ReadAll();
    void Changed(TControlChange what) final;
    void Repaint() override;

    TControl& Control() const { return FControl; }
    QWidget* Widget() const { return FWidget; }
    // Where the widgets of the children go, and where the control's client origin lies in it.
    virtual QWidget* ChildHost() const { return FWidget; }
    virtual QPoint ChildOrigin() const;
    // The widgets that take the keyboard focus for the control, in tab order; none by default.
    virtual std::vector<QWidget*> FocusWidgets() const { return {}; }

    // The peer of a control, when it is one of ours.
    static TQtPeer* Of(const TControl* control);

    // An event of a watched widget; true when it is used up. The default routes key presses.
    virtual bool FilterEvent(QObject* watched, QEvent* event);

protected:
    // Shows one aspect of the control's state. The default handles bounds, visibility, enabling,
    // hints, colours and fonts; the subclasses add the rest.
    virtual void Apply(TControlChange what);
    virtual void ApplyBounds();
    virtual void ApplyVisible();
    // Palette and background from the control's colour and font colour.
    virtual void ApplyColors();
    // After a user-input entry: the native state follows the control again.
    virtual void SyncAfterEntry() { Apply(TControlChange::Value); }
    // The control's own use of a key press after its key-down entry ran; true when Qt must not
    // act on the key.
    virtual bool KeyHandled(QObject*, QKeyEvent*) { return false; }

    // Runs a user-input entry of the control, then syncs again (unless the peer went meanwhile).
    void Enter(const std::function<void()>& entry);
    // Watches the widget's events (key presses go to the control's key-down entry first).
    void Watch(QWidget* widget);
    TPeerAgent* Agent() const { return FAgent.get(); }

private:
    bool RouteKey(QObject* watched, QKeyEvent* event);

    TControl& FControl;
    QPointer<QWidget> FWidget;
    std::unique_ptr<TPeerAgent> FAgent;
    std::shared_ptr<bool> FAlive;
};

// Return and Escape in a form: Return presses the focused push button or else the form's default
// button, Escape its cancel button. True when a button was pressed.
bool PressDialogButton(TControl& focused, int qtKey);

// Asks the form that holds the control to order its focus chain by the tab order again, once the
// current event has been handled.
void ScheduleTabOrder(TControl& control);
