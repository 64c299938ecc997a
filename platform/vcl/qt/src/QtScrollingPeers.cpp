/*
 * Shows scrolling controls and forms as nested widgets: an outer frame, a viewport that clips, and
 * a content surface that carries the children and is shifted by the scroll positions. A moved
 * scroll bar sets the control's position through Enter, and the sync that follows arranges the
 * surfaces again from the control. Forms add window handling on top: visibility, modality, closing
 * and the dialog keys, with the class library deciding and the window following. Tab order is
 * rebuilt in a queued call, so that many requests cost one pass.
 */
#include <QCloseEvent>
#include <QGuiApplication>
#include <QSignalBlocker>
#include <QStyle>

#include <algorithm>

#include "QtConvert.h"
#include "QtPeers.h"

// ---------------------------------------------------------------------------------------------
// TScrollingPeer

TScrollingPeer::TScrollingPeer(TScrollingWinControl& control, TFramedWidget* outer)
    : TQtPeer(control, outer), FScrolling(control), FOuter(outer), FViewport(new QWidget(outer)),
      FContent(new QWidget(FViewport)), FHorzBar(new QScrollBar(Qt::Horizontal, outer)),
      FVertBar(new QScrollBar(Qt::Vertical, outer))
{
    // The bar only reports the user's wish. Enter then applies Value, which leads to
    // ArrangeScrolling, so content and bar show the position the control accepted.
    QObject::connect(FHorzBar, &QAbstractSlider::valueChanged, Agent(), [this](int position) {
        Enter([this, position] { FScrolling.GetHorzScrollBar()->SetPosition(position); });
    });
    QObject::connect(FVertBar, &QAbstractSlider::valueChanged, Agent(), [this](int position) {
        Enter([this, position] { FScrolling.GetVertScrollBar()->SetPosition(position); });
    });
}

// The offset is spent on placing the viewport. ChildOrigin is therefore zero here; otherwise the
// children would be shifted twice.
QPoint TScrollingPeer::ClientOrigin() const
{
    const TPoint offset = FScrolling.GetClientOffset();
    return {offset.X, offset.Y};
}

void TScrollingPeer::Apply(TControlChange what)
{
    TQtPeer::Apply(what);
    if (what == TControlChange::Appearance)
        if (const auto* scrollBox = dynamic_cast<const TScrollBox*>(&FScrolling))
            FOuter->SetSunkenFrame(scrollBox->GetBorderStyle() == bsSingle);
    // Value is included because SyncAfterEntry applies it after a scroll.
    if (what == TControlChange::Bounds || what == TControlChange::Appearance || what == TControlChange::Value)
        ArrangeScrolling();
}

void TScrollingPeer::ArrangeScrolling()
{
    const QPoint origin = ClientOrigin();
    const int clientWidth = FScrolling.GetClientWidth();
    const int clientHeight = FScrolling.GetClientHeight();
    const TControlScrollBar& horz = *FScrolling.GetHorzScrollBar();
    const TControlScrollBar& vert = *FScrolling.GetVertScrollBar();
    const bool horzShown = horz.IsNeeded();
    const bool vertShown = vert.IsNeeded();
    // The bars take their room from the client area, as a window's scroll bars do.
    const int extent = FOuter->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, FOuter);
    // For a client area of 200 by 100 and a bar 16 pixels thick, with only the vertical bar
    // needed, the viewport is 184 by 100 and the bar starts 184 pixels to the right of the origin.
    const int viewWidth = std::max(clientWidth - (vertShown ? extent : 0), 0);
    const int viewHeight = std::max(clientHeight - (horzShown ? extent : 0), 0);

    FViewport->setGeometry(origin.x(), origin.y(), viewWidth, viewHeight);
    // Scrolling moves the surface, not the children: at position 40 it lies at -40, and a child
    // with Top 50 appears at 10. The surface is never smaller than the client area.
    FContent->setGeometry(-horz.GetPosition(), -vert.GetPosition(), std::max(clientWidth, horz.GetRange()),
                          std::max(clientHeight, vert.GetRange()));
    FHorzBar->setGeometry(origin.x(), origin.y() + viewHeight, viewWidth, extent);
    FVertBar->setGeometry(origin.x() + viewWidth, origin.y(), extent, viewHeight);
    ShowScrollBar(FHorzBar, horz, clientWidth);
    ShowScrollBar(FVertBar, vert, clientHeight);
}

