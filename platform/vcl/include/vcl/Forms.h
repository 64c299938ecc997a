// Forms, frames, scroll boxes and the application object with its message loop.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include <vcl/Controls.h>

class TScrollingWinControl;

// ---------------------------------------------------------------------------------------------
// Scrolling

enum TScrollBarKind { sbHorizontal, sbVertical };

// One scroll bar of a scrolling control (HorzScrollBar, VertScrollBar in a layout record).
// Range is the extent of the content; the bar is needed when Range exceeds the client extent.
// Position is how far the content is scrolled, 0 to Range minus the client extent; the
// children's bounds stay in the content's coordinates and the widget set shows them shifted.
class TControlScrollBar : public TPersistent {
public:
    VCL_DESCRIBED_CLASS
    TControlScrollBar(TScrollingWinControl& control, TScrollBarKind kind);
    TControlScrollBar(const TControlScrollBar&) = delete;
    TControlScrollBar& operator=(const TControlScrollBar&) = delete;

    TScrollBarKind GetKind() const { return FKind; }
    int GetRange() const { return FRange; }
    // Setting the range ends the control's AutoScroll, as the class library does.
    void SetRange(int value);
    bool GetTracking() const { return FTracking; }
    void SetTracking(bool value);
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool value);
    int GetIncrement() const { return FIncrement; }
    void SetIncrement(int value);
    int GetPosition() const { return FPosition; }
    // Clamped to 0..max(0, Range - client extent); also the entry for the user's scrolling.
    void SetPosition(int value);
    // Visible and Range larger than the client extent.
    bool IsNeeded() const;

private:
    friend class TScrollingWinControl;
    void SetAutoRange(int value);
    int ClientExtent() const;
    void ClampPosition();

    TScrollingWinControl& FControl;
    TScrollBarKind FKind;
    int FRange = 0;
    bool FTracking = false;
    bool FVisible = true;
    int FIncrement = 8;
    int FPosition = 0;
};

// A windowed control whose content may scroll. With AutoScroll (the default) the ranges follow
// the extent of the children.
class TScrollingWinControl : public TCustomControl {
public:
    VCL_DESCRIBED_CLASS
    explicit TScrollingWinControl(TComponent* AOwner);
    ~TScrollingWinControl() override;

    TControlScrollBar* GetHorzScrollBar() const { return FHorzScrollBar.get(); }
    TControlScrollBar* GetVertScrollBar() const { return FVertScrollBar.get(); }
    bool GetAutoScroll() const { return FAutoScroll; }
    void SetAutoScroll(bool value);

protected:
    void AlignControls(TRect& rect) override;

private:
    friend class TControlScrollBar;
    void UpdateAutoRange();
    std::unique_ptr<TControlScrollBar> FHorzScrollBar;
    std::unique_ptr<TControlScrollBar> FVertScrollBar;
    bool FAutoScroll = true;
};

enum TBorderStyle { bsNone, bsSingle };
template <>
struct TEnumIdents<TBorderStyle> {
    static std::span<const TEnumIdent> Table();
};

// A scrolling box; with BorderStyle bsSingle (the default) a sunken 2-pixel frame surrounds its
// client area.
class TScrollBox : public TScrollingWinControl {
public:
    VCL_DESCRIBED_CLASS
    explicit TScrollBox(TComponent* AOwner);
    TBorderStyle GetBorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle value);
    int GetClientWidth() const override;
    int GetClientHeight() const override;
    TPoint GetClientOffset() const override;

private:
    int BorderSize() const { return FBorderStyle == bsSingle ? 2 : 0; }
    TBorderStyle FBorderStyle = bsSingle;
};

// ---------------------------------------------------------------------------------------------
// Forms and frames

// A top-level window. Created invisible; a sizeable frame of 4 pixels and a caption bar of 19
// surround its client area (so Width 298 gives ClientWidth 290).
//
// Show makes it visible (creating the peers of its controls when a widget set is installed).
// Close hides a form shown with Show (and, for the application's main form, also terminates
// the application); on a form shown with ShowModal it ends the display, keeping a non-zero
// ModalResult and otherwise setting mrCancel. UserClose (the window frame) is Close.
class TForm : public TScrollingWinControl {
public:
    VCL_DESCRIBED_CLASS
    explicit TForm(TComponent* AOwner);
    ~TForm() override;

    int GetClientWidth() const override;
    int GetClientHeight() const override;
    TPoint GetClientOffset() const override;

    // Show (of TControl) shows the form modelessly.
    // EInvalidOperation when the form is already visible, disabled or modal. Sets ModalResult to
    // 0, shows the form with every other visible form held back from user input, and runs the message
    // loop until ModalResult is non-zero after a message or event has been handled (or the
    // application terminates: mrCancel). Then hides the form and returns the result.
    TModalResult ShowModal();
    void Close();
    // Making the form invisible also ends a modal display (as Close).
    void SetVisible(bool value) override;
    // The user closed the window through its frame or system menu; ignored while the form is
    // held back by another form's modal display.
    void UserClose();

