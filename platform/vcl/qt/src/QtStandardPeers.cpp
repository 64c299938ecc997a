/*
 * Connects the class library's labels, group boxes, panels and radio groups to Qt widgets. Each
 * peer's constructor creates the widget, and later changes arrive through Apply, which lets
 * TQtPeer act first and then copies the affected properties from the control to the widget. The
 * radio group also works in the other direction: a click or an arrow key reports an index to
 * UserPick. The control keeps the chosen index, and ShowItemIndex reads it back to set the check
 * marks.
 */
#include <QSignalBlocker>

#include <algorithm>

#include "QtConvert.h"
#include "QtPeers.h"

// ---------------------------------------------------------------------------------------------
// TLabelPeer

TLabelPeer::TLabelPeer(TLabel& label) : TQtPeer(label, new QLabel), FLabel(static_cast<QLabel*>(Widget()))
{
    // Left to itself, QLabel guesses whether a text is rich text, so a caption such as "<b>x</b>"
    // would lose its tags instead of being shown as written.
    FLabel->setTextFormat(Qt::PlainText);
    FLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FLabel->setMargin(0);
    FLabel->setIndent(0);
}

void TLabelPeer::Apply(TControlChange what)
{
    TQtPeer::Apply(what);
    if (what == TControlChange::Caption)
        FLabel->setText(ToQString(Control().GetCaption()));
}

// ---------------------------------------------------------------------------------------------
// TGroupBoxPeer

TGroupBoxPeer::TGroupBoxPeer(TCustomGroupBox& groupBox) : TQtPeer(groupBox, new TGroupFrame) {}

void TGroupBoxPeer::Apply(TControlChange what)
{
    TQtPeer::Apply(what);
    if (what == TControlChange::Caption)
        static_cast<QGroupBox*>(Widget())->setTitle(ToQString(Control().GetCaption()));
}

// ---------------------------------------------------------------------------------------------
// TPanelPeer

TPanelPeer::TPanelPeer(TPanel& panel)
    : TQtPeer(panel, new TFramedWidget), FPanel(panel), FFrame(static_cast<TFramedWidget*>(Widget()))
{
}

void TPanelPeer::Apply(TControlChange what)
{
    TQtPeer::Apply(what);
    if (what == TControlChange::Caption)
        FFrame->SetCaption(ToQString(FPanel.GetCaption()));
    else if (what == TControlChange::Appearance)
        FFrame->SetPanelFrame(FPanel.GetBevelOuter(), FPanel.GetBevelInner(), FPanel.GetBevelWidth(),
                              FPanel.GetBorderWidth());
}

// ---------------------------------------------------------------------------------------------
// TRadioGroupPeer

namespace {

// Radio buttons sit this far from the left of the group's client area, as the class library's
// radio groups place them.
constexpr int kRadioIndent = 6;

}  // namespace

TRadioGroupPeer::TRadioGroupPeer(TRadioGroup& radioGroup)
    : TQtPeer(radioGroup, new TGroupFrame), FRadioGroup(radioGroup), FBox(static_cast<QGroupBox*>(Widget()))
{
}

// The focus belongs to the buttons, not to the group box, so the list is empty while the group has
// no items.
std::vector<QWidget*> TRadioGroupPeer::FocusWidgets() const { return {FButtons.begin(), FButtons.end()}; }

void TRadioGroupPeer::Apply(TControlChange what)
{
    TQtPeer::Apply(what);
    switch (what) {
    case TControlChange::Caption:
        FBox->setTitle(ToQString(FRadioGroup.GetCaption()));
        break;
    case TControlChange::Appearance:
        RebuildButtons();
        break;
    case TControlChange::Value:
        ShowItemIndex();
        break;
    // A new size or font leaves the items and the choice alone, so the existing buttons are only
    // placed again.
    case TControlChange::Bounds:
    case TControlChange::Font:
        ArrangeButtons();
        break;
    default:
        break;
    }
}

