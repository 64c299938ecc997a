/*
 * Implements a bevelled panel, a radio group over a string list, and a timer. Property setters
 * skip values that are already set; the panel and radio group report real changes through Changed,
 * and the panel also realigns its children. The radio group keeps its index within the item list,
 * except while loading. The timer runs on a widget set peer when it can get one and otherwise
 * marks itself as queued with a due time for TTimerQueue.
 */
#include <vcl/ExtCtrls.h>

#include <vcl/WidgetSet.h>

#include "Publish.h"
#include "TimerQueue.h"

namespace {
constexpr TEnumIdent kBevelCutIdents[] = {
    {"bvNone", bvNone}, {"bvLowered", bvLowered}, {"bvRaised", bvRaised}, {"bvSpace", bvSpace}};
} // namespace

std::span<const TEnumIdent> TEnumIdents<TBevelCut>::Table() { return kBevelCutIdents; }

// ---------------------------------------------------------------------------------------------
// TPanel

const TClassInfo& TPanel::StaticClass()
{
    static const TClassInfo info = [] {
        TClassBuilder<TPanel, TCustomControl> builder("TPanel");
        PublishWinControl(PublishControl(builder))
            .Property("BevelInner", &TPanel::SetBevelInner)
            .Property("BevelOuter", &TPanel::SetBevelOuter)
            .Property("BevelWidth", &TPanel::SetBevelWidth, CoordinateRange)
            .Property("BorderWidth", &TPanel::SetBorderWidth, CoordinateRange);
        return TClassInfo(builder);
    }();
    return info;
}
VCL_REGISTER_CLASS(TPanel);

TPanel::TPanel(TComponent* AOwner) : TCustomControl(AOwner) { SetBounds(0, 0, 185, 41); }

void TPanel::SetBevelInner(TBevelCut value)
{
    if (value == FBevelInner)
        return;
    FBevelInner = value;
    Changed(TControlChange::Appearance);
    // The bevel takes part in GetAlignRect, so switching it on or off moves the aligned children
    // as well as the drawing.
    Realign();
}

void TPanel::SetBevelOuter(TBevelCut value)
{
    if (value == FBevelOuter)
        return;
    FBevelOuter = value;
    Changed(TControlChange::Appearance);
    Realign();
}

void TPanel::SetBevelWidth(int value) { SetInset(FBevelWidth, value, 1, "BevelWidth"); }

void TPanel::SetBorderWidth(int value) { SetInset(FBorderWidth, value, 0, "BorderWidth"); }

// Shared by both width setters: field refers to the member to change, and what names the property
// in the error. The range check comes first, so a refused value changes nothing.
void TPanel::SetInset(int& field, int value, int minimum, const char* what)
{
    if (value < minimum)
        throw EInvalidOperation(AnsiString(what) + " must be at least " + std::to_string(minimum) + ", not " +
                                std::to_string(value));
    if (value == field)
        return;
    field = value;
    Changed(TControlChange::Appearance);
    Realign();
}

TRect TPanel::GetAlignRect() const
{
    // Each visible bevel adds BevelWidth, the border counts once. With BorderWidth 2, BevelWidth 1
    // and both bevels on, the inset is 4, and a client rectangle of 0,0,185,41 becomes 4,4,181,37.
    const int inset = FBorderWidth + (FBevelOuter != bvNone ? FBevelWidth : 0) + (FBevelInner != bvNone ? FBevelWidth : 0);
    const TRect rect = GetClientRect();
    return {rect.Left + inset, rect.Top + inset, rect.Right - inset, rect.Bottom - inset};
}

// ---------------------------------------------------------------------------------------------
// TRadioGroup

const TClassInfo& TRadioGroup::StaticClass()
{
    static const TClassInfo info = [] {
        TClassBuilder<TRadioGroup, TCustomGroupBox> builder("TRadioGroup");
        PublishWinControl(PublishControl(builder))
            .Object("Items", &TRadioGroup::GetItems)
            .Property("ItemIndex", &TRadioGroup::SetItemIndex)
            .Property("Columns", &TRadioGroup::SetColumns);
        return TClassInfo(builder);
    }();
    return info;
}
VCL_REGISTER_CLASS(TRadioGroup);

TRadioGroup::TRadioGroup(TComponent* AOwner) : TCustomGroupBox(AOwner), FItems(std::make_unique<TStrings>())
{
    // Any change to the list comes back to ItemsChanged, so the index is checked again without the
    // caller's help.
    FItems->OnChange = TNotifyEvent(this, &TRadioGroup::ItemsChanged);
}

TRadioGroup::~TRadioGroup() = default;

