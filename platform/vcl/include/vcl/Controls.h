// Controls: the visual base classes, alignment, windowed controls with handles and window
// procedures, key codes and the modal result values.
#pragma once

#include <memory>
#include <vector>

#include <vcl/Classes.h>
#include <vcl/Graphics.h>
#include <vcl/Messages.h>

class TWinControl;
class TForm;
class TControlPeer;
class TWidgetSet;

// ---------------------------------------------------------------------------------------------
// Virtual-key codes

constexpr Word VK_BACK = 8;
constexpr Word VK_TAB = 9;
constexpr Word VK_RETURN = 13;
constexpr Word VK_SHIFT = 16;
constexpr Word VK_CONTROL = 17;
constexpr Word VK_MENU = 18;
constexpr Word VK_ESCAPE = 27;
constexpr Word VK_SPACE = 32;
constexpr Word VK_PRIOR = 33;  // Page Up
constexpr Word VK_NEXT = 34;   // Page Down
constexpr Word VK_END = 35;
constexpr Word VK_HOME = 36;
constexpr Word VK_LEFT = 37;
constexpr Word VK_UP = 38;
constexpr Word VK_RIGHT = 39;
constexpr Word VK_DOWN = 40;
constexpr Word VK_INSERT = 45;
constexpr Word VK_DELETE = 46;
constexpr Word VK_F1 = 112;

using TKeyEvent = TClosure<void(TObject* Sender, Word& Key, TShiftState Shift)>;

// ---------------------------------------------------------------------------------------------
// Modal results

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrAll = 8;
constexpr TModalResult mrNoToAll = 9;
constexpr TModalResult mrYesToAll = 10;

// ---------------------------------------------------------------------------------------------
// Alignment

// A control's place in its parent's client area. The parent hands out its area in this order:
// every alTop control (in the order of the parent's controls) takes a strip at the top, every
// alBottom control one at the bottom, then alLeft and alRight strips of what is left, and
// alClient controls take the rest. Invisible controls take nothing.
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
template <>
struct TEnumIdents<TAlign> {
    static std::span<const TEnumIdent> Table();
};

// What of a control's state changed; told to its peer (see WidgetSet.h).
enum class TControlChange {
    Bounds,      // Left, Top, Width, Height
    Visible,     // Visible (and, for a form, its modal state, read as it is shown)
    Enabled,     // Enabled (of the control; a peer also follows its parents')
    Caption,     // Caption
    Hint,        // Hint, ShowHint
    Color,       // Color
    Font,        // Font
    Value,       // what the user changes: Down, Position, ItemIndex, scroll position
    Appearance,  // everything else the control is drawn from: style, images, glyph, items, range,
                 // ticks, bevels, orientation, tab order
};

// ---------------------------------------------------------------------------------------------
// TControl

// A visual component: a place in a windowed parent, a caption, colour, font and hint. Every
// change of state is told to the control's peer at once, when it has one.
class TControl : public TComponent {
public:
    VCL_DESCRIBED_CLASS
    explicit TControl(TComponent* AOwner);
    // Leaves the parent (which realigns) and destroys the peer.
    ~TControl() override;

    // The windowed control that holds this one; null for none. EInvalidOperation when the new
    // parent is the control itself or one of its children. A control keeps its bounds relative
    // to whichever parent holds it.
    TWinControl* GetParent() const { return FParent; }
    virtual void SetParent(TWinControl* parent);
    // Loading: the enclosing object of the record becomes the parent; it must be a TWinControl
    // (EReadError otherwise).
    void SetParentComponent(TComponent* parent) override;

    // Bounds, in the parent's client coordinates. Widths and heights below 0 become 0. An
    // aligned control's aligned sides follow its parent whatever is set.
    int GetLeft() const { return FLeft; }
    int GetTop() const { return FTop; }
    int GetWidth() const { return FWidth; }
    int GetHeight() const { return FHeight; }
    void SetLeft(int value);
    void SetTop(int value);
    void SetWidth(int value);
    void SetHeight(int value);
    virtual void SetBounds(int left, int top, int width, int height);
    TRect GetBoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
    // The size of the area inside the control's own frame (a form's border and caption, a scroll
    // box's border, a tool bar's edge); plain controls have none.
    virtual int GetClientWidth() const { return FWidth; }
    virtual int GetClientHeight() const { return FHeight; }
    void SetClientWidth(int value);
    void SetClientHeight(int value);
    TRect GetClientRect() const { return {0, 0, GetClientWidth(), GetClientHeight()}; }

    TAlign GetAlign() const { return FAlign; }
    void SetAlign(TAlign value);

    bool GetEnabled() const { return FEnabled; }
    void SetEnabled(bool value);
    bool GetVisible() const { return FVisible; }
    virtual void SetVisible(bool value);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible here and in every parent.
    bool IsShowing() const;

    const AnsiString& GetCaption() const { return FCaption; }
    void SetCaption(const AnsiString& value);

    const AnsiString& GetHint() const { return FHint; }
    void SetHint(const AnsiString& value);
    // With ParentShowHint (the default) ShowHint follows the parent's; setting ShowHint clears
    // ParentShowHint.
    bool GetShowHint() const { return FShowHint; }
    void SetShowHint(bool value);
    bool GetParentShowHint() const { return FParentShowHint; }
    void SetParentShowHint(bool value);

    // With ParentColor the colour follows the parent's; setting Color clears ParentColor.
    TColor GetColor() const { return FColor; }
    void SetColor(TColor value);
    bool GetParentColor() const { return FParentColor; }
    void SetParentColor(bool value);

    // With ParentFont (the default) the font follows the parent's; changing the font clears
    // ParentFont.
    TFont* GetFont() const { return FFont.get(); }
    bool GetParentFont() const { return FParentFont; }
    void SetParentFont(bool value);

