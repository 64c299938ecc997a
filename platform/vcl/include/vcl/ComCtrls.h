// Common controls: track bars, tool bars and tool buttons.
#pragma once

#include <chrono>

#include <vcl/Controls.h>
#include <vcl/ImgList.h>

// ---------------------------------------------------------------------------------------------
// Track bar

enum TTrackBarOrientation { trHorizontal, trVertical };
enum TTickMark { tmBottomRight, tmTopLeft, tmBoth };
enum TTickStyle { tsNone, tsAuto, tsManual };
template <>
struct TEnumIdents<TTrackBarOrientation> {
    static std::span<const TEnumIdent> Table();
};
template <>
struct TEnumIdents<TTickMark> {
    static std::span<const TEnumIdent> Table();
};
template <>
struct TEnumIdents<TTickStyle> {
    static std::span<const TEnumIdent> Table();
};

// A slider over Min..Max (0..10 by default). A horizontal one has its minimum at the left, a
// vertical one at the top.
//
// Setting Position clamps it to Min..Max. Whenever Position takes a new value (set in code, by a
// key, by dragging, or clamped by a new Min or Max) OnChange runs before the change returns;
// the same value again runs nothing. Keys (UserKeyDown) go to OnKeyDown first; the track bar then
// acts on the key as the handler left it: VK_LEFT and VK_UP lower Position by LineSize, VK_RIGHT
// and VK_DOWN raise it by LineSize, VK_PRIOR lowers it by PageSize, VK_NEXT raises it by
// PageSize, VK_HOME sets Min, VK_END sets Max; 0 and other keys do nothing.
class TTrackBar : public TWinControl {
public:
    VCL_DESCRIBED_CLASS
    explicit TTrackBar(TComponent* AOwner);

    TTrackBarOrientation GetOrientation() const { return FOrientation; }
    void SetOrientation(TTrackBarOrientation value);  // the bounds stay as they are
    int GetMin() const { return FMin; }
    void SetMin(int value);  // EInvalidOperation above Max
    int GetMax() const { return FMax; }
    void SetMax(int value);  // EInvalidOperation below Min
    int GetPosition() const { return FPosition; }
    void SetPosition(int value);
    int GetFrequency() const { return FFrequency; }  // tick spacing
    void SetFrequency(int value);
    int GetLineSize() const { return FLineSize; }
    void SetLineSize(int value);
    int GetPageSize() const { return FPageSize; }
    void SetPageSize(int value);
    int GetSelStart() const { return FSelStart; }
    void SetSelStart(int value);
    int GetSelEnd() const { return FSelEnd; }
    void SetSelEnd(int value);
    TTickMark GetTickMarks() const { return FTickMarks; }
    void SetTickMarks(TTickMark value);
    TTickStyle GetTickStyle() const { return FTickStyle; }
    void SetTickStyle(TTickStyle value);

    // User input: the thumb dragged (or the track clicked) to a position; clamped as Position.
    // Ignored when the track bar does not accept user input.
    void UserMoveTo(int position);
    // The position at a point `offset` pixels along the track from its start (the left end of a
    // horizontal bar, the top of a vertical one), for a widget set that reports the pointer: the
    // track runs between two margins of 8 pixels, and a point is rounded to the nearest position.
    int PositionAtOffset(int offset) const;

    TNotifyEvent OnChange;

protected:
    void KeyAction(Word key, TShiftState shift) override;

private:
    void SetAppearance(int& field, int value);
    TTrackBarOrientation FOrientation = trHorizontal;
    int FMin = 0;
    int FMax = 10;
    int FPosition = 0;
    int FFrequency = 1;
    int FLineSize = 1;
    int FPageSize = 2;
    int FSelStart = 0;
    int FSelEnd = 0;
    TTickMark FTickMarks = tmBottomRight;
    TTickStyle FTickStyle = tsAuto;
};

// ---------------------------------------------------------------------------------------------
// Tool bar and tool buttons

class TToolButton;

// A bar of buttons (Align alTop by default). It places every control it holds in their order in
// one row from the left, wrapping to a new row where a control would cross the right edge
// (Wrapable, the default): a button or check button is ButtonWidth x ButtonHeight (23 x 22 by
// default), a separator or divider keeps its Width and is ButtonHeight tall, any other control
// keeps its size. The row starts 2 pixels below the top of the client area, which itself starts
// below the bar's 2-pixel top edge. While a record loads the bar, it places nothing until the
// loading ends (a record gives a separator's Width before its Style).
class TToolBar : public TWinControl {
public:
    VCL_DESCRIBED_CLASS
    explicit TToolBar(TComponent* AOwner);
    ~TToolBar() override;

    // Every control on the bar, in order (speed buttons included). GetButton: EInvalidOperation
    // when the index is out of range.
    int GetButtonCount() const { return GetControlCount(); }
    TControl* GetButton(int index) const { return GetControl(index); }

