/*
 * Implements the base of the visual controls: bounds, properties inherited from the parent, parent
 * and child links, tab order, layout and the peers that a widget set supplies to display them. A
 * change travels in two directions: Changed informs the control's own peer and then the parent,
 * while colour, font and hint settings flow down to the children that follow their parent.
 * SetParent drives the private insert and remove steps that keep FParent and the parent's lists in
 * agreement. Layout runs through Realign, whose flag stops the changes it causes from starting it
 * again. Peers can be dropped and rebuilt at run time, since the state lives in the controls.
 */
#include <vcl/Controls.h>
#include <vcl/Forms.h>
#include <vcl/WidgetSet.h>

#include <algorithm>

#include "TimerQueue.h"

namespace {

constexpr TEnumIdent kAlignIdents[] = {{"alNone", alNone},     {"alTop", alTop},     {"alBottom", alBottom},
                                       {"alLeft", alLeft},     {"alRight", alRight}, {"alClient", alClient}};

// Every live control, for what concerns all of them (a new widget set).
std::vector<TControl*>& AllControls()
{
    static auto* controls = new std::vector<TControl*>;  // outlives every static destructor
    return *controls;
}

TWidgetSet* gWidgetSet = nullptr;

// Sets a flag for the lifetime of the scope.
class TFlagScope {
public:
    // The destructor sets the flag to false rather than to its earlier value, so scopes on the
    // same flag must not be nested. Copying is disabled because a copy would clear the flag too
    // early.
    explicit TFlagScope(bool& flag) : FFlag(flag) { FFlag = true; }
    ~TFlagScope() { FFlag = false; }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;

private:
    bool& FFlag;
};

template <class List, class Item>
void EraseItem(List& list, Item item)
{
    // Removes each matching entry and keeps the order of the rest; an absent item is no error.
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

} // namespace

std::span<const TEnumIdent> TEnumIdents<TAlign>::Table() { return kAlignIdents; }

TWidgetSet* GetWidgetSet() { return gWidgetSet; }

// The default for a widget set that supplies no timers of its own.
std::unique_ptr<TTimerPeer> TWidgetSet::CreateTimerPeer(TTimer&) { return nullptr; }

// Swaps the display layer under live controls. Old peers go while their widget set is still the
// current one; then the new set is installed, the controls respond to possibly different font
// measurements, and forms that are showing get new peers.
void SetWidgetSet(TWidgetSet* widgetSet)
{
    if (widgetSet == gWidgetSet)
        return;
    // Parentless controls are enough here, because DestroyPeers and CreatePeers pass through a
    // windowed control to its children.
    std::vector<TControl*> topLevel;
    for (TControl* control : AllControls())
        if (control->FParent == nullptr)
            topLevel.push_back(control);
    for (TControl* control : topLevel)
        control->DestroyPeers();
    gWidgetSet = widgetSet;
    // A copy: measuring may run handlers that create or destroy controls.
    const std::vector<TControl*> controls = AllControls();
    for (TControl* control : controls)
        control->FontChanged();
    for (TControl* control : topLevel)
        if (dynamic_cast<TForm*>(control) != nullptr && control->IsShowing())
            control->CreatePeers();
    TTimerQueue::WidgetSetChanged();
}

// ---------------------------------------------------------------------------------------------
// TControl

const TClassInfo& TControl::StaticClass()
{
    static const TClassInfo info = TClassBuilder<TControl, TComponent>("TControl")
                                       .Property("Left", &TControl::SetLeft, CoordinateRange)
                                       .Property("Top", &TControl::SetTop, CoordinateRange)
                                       .Property("Width", &TControl::SetWidth, CoordinateRange)
                                       .Property("Height", &TControl::SetHeight, CoordinateRange)
                                       .Property("Hint", &TControl::SetHint);
    return info;
}

TControl::TControl(TComponent* AOwner) : TComponent(AOwner), FFont(std::make_unique<TFont>())
{
    // Edits made directly on the font object also arrive at OwnFontChanged, so they need no
    // separate setter to be noticed.
    FFont->OnChange = TNotifyEvent(this, &TControl::OwnFontChanged);
    AllControls().push_back(this);
}

// Marked as destroying first, then stripped of its peer, and only then taken from the parent, so
// no peer outlives its control. Leaving AllControls keeps a later SetWidgetSet from reaching a
// dead object.
TControl::~TControl()
{
    Destroying();
    DestroyPeers();
    if (FParent != nullptr)
        FParent->RemoveControl(this);
    EraseItem(AllControls(), this);
}

bool TControl::IsDestroying() const { return GetComponentState().Contains(TComponentStateFlag::csDestroying); }

void TControl::SetParent(TWinControl* parent)
{
    if (parent == FParent)
        return;
    // Walks up from the new parent; meeting this control would close a loop and make every walk up
    // the FParent chain endless. The check precedes any change, so a refused call leaves the old
    // parent in place.
    for (const TControl* p = parent; p != nullptr; p = p->FParent)
        if (p == this)
            throw EInvalidOperation("A control cannot be its own parent or sit inside one of its own children (" +
                                    GetName() + ")");
    // A peer belongs to the old place in the tree, so it is dropped before the move and built
    // again below if the new parent has one.
    DestroyPeers();
    if (FParent != nullptr)
        FParent->RemoveControl(this);
    if (parent != nullptr)
        parent->InsertControl(this);
    FollowParent();
    if (FParent != nullptr && FParent->GetPeer() != nullptr)
        CreatePeers();
}

// Takes any component as parent but accepts windowed controls alone; anything else is reported as
// a read error. Null detaches the control.
void TControl::SetParentComponent(TComponent* parent)
{
    if (parent == nullptr) {
        SetParent(nullptr);
        return;
    }
    auto* windowed = dynamic_cast<TWinControl*>(parent);
    if (windowed == nullptr)
        throw EReadError("a " + ClassName() + " needs a windowed control as its parent, not the " +
                         parent->ClassName() + " " + parent->GetName());
    SetParent(windowed);
}

// Picks up the parent's font, colour and hint setting after a move; each of the three calls does
// nothing if its own follow flag is off.
void TControl::FollowParent()
{
    if (FParent == nullptr)
        return;
    ParentFontChanged();
    ParentColorChanged();
    ParentShowHintChanged();
}

void TControl::SetLeft(int value) { SetBounds(value, FTop, FWidth, FHeight); }
void TControl::SetTop(int value) { SetBounds(FLeft, value, FWidth, FHeight); }
void TControl::SetWidth(int value) { SetBounds(FLeft, FTop, value, FHeight); }
void TControl::SetHeight(int value) { SetBounds(FLeft, FTop, FWidth, value); }

// Common path for position and size. Negative sizes become 0 before the comparison, so setting -5
// on a control of width 0 counts as no change. Changed lets the parent lay out again, and
// BoundsChanged lets a windowed control arrange its own children.
void TControl::SetBounds(int left, int top, int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (left == FLeft && top == FTop && width == FWidth && height == FHeight)
        return;
    FLeft = left;
    FTop = top;
    FWidth = width;
    FHeight = height;
    Changed(TControlChange::Bounds);
    BoundsChanged();
}

void TControl::SetClientWidth(int value) { SetWidth(value + (FWidth - GetClientWidth())); }
// Adds back what the frame takes: with a height of 29 and a client height of 27, asking for 40
// sets the height to 40 + 2 = 42.
void TControl::SetClientHeight(int value) { SetHeight(value + (FHeight - GetClientHeight())); }

void TControl::SetAlign(TAlign value)
{
    if (value == FAlign)
        return;
    FAlign = value;
    // Align concerns the parent's layout, so the parent is asked directly and no Changed is sent.
    RequestAlign();
}

void TControl::RequestAlign()
{
    if (FParent != nullptr)
        FParent->Realign();
}

void TControl::SetEnabled(bool value)
{
    if (value == FEnabled)
        return;
    FEnabled = value;
    Changed(TControlChange::Enabled);
}

void TControl::SetVisible(bool value)
{
    if (value == FVisible)
        return;
    FVisible = value;
    Changed(TControlChange::Visible);
}

// True if this control and its ancestors are all marked visible; it does not tell whether a peer
// exists.
bool TControl::IsShowing() const
{
    for (const TControl* c = this; c != nullptr; c = c->FParent)
        if (!c->FVisible)
            return false;
    return true;
}

void TControl::SetCaption(const AnsiString& value)
{
    if (value == FCaption)
        return;
    FCaption = value;
    Changed(TControlChange::Caption);
    CaptionChanged();
}

void TControl::SetHint(const AnsiString& value)
{
    if (value == FHint)
        return;
    FHint = value;
    Changed(TControlChange::Hint);
}

void TControl::SetShowHint(bool value)
{
    // Cleared before the comparison: an explicit assignment ends the following of the parent even
    // when the value stays the same.
    FParentShowHint = false;
    if (value == FShowHint)
        return;
    FShowHint = value;
    Changed(TControlChange::Hint);
    if (auto* windowed = dynamic_cast<TWinControl*>(this))
        for (TControl* child : windowed->FControls)
            child->ParentShowHintChanged();
}

void TControl::SetParentShowHint(bool value)
{
    FParentShowHint = value;
    ParentShowHintChanged();
}

void TControl::ParentShowHintChanged()
{
    if (FParentShowHint && FParent != nullptr && FParent->FShowHint != FShowHint) {
        SetShowHint(FParent->FShowHint);
        // SetShowHint has just cleared the flag as if the value had been assigned by hand, so it
        // must be set again or the control would follow its parent just once.
        FParentShowHint = true;
    }
}

void TControl::SetColor(TColor value)
{
    // As with ShowHint, assigning a colour detaches the control from its parent's colour; children
    // that still follow are then updated in turn.
    FParentColor = false;
    if (value == FColor)
        return;
    FColor = value;
    Changed(TControlChange::Color);
    if (auto* windowed = dynamic_cast<TWinControl*>(this))
        for (TControl* child : windowed->FControls)
            child->ParentColorChanged();
}

void TControl::SetParentColor(bool value)
{
    FParentColor = value;
    ParentColorChanged();
}

void TControl::ParentColorChanged()
{
    if (FParentColor && FParent != nullptr && FParent->FColor != FColor) {
        SetColor(FParent->FColor);
        // Restores the flag that SetColor cleared, so the next change of the parent's colour is
        // followed too.
        FParentColor = true;
    }
}

void TControl::SetParentFont(bool value)
{
    FParentFont = value;
    ParentFontChanged();
}

void TControl::ParentFontChanged()
{
    if (!FParentFont || FParent == nullptr)
        return;
    // While this flag is set, OwnFontChanged can tell a copy of the parent's font from a change
    // made on this control and leaves FParentFont on.
    TFlagScope following(FFollowingParentFont);
    FFont->Assign(FParent->FFont.get());
}

// Any other change to the font ends the following of the parent. Children that follow copy the new
// font and come through here themselves, which carries it down the tree.
void TControl::OwnFontChanged(TObject*)
{
    if (!FFollowingParentFont)
        FParentFont = false;
    Changed(TControlChange::Font);
    FontChanged();
    if (auto* windowed = dynamic_cast<TWinControl*>(this))
        for (TControl* child : windowed->FControls)
            child->ParentFontChanged();
}

void TControl::Click() { OnClick(this); }

void TControl::Update()
{
    if (FPeer != nullptr)
        FPeer->Repaint();
}

// Calls WndProc directly and returns when it is done, without a message queue. Result starts at 0,
// which is the answer for a message nobody handles; exceptions reach the caller.
LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam)
{
    TMessage message{msg, wParam, lParam, 0};
    WndProc(message);
    return message.Result;
}