void TScrollingPeer::ShowScrollBar(QScrollBar* bar, const TControlScrollBar& scrollBar, int clientExtent)
{
    // Setting range and value can emit valueChanged, which would start an entry and write a
    // half-updated position back into the control.
    const QSignalBlocker blocker(bar);
    bar->setVisible(scrollBar.IsNeeded());
    // The greatest position is the range less the client extent: 300 in a client area of 100
    // scrolls from 0 to 200.
    bar->setRange(0, std::max(scrollBar.GetRange() - clientExtent, 0));
    bar->setPageStep(std::max(clientExtent, 1));
    bar->setSingleStep(scrollBar.GetIncrement());
    bar->setTracking(scrollBar.GetTracking());
    bar->setValue(scrollBar.GetPosition());
}

// ---------------------------------------------------------------------------------------------
// TFormPeer

namespace {

bool HasWindowManager()
{
    const QString platform = QGuiApplication::platformName();
    return platform != "offscreen" && platform != "minimal";
}

}  // namespace

TFormPeer::TFormPeer(TForm& form) : TFormPeer(form, false, nullptr) {}

// The form counts as embedded even with a null host, so it never turns into a window of its own.
TFormPeer::TFormPeer(TForm& form, QWidget* host) : TFormPeer(form, true, host) {}

TFormPeer::TFormPeer(TForm& form, bool embedded, QWidget* host)
    : TScrollingPeer(form, new TFramedWidget(host, embedded ? Qt::Widget : Qt::Window)), FForm(form),
      FEmbedded(embedded), FHost(host)
{
    // Closing the last form must not make Qt end the application by itself.
    Outer()->setAttribute(Qt::WA_QuitOnClose, false);
    Watch(Outer());
}

void TFormPeer::ReleaseHost()
{
    // Cleared first, so that a later ApplyVisible keeps the window hidden. Leaving the host's
    // children keeps the host's destructor from deleting the window.
    FHost = nullptr;
    Outer()->hide();
    Outer()->setParent(nullptr);
}

void TFormPeer::Apply(TControlChange what)
{
    TScrollingPeer::Apply(what);
    if (what == TControlChange::Caption)
        Outer()->setWindowTitle(ToQString(FForm.GetCaption()));
}

void TFormPeer::ApplyBounds()
{
    // A window's position is its frame's; its size is the client area's. The user does not resize
    // it: the class library computes the layout. (Without a window manager nobody could, and the
    // platform would only complain about the size hints.)
    const QSize size(FForm.GetClientWidth(), FForm.GetClientHeight());
    if (FEmbedded) {
        // The host places itself; a layout that holds it sees the form's size through it.
        Outer()->move(0, 0);
        Outer()->setFixedSize(size);
        return;
    }
    Outer()->move(FForm.GetLeft(), FForm.GetTop());
    if (HasWindowManager())
        Outer()->setFixedSize(size);
    else
        Outer()->resize(size);
}

void TFormPeer::ApplyVisible()
{
    if (FEmbedded) {
        Outer()->setVisible(FForm.GetVisible() && FHost != nullptr);
        return;
    }
    if (!FForm.GetVisible()) {
        Outer()->hide();
        return;
    }
    // Set before the window is shown, so SetModality need not hide and show it again.
    SetModality(FForm.IsModal() ? Qt::ApplicationModal : Qt::NonModal);
    // A window that appears comes up on top; it also takes the keyboard.
    Outer()->show();
    Outer()->activateWindow();
}