    int GetButtonWidth() const { return FButtonWidth; }
    void SetButtonWidth(int value);  // at least 0
    int GetButtonHeight() const { return FButtonHeight; }
    void SetButtonHeight(int value);
    bool GetWrapable() const { return FWrapable; }
    void SetWrapable(bool value);
    // The images the buttons show by ImageIndex; null for none. Cleared when the list goes.
    TImageList* GetImages() const { return FImages; }
    void SetImages(TImageList* value);

    int GetClientHeight() const override;
    TPoint GetClientOffset() const override;

protected:
    void AlignControls(TRect& rect) override;
    void ControlChanged(TControl* child, TControlChange what) override;
    void Notification(TComponent* component, TOperation operation) override;
    void Loaded() override;

private:
    void ImagesChanged(TObject* sender);
    int FButtonWidth = 23;
    int FButtonHeight = 22;
    bool FWrapable = true;
    TImageList* FImages = nullptr;
};

enum TToolButtonStyle { tbsButton, tbsCheck, tbsSeparator, tbsDivider };
template <>
struct TEnumIdents<TToolButtonStyle> {
    static std::span<const TEnumIdent> Table();
};

// A button of a tool bar, showing the image ImageIndex of the bar's Images (-1: none; the
// caption is not shown).
//
// Click() is the programmatic click: it runs OnClick only. UserClick() is the user's click: a
// disabled button (or one that does not accept user input) and a separator or divider ignore it;
// a check button first changes Down, then Click() runs. Adjacent grouped check buttons on the
// same parent form a group (a control of any other kind or style, or a check button that is not
// grouped, ends it): pressing one releases the others, and a down button of a group clicked
// again goes up only with AllowAllUp. A check button that is not grouped toggles on every click.
// Setting Down true in code on a grouped check button also releases the others of its group.
class TToolButton : public TGraphicControl {
public:
    VCL_DESCRIBED_CLASS
    explicit TToolButton(TComponent* AOwner);

    TToolButtonStyle GetStyle() const { return FStyle; }
    void SetStyle(TToolButtonStyle value);
    bool GetGrouped() const { return FGrouped; }
    void SetGrouped(bool value);
    bool GetAllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool value) { FAllowAllUp = value; }
    bool GetDown() const { return FDown; }
    void SetDown(bool value);
    int GetImageIndex() const { return FImageIndex; }
    void SetImageIndex(int value);
    // The bar the button sits on; null when its parent is no tool bar.
    TToolBar* GetToolBar() const;

    // The index of the button among its parent's controls; -1 without a parent.
    int GetIndex() const;

    void UserClick();

private:
    friend class TToolBar;  // tells its buttons of new images
    bool IsGroupedCheck() const { return FStyle == tbsCheck && FGrouped; }
    void ReleaseOthersOfGroup();
    TToolButtonStyle FStyle = tbsButton;
    bool FGrouped = false;
    bool FAllowAllUp = false;
    bool FDown = false;
    int FImageIndex = -1;
};

// ---------------------------------------------------------------------------------------------
// Level meter

// A two-channel peak meter: a bar per channel (left above right) filled to Level of 0..Max
// (32767 by default), each with a clip mark at its end. A level of ClipLevel or more lights the
// channel's mark, which stays lit for ClipHold milliseconds after the last such level (1000 by
// default); levels outside 0..Max are clamped.
class TLevelMeter : public TGraphicControl {
public:
    VCL_DESCRIBED_CLASS
    using TClock = std::chrono::steady_clock;
    enum TChannel { chLeft, chRight };

    explicit TLevelMeter(TComponent* AOwner);

    int GetMax() const { return FMax; }
    void SetMax(int value);  // at least 1; the levels and ClipLevel are clamped to it
    int GetClipLevel() const { return FClipLevel; }
    void SetClipLevel(int value);  // 1..Max
    int GetClipHold() const { return FClipHold; }
    void SetClipHold(int value);  // at least 0

    int GetLevel(TChannel channel) const { return FChannels[channel].Level; }
    bool GetClipLit(TChannel channel) const { return FChannels[channel].ClipLit; }
    // New levels measured at the time; the clip marks follow.
    void SetLevels(int left, int right, TClock::time_point now);
    void SetLevels(int left, int right) { SetLevels(left, right, TClock::now()); }
    // Both bars empty and both marks out.
    void Reset();

private:
    struct TChannelState {
        int Level = 0;
        bool ClipLit = false;
        TClock::time_point LastClip{};
    };
    bool Take(TChannelState& state, int level, TClock::time_point now) const;
    int FMax = 32767;
    int FClipLevel = 32767;
    int FClipHold = 1000;
    TChannelState FChannels[2];
};