void TControl::WndProc(TMessage&) {}

// One disabled ancestor is enough to block input, and so is a form that is held back. Visibility
// is not checked, and a control outside any form depends on the Enabled flags alone.
bool TControl::AcceptsUserInput() const
{
    for (const TControl* c = this; c != nullptr; c = c->FParent)
        if (!c->FEnabled)
            return false;
    const TForm* form = GetParentForm(this);
    return form == nullptr || !form->IsHeldBack();
}

// The peer hears of the change before the parent, whose reaction may be a new layout. A parent
// under destruction is not told, as it must not lay out any more.
void TControl::Changed(TControlChange what)
{
    if (FPeer != nullptr)
        FPeer->Changed(what);
    if (FParent != nullptr && !FParent->IsDestroying())
        FParent->ControlChanged(this, what);
}

void TControl::CreatePeers()
{
    // An existing peer is kept, so repeated calls are harmless; with no widget set the control
    // simply stays without one.
    if (FPeer == nullptr && gWidgetSet != nullptr)
        FPeer = gWidgetSet->CreatePeer(*this);
}

void TControl::DestroyPeers() { FPeer.reset(); }

// Looks at the topmost ancestor alone, so a form placed inside another control is not the one
// returned. A parentless form yields itself, and a tree without a form at its root yields null.
TForm* GetParentForm(const TControl* control)
{
    if (control == nullptr)
        return nullptr;
    while (control->GetParent() != nullptr)
        control = control->GetParent();
    return dynamic_cast<TForm*>(const_cast<TControl*>(control));
}

