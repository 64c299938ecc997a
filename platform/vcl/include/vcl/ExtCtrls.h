// Panels, radio groups and timers.
#pragma once

#include <chrono>
#include <memory>

#include <vcl/StdCtrls.h>

class TTimerPeer;

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
template <>
struct TEnumIdents<TBevelCut> {
    static std::span<const TEnumIdent> Table();
};

// A panel with an outer and an inner bevel (bvRaised and bvNone by default). Its client area for
// alignment is inset by BorderWidth plus BevelWidth for each bevel that is not bvNone.
class TPanel : public TCustomControl {
public:
    VCL_DESCRIBED_CLASS
    explicit TPanel(TComponent* AOwner);

    TBevelCut GetBevelInner() const { return FBevelInner; }
    void SetBevelInner(TBevelCut value);
    TBevelCut GetBevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TBevelCut value);
    int GetBevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int value);  // at least 1
    int GetBorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int value);  // at least 0
    TRect GetAlignRect() const override;

private:
    void SetInset(int& field, int value, int minimum, const char* what);
    TBevelCut FBevelInner = bvNone;
    TBevelCut FBevelOuter = bvRaised;
    int FBevelWidth = 1;
    int FBorderWidth = 0;
};

// A group box of radio buttons, one per item, laid out in Columns. ItemIndex is the chosen item,
// -1 for none. Setting it in code (clamped to -1..item count - 1) runs no OnClick; the user's
// pick of another item (UserPick) sets it and then runs OnClick (picking the chosen item again
// changes nothing, as with a radio button). While a record loads, ItemIndex is kept as given and
// clamped when loading ends (records give it before the items); fewer items clamp it too.
class TRadioGroup : public TCustomGroupBox {
public:
    VCL_DESCRIBED_CLASS
    explicit TRadioGroup(TComponent* AOwner);
    ~TRadioGroup() override;

    TStrings* GetItems() const { return FItems.get(); }
    int GetItemIndex() const { return FItemIndex; }
    void SetItemIndex(int value);
    int GetColumns() const { return FColumns; }
    void SetColumns(int value);  // 1 to 16

    // User input: the radio button of item index was clicked. EInvalidOperation when there is
    // no such item; ignored when the group does not accept user input.
    void UserPick(int index);

protected:
    void Loaded() override;

private:
    void ItemsChanged(TObject* sender);
    int Clamped(int value) const;
    std::unique_ptr<TStrings> FItems;
    int FItemIndex = -1;
    int FColumns = 1;
};

// A timer: every Interval milliseconds (1000 by default) it runs OnTimer, while it is Enabled
// (the default), Interval is not 0 and OnTimer is assigned. Each change of these starts the
// interval anew. The installed widget set drives it with a timer of its toolkit; without one (or
// when the widget set makes no timer peer) the class library's message loops run it: HandleMessage,
// ProcessMessages, ProcessMessagesUntil and with them Run and every modal loop. A timer whose
// handler is still running does not run it again meanwhile (a modal box in the handler holds it).
class TTimer : public TComponent {
public:
    VCL_DESCRIBED_CLASS
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;

    Cardinal GetInterval() const { return FInterval; }
    void SetInterval(Cardinal value);
    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool value);
    const TNotifyEvent& GetOnTimer() const { return FOnTimer; }
    void SetOnTimer(const TNotifyEvent& value);
    // Enabled, Interval not 0 and OnTimer assigned: the timer runs.
    bool IsRunning() const;

    // The widget set's entry: an interval has passed. Runs OnTimer when the timer runs and its
    // handler is not running already.
    void Elapsed();

private:
    friend class TTimerQueue;
    void Rearm();

    Cardinal FInterval = 1000;
    bool FEnabled = true;
    TNotifyEvent FOnTimer;
    bool FInHandler = false;
    std::unique_ptr<TTimerPeer> FPeer;
    // Driven by the class library's loops: when OnTimer is due next.
    bool FQueued = false;
    std::chrono::steady_clock::time_point FDue{};
    std::shared_ptr<bool> FAlive;
};
