/*
 * Implements a track bar, a tool bar with its buttons and a two-channel level meter, and publishes
 * their properties by name. A typical setter ignores an unchanged value, stores a new one and
 * calls Changed, which informs the control's peer and then its parent. That upward path drives the
 * tool bar: a button that reports a new appearance makes the bar lay out its children again. User
 * input enters through KeyAction, UserMoveTo and UserClick and ends in the same setters that
 * program code uses. The meter runs no timer, so its state moves on when SetLevels brings new
 * levels and a time.
 */
#include <vcl/ComCtrls.h>

#include <algorithm>

#include "Publish.h"

namespace {

constexpr TEnumIdent kOrientationIdents[] = {{"trHorizontal", trHorizontal}, {"trVertical", trVertical}};
constexpr TEnumIdent kTickMarkIdents[] = {{"tmBottomRight", tmBottomRight}, {"tmTopLeft", tmTopLeft}, {"tmBoth", tmBoth}};
constexpr TEnumIdent kTickStyleIdents[] = {{"tsNone", tsNone}, {"tsAuto", tsAuto}, {"tsManual", tsManual}};
constexpr TEnumIdent kToolButtonStyleIdents[] = {
    {"tbsButton", tbsButton}, {"tbsCheck", tbsCheck}, {"tbsSeparator", tbsSeparator}, {"tbsDivider", tbsDivider}};

// The empty ends of a track bar's track, where the thumb cannot go.
constexpr int kTrackMargin = 8;
// The tool bar's top edge, and the gap between the client area's top and the first row.
constexpr int kToolBarEdge = 2;
constexpr int kToolBarRowTop = 2;

// Saturates instead of wrapping, so a sum formed in 64 bits that leaves the int range ends at the
// nearest int limit.
int ClampToInt(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

std::span<const TEnumIdent> TEnumIdents<TTrackBarOrientation>::Table() { return kOrientationIdents; }
std::span<const TEnumIdent> TEnumIdents<TTickMark>::Table() { return kTickMarkIdents; }
std::span<const TEnumIdent> TEnumIdents<TTickStyle>::Table() { return kTickStyleIdents; }
std::span<const TEnumIdent> TEnumIdents<TToolButtonStyle>::Table() { return kToolButtonStyleIdents; }

// ---------------------------------------------------------------------------------------------
// TTrackBar

const TClassInfo& TTrackBar::StaticClass()
{
    // The lambda runs once, on the first call; later calls return the same description.
    static const TClassInfo info = [] {
        TClassBuilder<TTrackBar, TWinControl> builder("TTrackBar");
        PublishWinControl(PublishControl(builder))
            .Property("Orientation", &TTrackBar::SetOrientation)
            .Property("Max", &TTrackBar::SetMax)
            .Property("Min", &TTrackBar::SetMin)
            .Property("Position", &TTrackBar::SetPosition)
            .Property("Frequency", &TTrackBar::SetFrequency)
            .Property("LineSize", &TTrackBar::SetLineSize)
            .Property("PageSize", &TTrackBar::SetPageSize)
            .Property("SelStart", &TTrackBar::SetSelStart)
            .Property("SelEnd", &TTrackBar::SetSelEnd)
            .Property("TickMarks", &TTrackBar::SetTickMarks)
            .Property("TickStyle", &TTrackBar::SetTickStyle)
            .Event("OnChange", &TTrackBar::OnChange);
        return TClassInfo(builder);
    }();
    return info;
}
VCL_REGISTER_CLASS(TTrackBar);

TTrackBar::TTrackBar(TComponent* AOwner) : TWinControl(AOwner) { SetBounds(0, 0, 150, 45); }

void TTrackBar::SetOrientation(TTrackBarOrientation value)
{
    if (value == FOrientation)
        return;
    FOrientation = value;
    Changed(TControlChange::Appearance);
}

// Keeps FMin <= FMax, which std::clamp in SetPosition requires. Moving both limits upwards
// therefore means setting Max first, and moving both downwards means setting Min first.
void TTrackBar::SetMin(int value)
{
    if (value > FMax)
        throw EInvalidOperation("The track bar " + GetName() + " cannot have Min " + std::to_string(value) +
                                " above its Max " + std::to_string(FMax));
    if (value == FMin)
        return;
    FMin = value;
    Changed(TControlChange::Appearance);
    // Assigning the position to itself pulls it inside the new range. With Position 5, raising Min
    // to 20 moves it to 20 and fires OnChange; a position still in range passes silently.
    SetPosition(FPosition);
}

void TTrackBar::SetMax(int value)
{
    if (value < FMin)
        throw EInvalidOperation("The track bar " + GetName() + " cannot have Max " + std::to_string(value) +
                                " below its Min " + std::to_string(FMin));
    if (value == FMax)
        return;
    FMax = value;
    Changed(TControlChange::Appearance);
    SetPosition(FPosition);
}

// Values outside the range are clamped rather than refused, and the comparison comes after the
// clamp: at Max 10 and Position 10, a call with 15 changes nothing and fires no event. OnChange
// runs last, so a handler reads the new position.
void TTrackBar::SetPosition(int value)
{
    value = std::clamp(value, FMin, FMax);
    if (value == FPosition)
        return;
    FPosition = value;
    Changed(TControlChange::Value);
    OnChange(this);
}

// Shared body of the plain int setters; field refers to the member to be changed. No range is
// enforced here, so a negative step or a selection outside Min and Max is stored as given.
void TTrackBar::SetAppearance(int& field, int value)
{
    if (value == field)
        return;
    field = value;
    Changed(TControlChange::Appearance);
}

void TTrackBar::SetFrequency(int value) { SetAppearance(FFrequency, value); }
void TTrackBar::SetLineSize(int value) { SetAppearance(FLineSize, value); }
void TTrackBar::SetPageSize(int value) { SetAppearance(FPageSize, value); }
void TTrackBar::SetSelStart(int value) { SetAppearance(FSelStart, value); }
void TTrackBar::SetSelEnd(int value) { SetAppearance(FSelEnd, value); }

void TTrackBar::SetTickMarks(TTickMark value)
{
    if (value == FTickMarks)
        return;
    FTickMarks = value;
    Changed(TControlChange::Appearance);
}

void TTrackBar::SetTickStyle(TTickStyle value)
{
    if (value == FTickStyle)
        return;
    FTickStyle = value;
    Changed(TControlChange::Appearance);
}

void TTrackBar::KeyAction(Word key, TShiftState)
{
    // The steps are added in 64 bits because position plus a large PageSize could overflow an int.
    // ClampToInt then narrows the sum, and SetPosition brings it into the range from Min to Max.
    const long long position = FPosition;
    switch (key) {
    case VK_LEFT:
    case VK_UP:
        SetPosition(ClampToInt(position - FLineSize));
        break;
    case VK_RIGHT:
    case VK_DOWN:
        SetPosition(ClampToInt(position + FLineSize));
        break;
    case VK_PRIOR:
        SetPosition(ClampToInt(position - FPageSize));
        break;
    case VK_NEXT:
        SetPosition(ClampToInt(position + FPageSize));
        break;
    case VK_HOME:
        SetPosition(FMin);
        break;
    case VK_END:
        SetPosition(FMax);
        break;
    default:
        break;
    }
}

// Entry for a move made by the user: a disabled bar, a disabled ancestor or a held-back form
// blocks it, while SetPosition called from code still works.
void TTrackBar::UserMoveTo(int position)
{
    if (AcceptsUserInput())
        SetPosition(position);
}

// Converts a distance in pixels along the bar into a position, rounding to the nearest one. For a
// width of 150 the track is 150 - 16 = 134 pixels; with Min 0 and Max 10, offset 75 lies 67 along
// the track, giving (67 * 10 + 67) / 134 = 5.
int TTrackBar::PositionAtOffset(int offset) const
{
    const int length = FOrientation == trHorizontal ? GetWidth() : GetHeight();
    const long long track = length - 2 * kTrackMargin;
    // A bar no longer than its two margins has no track; returning here also avoids dividing by
    // zero below.
    if (track <= 0)
        return FMin;
    // Offsets in the margins count as the nearer end of the track, so they yield Min or Max.
    const long long along = std::clamp<long long>(offset - kTrackMargin, 0, track);
    // Max - Min can exceed an int when the limits have opposite signs, hence the cast before
    // subtracting.
    const long long span = static_cast<long long>(FMax) - FMin;
    return ClampToInt(FMin + (along * span + track / 2) / track);
}

// ---------------------------------------------------------------------------------------------
// TToolBar

const TClassInfo& TToolBar::StaticClass()
{
    static const TClassInfo info = [] {
        TClassBuilder<TToolBar, TWinControl> builder("TToolBar");
        PublishWinControl(PublishControl(builder))
            .Property("ButtonWidth", &TToolBar::SetButtonWidth, CoordinateRange)
            .Property("ButtonHeight", &TToolBar::SetButtonHeight, CoordinateRange)
            .Property("Wrapable", &TToolBar::SetWrapable)
            .Property("Images", &TToolBar::SetImages);
        return TClassInfo(builder);
    }();
    return info;
}
VCL_REGISTER_CLASS(TToolBar);

TToolBar::TToolBar(TComponent* AOwner) : TWinControl(AOwner)
{
    SetBounds(0, 0, 150, 29);
    SetAlign(alTop);
}

// Detaches from the image list while this is still a complete TToolBar, because the list holds a
// handler bound to this object.
TToolBar::~TToolBar() { SetImages(nullptr); }

// Together with GetClientOffset this keeps the top edge out of the children's area: a bar 29 high
// has a client height of 27, starting 2 below its top.
int TToolBar::GetClientHeight() const { return std::max(0, GetHeight() - kToolBarEdge); }

TPoint TToolBar::GetClientOffset() const { return {0, kToolBarEdge}; }

// The new width reaches the buttons through Realign, since AlignControls overwrites the width of
// ordinary buttons at each layout.
void TToolBar::SetButtonWidth(int value)
{
    if (value < 0)
        throw EInvalidOperation("ButtonWidth cannot be negative (" + std::to_string(value) + ")");
    if (value == FButtonWidth)
        return;
    FButtonWidth = value;
    Realign();
}

void TToolBar::SetButtonHeight(int value)
{
    if (value < 0)
        throw EInvalidOperation("ButtonHeight cannot be negative (" + std::to_string(value) + ")");
    if (value == FButtonHeight)
        return;
    FButtonHeight = value;
    Realign();
}

void TToolBar::SetWrapable(bool value)
{
    if (value == FWrapable)
        return;
    FWrapable = value;
    Realign();
}

void TToolBar::SetImages(TImageList* value)
{
    if (value == FImages)
        return;
    // The same link value serves to unregister from the old list and to register with the new one,
    // so both calls must name the same object and method.
    const TNotifyEvent link(this, &TToolBar::ImagesChanged);
    if (FImages != nullptr) {
        FImages->UnRegisterChanges(link);
        RemoveFreeNotification(FImages);
    }
    FImages = value;
    if (FImages != nullptr) {
        FImages->RegisterChanges(link);
        FreeNotification(FImages);
    }
    ImagesChanged(FImages);
}

// Serves both as the list's change handler and as the last step of SetImages; the argument is not
// used. Buttons are notified one by one because each has its own peer to inform. During
// destruction there is nothing left to redraw.
void TToolBar::ImagesChanged(TObject*)
{
    if (IsDestroying())
        return;
    Changed(TControlChange::Appearance);
    for (int i = 0; i < GetControlCount(); ++i)
        if (auto* button = dynamic_cast<TToolButton*>(GetControl(i)))
            button->Changed(TControlChange::Appearance);
}

void TToolBar::Notification(TComponent* component, TOperation operation)
{
    TWinControl::Notification(component, operation);
    if (operation == TOperation::opRemove && component == FImages) {
        // The list itself is going away, so the pointer is simply cleared; going through SetImages
        // would call back into the dying list.
        FImages = nullptr;
        ImagesChanged(nullptr);
    }
}

// Makes up for the layouts that AlignControls skipped while csLoading was set.
void TToolBar::Loaded()
{
    TWinControl::Loaded();
    Realign();
}

// Places visible children from left to right in child order, whatever their Align says. With
// Wrapable on, ButtonWidth 23 and a rect from 0 to 150, six buttons end at 138; the seventh would
// end at 161, so it starts a new row at 0.
void TToolBar::AlignControls(TRect& rect)
{
    if (GetComponentState().Contains(TComponentStateFlag::csLoading))
        return;
    int x = rect.Left;
    int y = rect.Top + kToolBarRowTop;
    int rowHeight = FButtonHeight;
    for (int i = 0; i < GetControlCount(); ++i) {
        TControl* control = GetControl(i);
        if (!control->GetVisible())
            continue;
        int width = control->GetWidth();
        int height = control->GetHeight();
        if (const auto* button = dynamic_cast<const TToolButton*>(control)) {
            const bool spacer = button->GetStyle() == tbsSeparator || button->GetStyle() == tbsDivider;
            // Separators and dividers keep their own width, which is what sets the size of the
            // gap; other buttons take the common width. Controls that are not tool buttons keep
            // both their dimensions.
            width = spacer ? width : FButtonWidth;
            height = FButtonHeight;
        }
        // The test x > rect.Left lets a control wider than the bar stay at the start of a row;
        // without it, such a control would be pushed down past an empty row.
        if (FWrapable && x > rect.Left && x + width > rect.Right) {
            x = rect.Left;
            y += rowHeight;
            rowHeight = FButtonHeight;
        }
        // This reports a Bounds change back to the bar, but Realign is already running and ignores
        // the nested request.
        control->SetBounds(x, y, width, height);
        x += width;
        // The tallest control decides where the next row begins: with ButtonHeight 22, a 30 high
        // control moves it down by 30.
        rowHeight = std::max(rowHeight, height);
    }
}

// A button's Style arrives here as Appearance and may change how its width is chosen, so it needs
// a layout. The base class handles Bounds and Visible.
void TToolBar::ControlChanged(TControl* child, TControlChange what)
{
    if (what == TControlChange::Appearance)
        Realign();
    TWinControl::ControlChanged(child, what);
}

// ---------------------------------------------------------------------------------------------
// TToolButton

const TClassInfo& TToolButton::StaticClass()
{
    static const TClassInfo info = [] {
        TClassBuilder<TToolButton, TGraphicControl> builder("TToolButton");
        PublishControl(builder)
            .Property("Style", &TToolButton::SetStyle)
            .Property("Grouped", &TToolButton::SetGrouped)
            .Property("AllowAllUp", &TToolButton::SetAllowAllUp)
            .Property("Down", &TToolButton::SetDown)
            .Property("ImageIndex", &TToolButton::SetImageIndex);
        return TClassInfo(builder);
    }();
    return info;
}
VCL_REGISTER_CLASS(TToolButton);

TToolButton::TToolButton(TComponent* AOwner) : TGraphicControl(AOwner) { SetBounds(0, 0, 23, 22); }

TToolBar* TToolButton::GetToolBar() const { return dynamic_cast<TToolBar*>(GetParent()); }

// Counts all of the parent's child controls, not just tool buttons, so the result fits GetControl.
// Without a parent it is -1.
int TToolButton::GetIndex() const
{
    const TWinControl* parent = GetParent();
    if (parent == nullptr)
        return -1;
    for (int i = 0; i < parent->GetControlCount(); ++i)
        if (parent->GetControl(i) == this)
            return i;
    return -1;
}

void TToolButton::SetStyle(TToolButtonStyle value)
{
    if (value == FStyle)
        return;
    FStyle = value;
    Changed(TControlChange::Appearance);
}

void TToolButton::SetGrouped(bool value)
{
    if (value == FGrouped)
        return;
    FGrouped = value;
    Changed(TControlChange::Appearance);
}

void TToolButton::SetImageIndex(int value)
{
    if (value == FImageIndex)
        return;
    FImageIndex = value;
    Changed(TControlChange::Appearance);
}

// Pressing a grouped check button releases its neighbours; they come back here with false and so
// go no further. AllowAllUp is not consulted: code may release the last pressed button of a group.
void TToolButton::SetDown(bool value)
{
    if (value == FDown)
        return;
    FDown = value;
    Changed(TControlChange::Value);
    if (FDown && IsGroupedCheck())
        ReleaseOthersOfGroup();
}

// A group is an unbroken run of grouped check buttons around this one; any other control ends it.
// In the order A, B, separator, C, D, pressing D releases C and leaves A and B alone.
void TToolButton::ReleaseOthersOfGroup()
{
    const TWinControl* parent = GetParent();
    if (parent == nullptr)
        return;
    const int index = GetIndex();
    auto groupMember = [parent](int i) -> TToolButton* {
        auto* button = dynamic_cast<TToolButton*>(parent->GetControl(i));
        return button != nullptr && button->IsGroupedCheck() ? button : nullptr;
    };
    for (int i = index - 1; i >= 0; --i) {
        TToolButton* button = groupMember(i);
        if (button == nullptr)
            break;
        button->SetDown(false);
    }
    for (int i = index + 1; i < parent->GetControlCount(); ++i) {
        TToolButton* button = groupMember(i);
        if (button == nullptr)
            break;
        button->SetDown(false);
    }
}

void TToolButton::UserClick()
{
    if (!AcceptsUserInput() || FStyle == tbsSeparator || FStyle == tbsDivider)
        return;
    // An ungrouped check button toggles. A grouped one that is up goes down, and one that is down
    // stays down unless AllowAllUp permits its release.
    if (FStyle == tbsCheck) {
        if (!FGrouped || !FDown)
            SetDown(!FDown);
        else if (FAllowAllUp)
            SetDown(false);
    }
    // Runs even when the pressed state did not change, and after any change, so OnClick sees the
    // final Down.
    Click();
}

// ---------------------------------------------------------------------------------------------
// TLevelMeter

const TClassInfo& TLevelMeter::StaticClass()
{
    static const TClassInfo info = [] {
        TClassBuilder<TLevelMeter, TGraphicControl> builder("TLevelMeter");
        PublishControl(builder)
            .Property("Max", &TLevelMeter::SetMax)
            .Property("ClipLevel", &TLevelMeter::SetClipLevel)
            .Property("ClipHold", &TLevelMeter::SetClipHold);
        return TClassInfo(builder);
    }();
    return info;
}
VCL_REGISTER_CLASS(TLevelMeter);

TLevelMeter::TLevelMeter(TComponent* AOwner) : TGraphicControl(AOwner) { SetBounds(0, 0, 100, 16); }

// Keeps 1 <= ClipLevel <= Max and the stored levels within Max. Lowering Max from 100 to 50 cuts a
// ClipLevel of 95 to 50; raising Max again does not restore it.
void TLevelMeter::SetMax(int value)
{
    if (value < 1)
        throw EInvalidOperation("a level meter's Max must be at least 1, not " + std::to_string(value));
    if (value == FMax)
        return;
    FMax = value;
    FClipLevel = std::min(FClipLevel, FMax);
    for (TChannelState& state : FChannels)
        state.Level = std::min(state.Level, FMax);
    Changed(TControlChange::Appearance);
}

// To go above the current Max, Max must be raised first. Nothing is redrawn, because the new
// threshold first counts when the next levels arrive.
void TLevelMeter::SetClipLevel(int value)
{
    if (value < 1 || value > FMax)
        throw EInvalidOperation("a level meter's ClipLevel must lie between 1 and " + std::to_string(FMax) + ", not " +
                                std::to_string(value));
    FClipLevel = value;
}

void TLevelMeter::SetClipHold(int value)
{
    if (value < 0)
        throw EInvalidOperation("a level meter's ClipHold must not be negative, not " + std::to_string(value));
    FClipHold = value;
}

// Updates one channel and returns whether anything visible changed. With ClipLevel 95 and ClipHold
// 1000, a level of 98 at 0 ms lights the clip lamp; at level 40 it is still lit at 600 ms and goes
// out at 1000 ms, as the comparison is strict.
bool TLevelMeter::Take(TChannelState& state, int level, TClock::time_point now) const
{
    level = std::clamp(level, 0, FMax);
    if (level >= FClipLevel)
        state.LastClip = now;
    // Requiring ClipLit means the hold can only prolong a lit lamp; one that has gone out needs a
    // new clip to light again.
    const bool lit = level >= FClipLevel || (state.ClipLit && now - state.LastClip < std::chrono::milliseconds(FClipHold));
    const bool changed = level != state.Level || lit != state.ClipLit;
    state.Level = level;
    state.ClipLit = lit;
    return changed;
}

void TLevelMeter::SetLevels(int left, int right, TClock::time_point now)
{
    // Both channels are taken before the test; calling Take inside the || would skip the right
    // channel whenever the left one had changed. Callers must keep sending levels, even zeros, for
    // a held lamp to go out.
    const bool leftChanged = Take(FChannels[chLeft], left, now);
    const bool rightChanged = Take(FChannels[chRight], right, now);
    if (leftChanged || rightChanged)
        Changed(TControlChange::Value);
}

void TLevelMeter::Reset()
{
    // Compared before the wipe, so resetting an idle meter causes no repaint.
    const bool changed = FChannels[chLeft].Level != 0 || FChannels[chRight].Level != 0 || FChannels[chLeft].ClipLit ||
                         FChannels[chRight].ClipLit;
    for (TChannelState& state : FChannels)
        state = TChannelState{};
    if (changed)
        Changed(TControlChange::Value);
}
