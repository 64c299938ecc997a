/*
 * Carries state from the class library's controls to their Qt widgets and input from Qt back to
 * the controls. A control's change passes through Changed to Apply, which sets one aspect of the
 * widget. Input goes the other way through RunEntry, which counts how deep such calls are nested
 * and shows the exceptions they raise, after which the peer reads the control's value again. While
 * the count is above zero, widgets and disposals only collect in two lists, which are emptied from
 * the event loop later. The count and the lists are unguarded, so all of this belongs to the
 * user-interface thread.
 */
#include "QtPeer.h"

#include <QCoreApplication>
#include <QtGlobal>

#include <exception>

#include <vcl/Forms.h>
#include <vcl/StdCtrls.h>
#include <vcl/qt/QtEmbedding.h>

#include "QtConvert.h"

namespace {

// The number of TEntryScope objects alive. It stays above zero in a nested event loop, such as
// that of a modal dialog opened from an entry.
int gEntryDepth = 0;

// Guarded pointers, because Qt may delete a waiting widget along with its parent; its entry then
// reads null.
std::vector<QPointer<QWidget>>& DisposedWidgets()
{
    static std::vector<QPointer<QWidget>> widgets;
    return widgets;
}

std::vector<std::function<void()>>& WaitingDisposals()
{
    static std::vector<std::function<void()>> disposals;
    return disposals;
}

// Marks windowed controls' widgets, so that the widgets of graphic controls stay beneath them, as
// graphic controls are painted on their parent's surface.
constexpr const char* kWindowedProperty = "tonwerkWindowed";

void StackBelowWindowedSiblings(QWidget* widget)
{
    QWidget* parent = widget->parentWidget();
    if (parent == nullptr)
        return;
    // Qt keeps children in stacking order, lowest first, so going under the first marked sibling
    // goes under all of them: label, edit, button and a new label become label, new label, edit,
    // button.
    for (QObject* sibling : parent->children()) {
        auto* siblingWidget = qobject_cast<QWidget*>(sibling);
        if (siblingWidget != nullptr && siblingWidget != widget &&
            siblingWidget->property(kWindowedProperty).toBool()) {
            widget->stackUnder(siblingWidget);
            return;
        }
    }
}

void ShowEntryException(const Exception& e)
{
    // Showing the exception can itself fail; a std::exception from it ends in the log and does not
    // travel on into Qt's event handling.
    try {
        Application->ShowException(e);
    } catch (const std::exception& failure) {
        qWarning("Tonwerk: an exception could not be shown (%s): %s", failure.what(), e.Message().c_str());
    }
}

// The button that Return or Escape presses in the form, if any.
TButton* FindDialogButton(const TWinControl& parent, bool isDefault)
{
    // Depth first in the order of the controls, and the first match wins. A button that is hidden
    // or takes no input is passed over, so a later one can answer the key.
    for (int i = 0; i < parent.GetControlCount(); ++i) {
        TControl* control = parent.GetControl(i);
        if (auto* button = dynamic_cast<TButton*>(control)) {
            if ((isDefault ? button->GetDefault() : button->GetCancel()) && button->IsShowing() &&
                button->AcceptsUserInput())
                return button;
        } else if (auto* windowed = dynamic_cast<TWinControl*>(control)) {
            if (TButton* found = FindDialogButton(*windowed, isDefault))
                return found;
        }
    }
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Entries and the deletion of widgets

TEntryScope::TEntryScope() { ++gEntryDepth; }

TEntryScope::~TEntryScope()
{
    // The flush is queued, not called, because the Qt code that made the outermost call is still
    // on the stack and may still use the widget.
    if (--gEntryDepth == 0 && (!DisposedWidgets().empty() || !WaitingDisposals().empty()) &&
        QCoreApplication::instance() != nullptr)
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { FlushDisposedWidgets(); }, Qt::QueuedConnection);
}

void DisposeWidget(QWidget* widget)
{
    if (widget == nullptr)
        return;
    widget->hide();
    if (gEntryDepth > 0)
        DisposedWidgets().emplace_back(widget);
    else
        delete widget;
}

void DisposeAfterClassLibraryCalls(std::function<void()> dispose)
{
    if (gEntryDepth > 0)
        WaitingDisposals().push_back(std::move(dispose));
    else
        dispose();
}

void FlushDisposedWidgets()
{
    // A queued flush can arrive in a nested event loop while an entry still runs. The lists then
    // stay as they are, and the end of the outermost scope queues another flush.
    if (gEntryDepth > 0)
        return;
    // The lists are taken over before anything is deleted: a destructor or disposal may run an
    // entry that adds to them, which would upset a loop over the live list.
    const std::vector<QPointer<QWidget>> widgets = std::move(DisposedWidgets());
    DisposedWidgets().clear();
    for (const QPointer<QWidget>& widget : widgets)
        delete widget.data();
    const std::vector<std::function<void()>> disposals = std::move(WaitingDisposals());
    WaitingDisposals().clear();
    for (const std::function<void()>& dispose : disposals)
        dispose();
}

void RunEntry(const std::function<void()>& entry)
{
    // The scope encloses the handlers too, so widgets disposed of while the exception is being
    // shown also wait.
    TEntryScope scope;
    try {
        entry();
    } catch (const Exception& e) {
        ShowEntryException(e);
    } catch (const std::exception& e) {
        ShowEntryException(Exception(e.what()));
    }
}

bool TPeerAgent::eventFilter(QObject* watched, QEvent* event) { return FPeer.FilterEvent(watched, event); }

// ---------------------------------------------------------------------------------------------
// TQtPeer

TQtPeer::TQtPeer(TControl& control, QWidget* widget)
    : FControl(control), FWidget(widget), FAgent(std::make_unique<TPeerAgent>(*this)),
      FAlive(std::make_shared<bool>(true))
{
    widget->setObjectName(ToQString(control.GetName()));
    const bool windowed = dynamic_cast<TWinControl*>(&control) != nullptr;
    widget->setProperty(kWindowedProperty, windowed);
    // A widget joins its parent on top of its siblings, which suits a windowed control; a graphic
    // one has to move down. Without a parent peer the widget keeps the Qt parent it was created
    // with, as an embedded form's window does.
    if (TQtPeer* parent = Of(control.GetParent())) {
        widget->setParent(parent->ChildHost());
        if (!windowed)
            StackBelowWindowedSiblings(widget);
    }
}

TQtPeer::~TQtPeer()
{
    *FAlive = false;
    // The agent goes before the widget, which may live on hidden for a while: event filter and
    // signal connections end here, so nothing reaches the destroyed peer.
    FAgent.reset();
    DisposeWidget(FWidget);
}

TQtPeer* TQtPeer::Of(const TControl* control)
{
    return control != nullptr ? dynamic_cast<TQtPeer*>(control->GetPeer()) : nullptr;
}

void TQtPeer::ReadAll()
{
    // Not done in the constructor, where the virtual Apply would not reach the subclasses. Visible
    // comes last, so that the widget appears with its final bounds, fonts and colours.
    for (TControlChange what : {TControlChange::Font, TControlChange::Color, TControlChange::Bounds,
                                TControlChange::Caption, TControlChange::Hint, TControlChange::Appearance,
                                TControlChange::Value, TControlChange::Enabled, TControlChange::Visible})
        Apply(what);
    ScheduleTabOrder(FControl);
}

void TQtPeer::Changed(TControlChange what)
{
    // A control's own destructors may still report changes while its derived parts are gone.
    if (FControl.GetComponentState().Contains(TComponentStateFlag::csDestroying) || FWidget == nullptr)
        return;
    Apply(what);
}

void TQtPeer::Repaint()
{
    if (FWidget != nullptr)
        FWidget->repaint();
}

QPoint TQtPeer::ChildOrigin() const
{
    if (const auto* windowed = dynamic_cast<const TWinControl*>(&FControl)) {
        const TPoint offset = windowed->GetClientOffset();
        return {offset.X, offset.Y};
    }
    return {};
}

void TQtPeer::Apply(TControlChange what)
{
    switch (what) {
    case TControlChange::Bounds:
        ApplyBounds();
        break;
    case TControlChange::Visible:
        ApplyVisible();
        break;
    case TControlChange::Enabled:
        FWidget->setEnabled(FControl.GetEnabled());
        break;
    case TControlChange::Hint:
        FWidget->setToolTip(ToolTipOf(FControl));
        break;
    case TControlChange::Color:
        ApplyColors();
        break;
    case TControlChange::Font:
        // The palette holds the font's colour as well, so a new font means new colours.
        FWidget->setFont(ToQFont(*FControl.GetFont()));
        ApplyColors();
        break;
    case TControlChange::Appearance:
        if (const auto* windowed = dynamic_cast<const TWinControl*>(&FControl)) {
            // Without a tab stop the control is skipped by Tab but still takes the focus on a
            // click.
            for (QWidget* focusWidget : FocusWidgets())
                focusWidget->setFocusPolicy(windowed->GetTabStop() ? Qt::StrongFocus : Qt::ClickFocus);
            ScheduleTabOrder(FControl);
        }
        break;
    case TControlChange::Caption:
    case TControlChange::Value:
        break;
    }
}

void TQtPeer::ApplyBounds()
{
    const TQtPeer* parent = Of(FControl.GetParent());
    // The control's position counts from the parent's client area, the widget's from its host:
    // with a client offset of (2, 18), a control at (5, 10) gets its widget at (7, 28).
    const QPoint origin = parent != nullptr ? parent->ChildOrigin() : QPoint();
    FWidget->setGeometry(origin.x() + FControl.GetLeft(), origin.y() + FControl.GetTop(), FControl.GetWidth(),
                         FControl.GetHeight());
}

void TQtPeer::ApplyVisible() { FWidget->setVisible(FControl.GetVisible()); }

void TQtPeer::ApplyColors()
{
    FWidget->setPalette(ControlPalette(FControl.GetColor(), FControl.GetFont()->GetColor()));
    FWidget->setAutoFillBackground(true);
}

void TQtPeer::Enter(const std::function<void()>& entry)
{
    // The entry may destroy this peer, so the flag is held by a local copy; afterwards members are
    // touched only if it is still true.
    const std::shared_ptr<bool> alive = FAlive;
    RunEntry(entry);
    if (*alive)
        SyncAfterEntry();
}

void TQtPeer::Watch(QWidget* widget) { widget->installEventFilter(FAgent.get()); }

bool TQtPeer::FilterEvent(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress)
        return RouteKey(watched, static_cast<QKeyEvent*>(event));
    return false;
}