    // The programmatic click: runs OnClick (subclasses add what a click means for them first).
    virtual void Click();
    // Repaints the control at once through its peer; nothing without one.
    void Update();
    // Runs the window procedure directly with the message; returns its result.
    LRESULT Perform(UINT msg, WPARAM wParam, LPARAM lParam);

    // True when user input reaches the control: it and all its parents are enabled, and its form
    // is not held back by another form's modal display. Every user-input entry checks it.
    bool AcceptsUserInput() const;

    // The peer of the widget set; null while the control has none.
    TControlPeer* GetPeer() const { return FPeer.get(); }

    TNotifyEvent OnClick;

protected:
    friend class TWinControl;
    // The window procedure. The default handles the messages the control knows and otherwise
    // does nothing.
    virtual void WndProc(TMessage& Message);
    // Tells the peer of a change, then the parent (which realigns after bounds and visibility).
    void Changed(TControlChange what);
    // Follow-ups of changes, for subclasses.
    virtual void BoundsChanged() {}
    virtual void CaptionChanged() {}
    virtual void FontChanged() {}

    // Creates peers for the control and its children, parents first, when a widget set is
    // installed; destroys them (children first).
    virtual void CreatePeers();
    virtual void DestroyPeers();

    // csDestroying: set first by the destructors, so that nothing realigns a dying parent.
    bool IsDestroying() const;

private:
    friend void SetWidgetSet(TWidgetSet* widgetSet);
    void RequestAlign();
    void FollowParent();
    void ParentFontChanged();
    void ParentColorChanged();
    void ParentShowHintChanged();
    void OwnFontChanged(TObject* sender);

    TWinControl* FParent = nullptr;
    int FLeft = 0;
    int FTop = 0;
    int FWidth = 0;
    int FHeight = 0;
    TAlign FAlign = alNone;
    bool FEnabled = true;
    bool FVisible = true;
    AnsiString FCaption;
    AnsiString FHint;
    bool FShowHint = false;
    bool FParentShowHint = true;
    TColor FColor = clWindow;
    bool FParentColor = true;
    std::unique_ptr<TFont> FFont;
    bool FParentFont = true;
    bool FFollowingParentFont = false;
    std::unique_ptr<TControlPeer> FPeer;
};

// The form that holds the control at the top of its parents; null when the top is no form.
TForm* GetParentForm(const TControl* control);

// ---------------------------------------------------------------------------------------------
// TWinControl

// A control that holds other controls and has a window handle.
class TWinControl : public TControl {
public:
    VCL_DESCRIBED_CLASS
    explicit TWinControl(TComponent* AOwner);
    // Releases the handle, then destroys the child controls (the last first), as the class
    // library does, whoever owns them.
    ~TWinControl() override;

    int GetControlCount() const { return static_cast<int>(FControls.size()); }
    // EInvalidOperation when the index is out of range.
    TControl* GetControl(int index) const;
    bool ContainsControl(const TControl* control) const;  // a child or a child's child

    // The window handle, created on first use; its messages (posted or sent) go to WndProc.
    HWND GetHandle();
    bool HandleAllocated() const { return FHandle != nullptr; }

    // Position in the parent's tab order; setting moves the control there (clamped to the
    // parent's windowed controls).
    int GetTabOrder() const;
    void SetTabOrder(int value);
    bool GetTabStop() const { return FTabStop; }
    void SetTabStop(bool value);

    // The part of the client area that alignment hands out (a group box leaves room for its
    // caption, a panel for its bevels); in client coordinates.
    virtual TRect GetAlignRect() const { return GetClientRect(); }
    // Where the client area starts inside the control's bounds (its frame's top-left size).
    virtual TPoint GetClientOffset() const { return {}; }
    // Places the aligned children; runs after every change that moves them.
    void Realign();

    // User input: a key pressed while the control has the focus. Runs OnKeyDown, then the
    // control's own action on the key as the handler left it (0 does nothing). Ignored when
    // the control does not accept user input.
    void UserKeyDown(Word key, TShiftState shift = {});

    TKeyEvent OnKeyDown;

protected:
    // WM_KEYDOWN (WParam the key) takes the path of UserKeyDown.
    void WndProc(TMessage& Message) override;
    // Runs OnKeyDown; the handler may change the key.
    virtual void KeyDown(Word& key, TShiftState shift);
    // The control's own reaction to a key that passed OnKeyDown (non-zero).
    virtual void KeyAction(Word key, TShiftState shift);
    // Places the children; the default computes alignment.
    virtual void AlignControls(TRect& rect);
    void CreatePeers() override;
    void DestroyPeers() override;
    void BoundsChanged() override;
    void FontChanged() override;

    // Told when a child's state that matters to its siblings or to this control changed.
    virtual void ControlChanged(TControl* child, TControlChange what);

private:
    friend class TControl;
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    void MainWndProc(TMessage& message);
    void ApplyTabOrder(int value);

    std::vector<TControl*> FControls;
    std::vector<TWinControl*> FTabList;
    HWND FHandle = nullptr;
    int FTabOrder = -1;  // asked for while parentless
    bool FTabStop = true;
    bool FAligning = false;
};

// A control without a window of its own (labels, speed buttons, tool buttons).
class TGraphicControl : public TControl {
public:
    VCL_DESCRIBED_CLASS
    explicit TGraphicControl(TComponent* AOwner) : TControl(AOwner) {}
};

// A windowed control that draws itself (panels, group boxes, scroll boxes, forms).
class TCustomControl : public TWinControl {
public:
    VCL_DESCRIBED_CLASS
    explicit TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {}
};