// ---------------------------------------------------------------------------------------------
// TWinControl

const TClassInfo& TWinControl::StaticClass()
{
    static const TClassInfo info = TClassBuilder<TWinControl, TControl>("TWinControl");
    return info;
}

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl()
{
    Destroying();
    if (FHandle != nullptr) {
        DeallocateHWnd(FHandle);
        FHandle = nullptr;
    }
    // Deleting a child makes its destructor call RemoveControl, which shortens FControls and so
    // ends the loop. The Destroying mark set above keeps those removals from starting a layout.
    while (!FControls.empty())
        delete FControls.back();
}

TControl* TWinControl::GetControl(int index) const
{
    if (index < 0 || index >= GetControlCount())
        throw EInvalidOperation("Control index " + std::to_string(index) + " out of bounds (" + GetName() + " holds " +
                                std::to_string(GetControlCount()) + " controls)");
    return FControls[static_cast<std::size_t>(index)];
}

// Starts at the parent of the given control, so a control does not contain itself; null gives
// false.
bool TWinControl::ContainsControl(const TControl* control) const
{
    for (const TControl* c = control != nullptr ? control->GetParent() : nullptr; c != nullptr; c = c->GetParent())
        if (c == this)
            return true;
    return false;
}

void TWinControl::InsertControl(TControl* control)
{
    FControls.push_back(control);
    control->FParent = this;
    if (auto* windowed = dynamic_cast<TWinControl*>(control)) {
        FTabList.push_back(windowed);
        // Applies an order that was set before there was a parent: a stored 0 moves the newcomer
        // from the end to the front. The member goes back to -1 because the place in FTabList is
        // the order from now on.
        if (windowed->FTabOrder >= 0)
            windowed->ApplyTabOrder(std::exchange(windowed->FTabOrder, -1));
    }
    Changed(TControlChange::Appearance);
    Realign();
}