void TFormPeer::SetModality(Qt::WindowModality modality)
{
    // An unchanged modality returns early, which spares a visible window the hiding and showing
    // below.
    if (FEmbedded || Outer()->windowModality() == modality)
        return;
    // Qt takes a window's modality when it is shown.
    const bool visible = Outer()->isVisible();
    if (visible)
        Outer()->hide();
    Outer()->setWindowModality(modality);
    if (visible)
        Outer()->show();
}

void TFormPeer::BeginModal()
{
    if (FEmbedded)
        return;
    SetModality(Qt::ApplicationModal);
    // Changing the modality may have shown the window anew, so it is activated afterwards.
    Outer()->activateWindow();
}

void TFormPeer::EndModal() { SetModality(Qt::NonModal); }

bool TFormPeer::FilterEvent(QObject* watched, QEvent* event)
{
    if (watched != Outer())
        return TScrollingPeer::FilterEvent(watched, event);
    if (event->type() == QEvent::Close) {
        // The class library decides whether and how the window closes.
        event->ignore();
        // The event is ignored beforehand because this call may destroy the peer; nothing after it
        // uses a member or the event. If the form does close, its window is hidden through
        // ApplyVisible.
        Enter([this] { FForm.UserClose(); });
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)
            return PressDialogButton(FForm, key);
    }
    return false;
}

void TFormPeer::ScheduleTabOrder()
{
    // Each control asks for this in ReadAll, so building a form with 20 controls makes at least 20
    // requests; those that come before the queued call runs share it. With the agent as context,
    // the call is dropped if the peer goes first.
    if (FTabOrderScheduled)
        return;
    FTabOrderScheduled = true;
    QMetaObject::invokeMethod(
        Agent(),
        [this] {
            // Cleared before the ordering, so that a request made during it queues another pass.
            FTabOrderScheduled = false;
            OrderTabs();
        },
        Qt::QueuedConnection);
}

namespace {

// The focus widgets of the windowed controls inside the parent, by tab order, depth first.
void CollectFocusWidgets(const TWinControl& parent, std::vector<QWidget*>& widgets)
{
    std::vector<const TWinControl*> children;
    for (int i = 0; i < parent.GetControlCount(); ++i)
        if (const auto* windowed = dynamic_cast<const TWinControl*>(parent.GetControl(i)))
            children.push_back(windowed);
    // Stable, so that controls with equal tab orders keep the order in which the parent holds
    // them.
    std::stable_sort(children.begin(), children.end(),
                     [](const TWinControl* a, const TWinControl* b) { return a->GetTabOrder() < b->GetTabOrder(); });
    for (const TWinControl* child : children) {
        if (const TQtPeer* peer = TQtPeer::Of(child)) {
            const std::vector<QWidget*> own = peer->FocusWidgets();
            widgets.insert(widgets.end(), own.begin(), own.end());
        }
        // Runs for children without focus widgets too: a panel adds none itself, but the controls
        // inside it take its place in the chain, ahead of the panel's next sibling.
        CollectFocusWidgets(*child, widgets);
    }
}

}  // namespace

void TFormPeer::OrderTabs()
{
    std::vector<QWidget*> widgets;
    CollectFocusWidgets(FForm, widgets);
    // Links neighbours from front to back: a, b, c gives a to b, then b to c. Fewer than two
    // widgets leave nothing to link.
    for (std::size_t i = 1; i < widgets.size(); ++i)
        QWidget::setTabOrder(widgets[i - 1], widgets[i]);
}

void ScheduleTabOrder(TControl& control)
{
    // Does nothing for a control outside a form, or while the form has no peer of this kind.
    if (TForm* form = GetParentForm(&control))
        if (auto* peer = dynamic_cast<TFormPeer*>(form->GetPeer()))
            peer->ScheduleTabOrder();
}