// -1 means no item is chosen. With three items 7 becomes 2 and -5 becomes -1; with an empty list
// the upper limit is itself -1.
int TRadioGroup::Clamped(int value) const { return std::max(-1, std::min(value, FItems->GetCount() - 1)); }

void TRadioGroup::SetItemIndex(int value)
{
    // While loading, the index may arrive before the items, so it is kept as given; clamping it
    // against an empty list would lose it. Loaded makes up for this.
    if (!GetComponentState().Contains(TComponentStateFlag::csLoading))
        value = Clamped(value);
    if (value == FItemIndex)
        return;
    FItemIndex = value;
    Changed(TControlChange::Value);
}

void TRadioGroup::ItemsChanged(TObject*)
{
    Changed(TControlChange::Appearance);
    // Passing the current index again clamps it to the new count: if index 2 was chosen and one
    // item is left, it becomes 0.
    SetItemIndex(FItemIndex);
}

void TRadioGroup::Loaded()
{
    TCustomGroupBox::Loaded();
    // Clamps the index that was stored raw during loading. The inherited call goes first, as the
    // clamp works only once csLoading is off.
    SetItemIndex(FItemIndex);
}

void TRadioGroup::SetColumns(int value)
{
    if (value < 1 || value > 16)
        throw EInvalidOperation("Columns must lie between 1 and 16, not " + std::to_string(value));
    if (value == FColumns)
        return;
    FColumns = value;
    Changed(TControlChange::Appearance);
}

// The path for a choice made by the user, as opposed to SetItemIndex for the program: only this
// one calls Click. A bad index throws even when the group takes no input.
void TRadioGroup::UserPick(int index)
{
    if (index < 0 || index >= FItems->GetCount())
        throw EInvalidOperation("The radio group " + GetName() + " has no item " + std::to_string(index) + " (" +
                                std::to_string(FItems->GetCount()) + " items)");
    if (!AcceptsUserInput() || index == FItemIndex)
        return;
    // The index is stored before Click, so a click handler already sees the new choice.
    SetItemIndex(index);
    Click();
}

// ---------------------------------------------------------------------------------------------
// TTimer

const TClassInfo& TTimer::StaticClass()
{
    static const TClassInfo info = TClassBuilder<TTimer, TComponent>("TTimer")
                                       .Property("Enabled", &TTimer::SetEnabled)
                                       .Property("Interval", &TTimer::SetInterval)
                                       .Event("OnTimer", &TTimer::SetOnTimer);
    return info;
}
VCL_REGISTER_CLASS(TTimer);

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner), FAlive(std::make_shared<bool>(true))
{
    // The timer is known to the queue for its whole life, running or not; the destructor takes it
    // out again.
    TTimerQueue::Add(*this);
}

TTimer::~TTimer()
{
    *FAlive = false;
    TTimerQueue::Remove(*this);
}

void TTimer::SetInterval(Cardinal value)
{
    if (value == FInterval)
        return;
    FInterval = value;
    Rearm();
}

void TTimer::SetEnabled(bool value)
{
    if (value == FEnabled)
        return;
    FEnabled = value;
    Rearm();
}

void TTimer::SetOnTimer(const TNotifyEvent& value)
{
    FOnTimer = value;
    Rearm();
}

// All three are needed: switched on, a nonzero interval and a handler. Each of their setters calls
// Rearm, so the timer starts when the last one is supplied, in any order.
bool TTimer::IsRunning() const { return FEnabled && FInterval != 0 && static_cast<bool>(FOnTimer); }

void TTimer::Rearm()
{
    // The old peer and queue state are dropped first, so a change of interval or handler starts a
    // full new period and never leaves two sources firing.
    FPeer.reset();
    FQueued = false;
    if (!IsRunning())
        return;
    if (TWidgetSet* widgetSet = GetWidgetSet())
        FPeer = widgetSet->CreateTimerPeer(*this);
    // Reached without a peer both when there is no widget set and when it returned none; the due
    // time is then counted from now.
    if (FPeer == nullptr) {
        FQueued = true;
        FDue = std::chrono::steady_clock::now() + std::chrono::milliseconds(FInterval);
    }
}

void TTimer::Elapsed()
{
    // FInHandler keeps a handler that runs its own message loop, for example by showing a modal
    // form, from being entered again by the same timer.
    if (!IsRunning() || FInHandler)
        return;
    // The handler may destroy the timer.
    const std::shared_ptr<bool> alive = FAlive;
    FInHandler = true;
    try {
        FOnTimer(this);
    } catch (...) {
        // After the handler returns or throws, members may be touched only if the shared flag is
        // still true; the local copy keeps the flag itself alive after the timer is gone.
        if (*alive)
            FInHandler = false;
        throw;
    }
    if (*alive)
        FInHandler = false;
}