void TRadioGroupPeer::RebuildButtons()
{
    const TStrings& items = *FRadioGroup.GetItems();
    // Buttons are removed and added only at the end of the list. A surviving button therefore
    // keeps its position, which must go on matching the index its click handler captured.
    while (static_cast<int>(FButtons.size()) > items.GetCount()) {
        DisposeWidget(FButtons.back());
        FButtons.pop_back();
    }
    while (static_cast<int>(FButtons.size()) < items.GetCount()) {
        const int index = static_cast<int>(FButtons.size());
        auto* button = new TLockedRadioButton(FBox);
        // In an auto-exclusive set Qt refuses to uncheck the checked button, so an item index of
        // -1 could not be shown. With this off, ShowItemIndex alone keeps at most one button
        // checked.
        button->setAutoExclusive(false);
        button->setObjectName(ToQString(FRadioGroup.GetName() + ".Item" + std::to_string(index)));
        // The signal is clicked and not toggled, because ShowItemIndex calls setChecked, which
        // emits toggled and would otherwise report the program's own changes as picks by the user.
        QObject::connect(button, &QAbstractButton::clicked, Agent(),
                         [this, index] { Enter([this, index] { FRadioGroup.UserPick(index); }); });
        Watch(button);
        button->show();
        FButtons.push_back(button);
    }
    // All texts are set again, not just those of new buttons, since an item may have changed while
    // the count stayed the same.
    for (int i = 0; i < items.GetCount(); ++i)
        FButtons[static_cast<std::size_t>(i)]->setText(ToQString(items.GetString(i)));
    ArrangeButtons();
    ShowItemIndex();
}

void TRadioGroupPeer::ArrangeButtons()
{
    // Fills the columns from top to bottom, then left to right. Five items in two columns give
    // perColumn = (5 + 2 - 1) / 2 = 3, so items 0 to 2 stand in the first column and 3 and 4 in
    // the second. In an area 50 high each row gets 50 / 3 = 16, and half of the 2 left over moves
    // the rows down by 1.
    const int count = static_cast<int>(FButtons.size());
    if (count == 0)
        return;
    const TRect area = FRadioGroup.GetAlignRect();
    // The upper limit of count needs the early return above: with no buttons the limits of the
    // clamp would be reversed.
    const int columns = std::clamp(FRadioGroup.GetColumns(), 1, count);
    const int perColumn = (count + columns - 1) / columns;
    const int columnWidth = area.Width() / columns;
    const int rowHeight = std::max(area.Height() / perColumn, 0);
    const int top = area.Top + std::max(area.Height() - rowHeight * perColumn, 0) / 2;
    for (int i = 0; i < count; ++i) {
        const int column = i / perColumn;
        const int row = i % perColumn;
        FButtons[static_cast<std::size_t>(i)]->setGeometry(area.Left + column * columnWidth + kRadioIndent,
                                                           top + row * rowHeight,
                                                           std::max(columnWidth - kRadioIndent, 0), rowHeight);
    }
}

void TRadioGroupPeer::ShowItemIndex()
{
    // A negative index means that nothing is chosen: every button is unchecked, and the first one
    // becomes the tab stop if the group has one.
    const int chosen = FRadioGroup.GetItemIndex();
    const bool tabStop = FRadioGroup.GetTabStop();
    for (std::size_t i = 0; i < FButtons.size(); ++i) {
        const bool checked = static_cast<int>(i) == chosen;
        FButtons[i]->setChecked(checked);
        // Tab reaches the chosen item (the first when none is chosen); the arrows move among them.
        const bool stop = tabStop && (checked || (chosen < 0 && i == 0));
        FButtons[i]->setFocusPolicy(stop ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

// Returns true only when an arrow key was pressed on one of the group's buttons; other keys and
// other watched objects are left to the caller.
bool TRadioGroupPeer::KeyHandled(QObject* watched, QKeyEvent* event)
{
    int step = 0;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Left:
        step = -1;
        break;
    case Qt::Key_Down:
    case Qt::Key_Right:
        step = 1;
        break;
    default:
        return false;
    }
    const auto it = std::find(FButtons.begin(), FButtons.end(), watched);
    if (it == FButtons.end())
        return false;
    const int count = static_cast<int>(FButtons.size());
    // Adding count before the remainder keeps the value from going negative, so the arrows wrap
    // around: with three buttons, Up on the first gives (0 - 1 + 3) % 3 = 2, and Down on the last
    // gives (2 + 1 + 3) % 3 = 0.
    const int target = (static_cast<int>(it - FButtons.begin()) + step + count) % count;
    FButtons[static_cast<std::size_t>(target)]->setFocus(Qt::TabFocusReason);
    Enter([this, target] { FRadioGroup.UserPick(target); });
    return true;
}