void TWinControl::RemoveControl(TControl* control)
{
    EraseItem(FControls, control);
    if (auto* windowed = dynamic_cast<TWinControl*>(control)) {
        // Forgets the old place, so under its next parent the control goes to the end unless a new
        // order is set first.
        windowed->FTabOrder = -1;
        EraseItem(FTabList, windowed);
    }
    control->FParent = nullptr;
    if (!IsDestroying()) {
        Changed(TControlChange::Appearance);
        Realign();
    }
}

// The window is allocated on the first request, and the destructor releases it if there is one.
HWND TWinControl::GetHandle()
{
    if (FHandle == nullptr)
        FHandle = AllocateHWnd(TWndMethod(this, &TWinControl::MainWndProc));
    return FHandle;
}

// Stops an Exception from unwinding into the code that dispatched the window message, and shows it
// to the user instead.
void TWinControl::MainWndProc(TMessage& message)
{
    try {
        WndProc(message);
    } catch (const Exception& e) {
        Application->ShowException(e);
    }
}

void TWinControl::WndProc(TMessage& Message)
{
    if (Message.Msg == WM_KEYDOWN) {
        UserKeyDown(static_cast<Word>(Message.WParam));
        return;
    }
    TControl::WndProc(Message);
}

// OnKeyDown gets the key by reference before the control acts on it and may set it to 0 to swallow
// it: on a track bar, clearing VK_LEFT there keeps the thumb where it is.
void TWinControl::UserKeyDown(Word key, TShiftState shift)
{
    if (!AcceptsUserInput())
        return;
    KeyDown(key, shift);
    if (key != 0)
        KeyAction(key, shift);
}

void TWinControl::KeyDown(Word& key, TShiftState shift) { OnKeyDown(this, key, shift); }

void TWinControl::KeyAction(Word, TShiftState) {}