// The control's key-down entry comes first, then the form's dialog buttons for Return and Escape,
// then KeyHandled. True keeps the key from the widget.
bool TQtPeer::RouteKey(QObject* watched, QKeyEvent* event)
{
    const int key = event->key();
    // Tab and Backtab move the focus before any control sees them, as in a dialog.
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
        return false;
    auto* windowed = dynamic_cast<TWinControl*>(&FControl);
    if (windowed == nullptr)
        return false;
    const std::shared_ptr<bool> alive = FAlive;
    // A key without a virtual key code skips the entry but still goes through the steps below.
    if (const Word vk = ToVirtualKey(key); vk != 0)
        RunEntry([&] { windowed->UserKeyDown(vk, ToShiftState(event->modifiers())); });
    if (!*alive)
        return true;
    SyncAfterEntry();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        // The key is used up even if no button was found. The click may destroy this peer, so
        // nothing after it uses a member.
        PressDialogButton(FControl, key);
        return true;
    }
    return KeyHandled(watched, event);
}

bool PressDialogButton(TControl& focused, int qtKey)
{
    TForm* form = GetParentForm(&focused);
    if (form == nullptr)
        return false;
    TButton* button = nullptr;
    // Escape looks for the cancel button even while another button has the focus; Return prefers
    // the focused button to the default one.
    if (qtKey == Qt::Key_Escape)
        button = FindDialogButton(*form, false);
    else if (auto* focusedButton = dynamic_cast<TButton*>(&focused))
        button = focusedButton;
    else
        button = FindDialogButton(*form, true);
    if (button == nullptr)
        return false;
    RunEntry([button] { button->UserClick(); });
    return true;
}