    TModalResult GetModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult value);
    bool IsModal() const { return FModal; }
    // True while another form's modal display holds this one back from user input.
    bool IsHeldBack() const { return FHeldBack > 0; }

    // Stored form properties of the layout records.
    bool GetOldCreateOrder() const { return FOldCreateOrder; }
    void SetOldCreateOrder(bool value) { FOldCreateOrder = value; }
    int GetPixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int value);
    int GetTextHeight() const { return FTextHeight; }
    void SetTextHeight(int value) { FTextHeight = value; }

protected:
    // WM_CLOSE is UserClose.
    void WndProc(TMessage& Message) override;

private:
    void EnterModal();
    void LeaveModal(TModalResult result);
    std::vector<TForm*> FHeldForms;  // held back by this form's modal display
    TModalResult FModalResult = mrNone;
    bool FModal = false;
    int FHeldBack = 0;
    bool FOldCreateOrder = false;
    int FPixelsPerInch = 96;
    int FTextHeight = 13;
};

// A reusable group of controls. A frame class with a layout record loads it in its own
// constructor body (InitInheritedComponent); a frame may sit inline in a form.
class TFrame : public TScrollingWinControl {
public:
    VCL_DESCRIBED_CLASS
    explicit TFrame(TComponent* AOwner);
};

// ---------------------------------------------------------------------------------------------
// The application

// The application object: owns the forms of the program and runs the message loop.
class TApplication : public TComponent {
public:
    VCL_DESCRIBED_CLASS
    explicit TApplication(TComponent* AOwner);
    ~TApplication() override;

    // Runs the initialisers registered with RegisterApplicationInitializer (a widget set
    // registers the one that installs it), each once.
    void Initialize();

    // Creates a form of the class with the application as its owner, through the class's
    // factory, and stores it in the reference (which is still null while the form is being
    // constructed). The first form created this way becomes the main form. EInvalidOperation
    // when the class is not a form class that can be created, or not an F.
    template <class F>
    void CreateForm(const TClassInfo& formClass, F** reference)
    {
        static_assert(std::is_base_of_v<TForm, F>, "CreateForm creates forms");
        TForm* form = CreateFormOf(formClass);
        F* typed = dynamic_cast<F*>(form);
        if (typed == nullptr) {
            delete form;
            throw EInvalidOperation("CreateForm: a " + formClass.Name() + " is not a " + F::StaticClass().Name());
        }
        *reference = typed;
        AdoptMainForm(typed);
    }
    template <class F>
    void CreateForm(F*& reference)
    {
        CreateForm(F::StaticClass(), &reference);
    }

    TForm* GetMainForm() const { return FMainForm; }
    // Shows the main form and handles messages until the application terminates (closing the
    // main form terminates it). Returns at once without a main form.
    void Run();
    // Dispatches one posted message, or runs one due timer of the class library's (TTimer), or
    // else lets the widget set run one round of its events, waiting for them; without a widget
    // set waits up to 50 ms for a posted message, and no longer than until the next timer is due.
    void HandleMessage();
    // Dispatches what is pending (posted messages, toolkit events, each due timer once), without
    // waiting.
    void ProcessMessages();
    // Handles messages and timers until the condition holds (true) or the timeout passes (false).
    bool ProcessMessagesUntil(const std::function<bool()>& condition,
                              std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // The exception's message in an error box of the modal user interface (with a final "."
    // added to a message that ends in a letter or digit, as the class library does).
    void ShowException(const Exception& e);
    void Terminate() { FTerminated = true; }
    bool GetTerminated() const { return FTerminated; }

    // The title of message boxes; empty by default (the user interface then shows its own).
    const AnsiString& GetTitle() const { return FTitle; }
    void SetTitle(const AnsiString& value) { FTitle = value; }

private:
    friend class TForm;
    friend void DoneApplication();
    TForm* CreateFormOf(const TClassInfo& formClass);
    void AdoptMainForm(TForm* form);
    void FormDestroyed(TForm* form);

    TForm* FMainForm = nullptr;
    bool FTerminated = false;
    AnsiString FTitle;
};

// The application object, valid from program start to the end of the process.
extern TApplication* Application;

// Destroys the forms and other components the application owns (while everything else still
// lives) and resets it: no main form, not terminated. The program entry calls it after the main
// loop returns; tests call it between cases.
void DoneApplication();

// Adds an initialiser that Application->Initialize() runs.
void RegisterApplicationInitializer(std::function<void()> initializer);