// With a parent, the order is the index in its tab list, so it shifts as siblings come, go or
// move; without one, it is the stored value.
int TWinControl::GetTabOrder() const
{
    if (GetParent() == nullptr)
        return FTabOrder;
    const auto& list = GetParent()->FTabList;
    return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void TWinControl::SetTabOrder(int value)
{
    if (GetParent() == nullptr) {
        FTabOrder = value;
        return;
    }
    ApplyTabOrder(value);
}

// Removes the control before clamping, so the limit is the length of the list without it. In A, B,
// C, giving A the order 9 clamps to 2 and yields B, C, A.
void TWinControl::ApplyTabOrder(int value)
{
    auto& list = GetParent()->FTabList;
    EraseItem(list, this);
    const auto index = static_cast<std::ptrdiff_t>(std::clamp(value, 0, static_cast<int>(list.size())));
    list.insert(list.begin() + index, this);
    GetParent()->Changed(TControlChange::Appearance);
}

void TWinControl::SetTabStop(bool value)
{
    if (value == FTabStop)
        return;
    FTabStop = value;
    Changed(TControlChange::Appearance);
}

// Setting a child's bounds comes back here through ControlChanged; FAligning cuts off that
// recursion.
void TWinControl::Realign()
{
    if (FAligning || IsDestroying())
        return;
    TFlagScope aligning(FAligning);
    TRect rect = GetAlignRect();
    AlignControls(rect);
}

// Aligned children take their strips in a fixed order of sides, each shrinking rect for those
// after it. In 200 by 100, a top child 20 high and a left child 50 wide leave a client child 150
// by 80 at (50, 20). Several client children share the same area, and alNone children are not
// touched.
void TWinControl::AlignControls(TRect& rect)
{
    for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) {
        // Goes by index and reads the size anew on each pass, because a handler run from SetBounds
        // might change the list and invalidate iterators.
        for (std::size_t i = 0; i < FControls.size(); ++i) {
            TControl* c = FControls[i];
            if (c->GetAlign() != align || !c->GetVisible())
                continue;
            // Strips larger than the space left can turn rect inside out; the children that follow
            // then get size 0.
            const int width = std::max(rect.Width(), 0);
            const int height = std::max(rect.Height(), 0);
            switch (align) {
            case alTop:
                c->SetBounds(rect.Left, rect.Top, width, c->GetHeight());
                rect.Top += c->GetHeight();
                break;
            case alBottom:
                c->SetBounds(rect.Left, rect.Bottom - c->GetHeight(), width, c->GetHeight());
                rect.Bottom -= c->GetHeight();
                break;
            case alLeft:
                c->SetBounds(rect.Left, rect.Top, c->GetWidth(), height);
                rect.Left += c->GetWidth();
                break;
            case alRight:
                c->SetBounds(rect.Right - c->GetWidth(), rect.Top, c->GetWidth(), height);
                rect.Right -= c->GetWidth();
                break;
            case alClient:
                c->SetBounds(rect.Left, rect.Top, width, height);
                break;
            case alNone:
                break;
            }
        }
    }
}

// Further kinds of change do not affect this layout; a new Align comes through RequestAlign
// instead.
void TWinControl::ControlChanged(TControl*, TControlChange what)
{
    if (what == TControlChange::Bounds || what == TControlChange::Visible)
        Realign();
}

void TWinControl::BoundsChanged() { Realign(); }

void TWinControl::FontChanged() { Realign(); }

void TWinControl::CreatePeers()
{
    // The control's own peer comes first, so it exists by the time the children create theirs;
    // DestroyPeers goes the opposite way, from the last child back to the control itself.
    TControl::CreatePeers();
    for (std::size_t i = 0; i < FControls.size(); ++i)
        FControls[i]->CreatePeers();
}

void TWinControl::DestroyPeers()
{
    for (auto it = FControls.rbegin(); it != FControls.rend(); ++it)
        (*it)->DestroyPeers();
    TControl::DestroyPeers();
}

const TClassInfo& TGraphicControl::StaticClass()
{
    static const TClassInfo info = TClassBuilder<TGraphicControl, TControl>("TGraphicControl");
    return info;
}

const TClassInfo& TCustomControl::StaticClass()
{
    static const TClassInfo info = TClassBuilder<TCustomControl, TWinControl>("TCustomControl");
    return info;
}
