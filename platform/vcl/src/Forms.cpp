/*
 * Implements scrolling containers, forms with modal display, frames and the application object
 * with its message loop. Scrolling controls derive their ranges from the visible children after
 * each alignment. A modal form holds back the other visible forms and pumps messages through
 * TApplication::HandleMessage until it has a result. The loop serves posted messages and due
 * timers before it turns to the widget set or waits. Forms share one list of live forms, and the
 * end of the main form terminates the application.
 */
#include <vcl/Forms.h>
#include <vcl/UserInterface.h>
#include <vcl/WidgetSet.h>

#include <algorithm>

#include "Publish.h"
#include "TimerQueue.h"

namespace {

constexpr TEnumIdent kBorderStyleIdents[] = {{"bsNone", bsNone}, {"bsSingle", bsSingle}};

// A sizeable window frame of the classic desktop: border and caption bar.
constexpr int kFormBorder = 4;
constexpr int kFormCaption = 19;

// Every live form, for the modal display that holds the others back.
std::vector<TForm*>& AllForms()
{
    // Allocated on first use and never deleted, so the list is there for forms created or
    // destroyed at any point of program start or end.
    static auto* forms = new std::vector<TForm*>;
    return *forms;
}

// Run is an index into List: entries before it have been started, those from it on are still
// waiting.
struct TInitializers {
    std::vector<std::function<void()>> List;
    std::size_t Run = 0;  // how many have run
};
TInitializers& Initializers()
{
    // Created on first use, so that registrations made by static objects elsewhere do not depend
    // on the order in which source files are initialized.
    static auto* initializers = new TInitializers;
    return *initializers;
}

// Removes every occurrence of the item and does nothing if there is none, so callers need not
// check first.
template <class List, class Item>
void EraseItem(List& list, Item item)
{
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

// Tells whether a full stop can follow the text. Bytes from 0x80 up count as letters, since they
// end a non-ASCII character in UTF-8. "File not found" gives true, "Failed!" and an empty text
// give false.
bool EndsInWord(const AnsiString& text)
{
    if (text.empty())
        return false;
    const auto last = static_cast<unsigned char>(text.back());
    return last >= 0x80 || (last >= '0' && last <= '9') || (last >= 'A' && last <= 'Z') || (last >= 'a' && last <= 'z');
}

} // namespace

std::span<const TEnumIdent> TEnumIdents<TBorderStyle>::Table() { return kBorderStyleIdents; }

// ---------------------------------------------------------------------------------------------
// Scrolling

const TClassInfo& TControlScrollBar::StaticClass()
{
    static const TClassInfo info = TClassBuilder<TControlScrollBar, TPersistent>("TControlScrollBar")
                                       .Property("Range", &TControlScrollBar::SetRange, CoordinateRange)
                                       .Property("Tracking", &TControlScrollBar::SetTracking)
                                       .Property("Visible", &TControlScrollBar::SetVisible)
                                       .Property("Increment", &TControlScrollBar::SetIncrement, CoordinateRange)
                                       .Property("Position", &TControlScrollBar::SetPosition, CoordinateRange);
    return info;
}

TControlScrollBar::TControlScrollBar(TScrollingWinControl& control, TScrollBarKind kind) : FControl(control), FKind(kind) {}

void TControlScrollBar::SetRange(int value)
{
    // An explicit range ends automatic scrolling; otherwise the next alignment would overwrite it.
    // Computed ranges go straight to SetAutoRange and leave the flag alone.
    FControl.FAutoScroll = false;
    SetAutoRange(value);
}

void TControlScrollBar::SetAutoRange(int value)
{
    // A negative range counts as 0, which makes the bar unneeded.
    value = std::max(value, 0);
    if (value == FRange)
        return;
    FRange = value;
    FControl.Changed(TControlChange::Appearance);
    // A smaller range can leave the position past its new end, so it is pulled back after FRange
    // is set.
    ClampPosition();
}

void TControlScrollBar::SetTracking(bool value)
{
    if (value == FTracking)
        return;
    FTracking = value;
    FControl.Changed(TControlChange::Appearance);
}

void TControlScrollBar::SetVisible(bool value)
{
    if (value == FVisible)
        return;
    FVisible = value;
    FControl.Changed(TControlChange::Appearance);
}

void TControlScrollBar::SetIncrement(int value)
{
    if (value < 1)
        throw EInvalidOperation("a scroll bar's increment must be at least 1, not " + std::to_string(value));
    FIncrement = value;
}

int TControlScrollBar::ClientExtent() const
{
    return FKind == sbHorizontal ? FControl.GetClientWidth() : FControl.GetClientHeight();
}

// Content that exactly fills the client area needs no bar.
bool TControlScrollBar::IsNeeded() const { return FVisible && FRange > ClientExtent(); }

void TControlScrollBar::SetPosition(int value)
{
    // The last position still shows a full client area: with range 500 and extent 200, a request
    // for 450 becomes 300. The inner max keeps the upper limit from falling below 0 when the
    // content is smaller than the window, which std::clamp would not allow.
    value = std::clamp(value, 0, std::max(0, FRange - ClientExtent()));
    if (value == FPosition)
        return;
    FPosition = value;
    FControl.Changed(TControlChange::Value);
}

void TControlScrollBar::ClampPosition() { SetPosition(FPosition); }

const TClassInfo& TScrollingWinControl::StaticClass()
{
    static const TClassInfo info = TClassBuilder<TScrollingWinControl, TCustomControl>("TScrollingWinControl")
                                       .Object("HorzScrollBar", &TScrollingWinControl::GetHorzScrollBar)
                                       .Object("VertScrollBar", &TScrollingWinControl::GetVertScrollBar)
                                       .Property("AutoScroll", &TScrollingWinControl::SetAutoScroll);
    return info;
}

// The bars take a reference to a control that is still under construction; their constructor only
// stores it.
TScrollingWinControl::TScrollingWinControl(TComponent* AOwner)
    : TCustomControl(AOwner),
      FHorzScrollBar(std::make_unique<TControlScrollBar>(*this, sbHorizontal)),
      FVertScrollBar(std::make_unique<TControlScrollBar>(*this, sbVertical))
{
}

TScrollingWinControl::~TScrollingWinControl() = default;

void TScrollingWinControl::SetAutoScroll(bool value)
{
    if (value == FAutoScroll)
        return;
    FAutoScroll = value;
    Changed(TControlChange::Appearance);
    // Switching on computes the ranges at once. Switching off changes neither range, because
    // UpdateAutoRange then returns at the top.
    UpdateAutoRange();
}

void TScrollingWinControl::AlignControls(TRect& rect)
{
    // The inherited alignment may move and resize children, so the ranges are measured after it.
    TCustomControl::AlignControls(rect);
    UpdateAutoRange();
}

void TScrollingWinControl::UpdateAutoRange()
{
    if (!FAutoScroll)
        return;
    // The ranges are the far edges of the visible children: one at left 100 with width 80 and
    // another at left 20 with width 300 give 320. Starting at 0 means a control without visible
    // children gets range 0.
    int right = 0;
    int bottom = 0;
    for (int i = 0; i < GetControlCount(); ++i) {
        const TControl* c = GetControl(i);
        if (!c->GetVisible())
            continue;
        right = std::max(right, c->GetLeft() + c->GetWidth());
        bottom = std::max(bottom, c->GetTop() + c->GetHeight());
    }
    FHorzScrollBar->SetAutoRange(right);
    FVertScrollBar->SetAutoRange(bottom);
}

const TClassInfo& TScrollBox::StaticClass()
{
    static const TClassInfo info = [] {
        TClassBuilder<TScrollBox, TScrollingWinControl> builder("TScrollBox");
        PublishWinControl(PublishControl(builder)).Property("BorderStyle", &TScrollBox::SetBorderStyle);
        return TClassInfo(builder);
    }();
    return info;
}
VCL_REGISTER_CLASS(TScrollBox);

TScrollBox::TScrollBox(TComponent* AOwner) : TScrollingWinControl(AOwner) { SetBounds(0, 0, 185, 41); }

void TScrollBox::SetBorderStyle(TBorderStyle value)
{
    if (value == FBorderStyle)
        return;
    FBorderStyle = value;
    Changed(TControlChange::Appearance);
    // The border width goes into the client size and offset, so the children must be laid out
    // again.
    Realign();
}

// The border is taken off both sides, and the result stops at 0 when the box is narrower than its
// borders.
int TScrollBox::GetClientWidth() const { return std::max(0, GetWidth() - 2 * BorderSize()); }
int TScrollBox::GetClientHeight() const { return std::max(0, GetHeight() - 2 * BorderSize()); }
TPoint TScrollBox::GetClientOffset() const { return {BorderSize(), BorderSize()}; }

// ---------------------------------------------------------------------------------------------
// TForm

const TClassInfo& TForm::StaticClass()
{
    static const TClassInfo info = [] {
        TClassBuilder<TForm, TScrollingWinControl> builder("TForm");
        PublishControl(builder)
            .Property("ClientWidth", &TForm::SetClientWidth, CoordinateRange)
            .Property("ClientHeight", &TForm::SetClientHeight, CoordinateRange)
            .Property("OldCreateOrder", &TForm::SetOldCreateOrder)
            .Property("PixelsPerInch", &TForm::SetPixelsPerInch, CoordinateRange)
            .Property("TextHeight", &TForm::SetTextHeight, CoordinateRange)
            .Event("OnKeyDown", &TForm::OnKeyDown);
        return TClassInfo(builder);
    }();
    return info;
}
VCL_REGISTER_CLASS(TForm);

TForm::TForm(TComponent* AOwner) : TScrollingWinControl(AOwner)
{
    // A form starts hidden. The setter of TControl is named explicitly so that TForm::SetVisible,
    // with its modal result and peer creation, is not run for a half-built form.
    TControl::SetVisible(false);
    SetColor(clBtnFace);
    SetParentFont(false);
    SetBounds(0, 0, 320, 240);
    AllForms().push_back(this);
}

TForm::~TForm()
{
    // The form leaves the list first, so the loop below visits only the others. Taking it out of
    // their held lists matters because their LeaveModal would otherwise count down through a dead
    // pointer.
    EraseItem(AllForms(), this);
    for (TForm* form : AllForms())
        EraseItem(form->FHeldForms, this);
    // A form destroyed while modal has not been through LeaveModal, so the forms it holds back are
    // released here.
    for (TForm* held : FHeldForms)
        --held->FHeldBack;
    Application->FormDestroyed(this);
}

int TForm::GetClientWidth() const { return std::max(0, GetWidth() - 2 * kFormBorder); }
// Both borders and the caption come off: the default height of 240 leaves 240 - 8 - 19 = 213, and
// the client area starts 23 pixels down.
int TForm::GetClientHeight() const { return std::max(0, GetHeight() - 2 * kFormBorder - kFormCaption); }
TPoint TForm::GetClientOffset() const { return {kFormBorder, kFormBorder + kFormCaption}; }

void TForm::SetVisible(bool value)
{
    if (value == GetVisible())
        return;
    // Hiding a modal form must end its display, or ShowModal would keep waiting on a form nobody
    // sees. A result that is already set is kept.
    if (!value && FModal && FModalResult == mrNone)
        FModalResult = mrCancel;
    TScrollingWinControl::SetVisible(value);
    // A form gets its peers when it is first shown, and only if a widget set exists; later shows
    // find the peer in place.
    if (value && GetWidgetSet() != nullptr && GetPeer() == nullptr && IsShowing())
        CreatePeers();
}

void TForm::SetModalResult(TModalResult value) { FModalResult = value; }

void TForm::SetPixelsPerInch(int value)
{
    if (value <= 0)
        throw EInvalidOperation("PixelsPerInch must be positive, not " + std::to_string(value));
    FPixelsPerInch = value;
}

TModalResult TForm::ShowModal()
{
    if (GetVisible() || !GetEnabled() || FModal)
        throw EInvalidOperation("Cannot make a visible window modal (" + GetName() + ")");
    // EnterModal clears the result before Show, so a result set while the form is being shown
    // survives and ends the loop before its first message.
    EnterModal();
    try {
        Show();
        GetUserInterface().ModalDisplayStarted(*this);
        while (FModalResult == mrNone) {
            Application->HandleMessage();
            // Termination becomes a cancel, so nested modal displays each leave their loop in
            // turn. A result that was already chosen wins.
            if (Application->GetTerminated() && FModalResult == mrNone)
                FModalResult = mrCancel;
        }
    } catch (...) {
        // The held forms must be released on this path too, or they would stay without input after
        // the exception is handled.
        LeaveModal(FModalResult == mrNone ? mrCancel : FModalResult);
        throw;
    }
    const TModalResult result = FModalResult;
    LeaveModal(result);
    return result;
}

void TForm::EnterModal()
{
    FModal = true;
    FModalResult = mrNone;
    // Forms shown later, and hidden ones shown later, take input as usual.
    for (TForm* form : AllForms()) {
        if (form == this || !form->GetVisible())
            continue;
        // A count and not a flag, because modal displays nest. If dialog A opens over a main form
        // and dialog B over A, the main form stands at 2 and A at 1; closing B brings them to 1
        // and 0.
        ++form->FHeldBack;
        FHeldForms.push_back(form);
    }
}

void TForm::LeaveModal(TModalResult result)
{
    // Set before Hide, so that SetVisible, which still sees FModal, finds a result and does not
    // replace it with mrCancel.
    FModalResult = result;
    Hide();
    FModal = false;
    for (TForm* form : FHeldForms)
        --form->FHeldBack;
    // Exactly the forms counted up in EnterModal are counted down, less those destroyed since; the
    // list is then emptied for the next display.
    FHeldForms.clear();
    GetUserInterface().ModalDisplayEnded(*this, result);
}

void TForm::Close()
{
    // A modal form is not hidden here: setting the result lets the loop in ShowModal finish, and
    // LeaveModal does the hiding and releasing. A result already set stays.
    if (FModal) {
        if (FModalResult == mrNone)
            FModalResult = mrCancel;
        return;
    }
    Hide();
    // Closing the main form ends the program's loop, though the form itself is only hidden and not
    // destroyed.
    if (Application->GetMainForm() == this)
        Application->Terminate();
}

void TForm::UserClose()
{
    // The user cannot close a form that a modal one holds back, whereas the program may still call
    // Close directly.
    if (!IsHeldBack())
        Close();
}

void TForm::WndProc(TMessage& Message)
{
    if (Message.Msg == WM_CLOSE) {
        UserClose();
        // WM_CLOSE is fully handled here and does not reach the inherited procedure.
        return;
    }
    TScrollingWinControl::WndProc(Message);
}

// ---------------------------------------------------------------------------------------------
// TFrame

const TClassInfo& TFrame::StaticClass()
{
    static const TClassInfo info = [] {
        TClassBuilder<TFrame, TScrollingWinControl> builder("TFrame");
        PublishWinControl(PublishControl(builder));
        return TClassInfo(builder);
    }();
    return info;
}
VCL_REGISTER_CLASS(TFrame);

TFrame::TFrame(TComponent* AOwner) : TScrollingWinControl(AOwner) { SetBounds(0, 0, 320, 240); }

// ---------------------------------------------------------------------------------------------
// TApplication

TApplication* Application = new TApplication(nullptr);  // never destroyed: see DoneApplication

const TClassInfo& TApplication::StaticClass()
{
    static const TClassInfo info = TClassBuilder<TApplication, TComponent>("TApplication");
    return info;
}

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {}

TApplication::~TApplication()
{
    // The forms go first, while the application is still whole.
    while (GetComponentCount() > 0)
        delete GetComponent(GetComponentCount() - 1);
}

void RegisterApplicationInitializer(std::function<void()> initializer)
{
    Initializers().List.push_back(std::move(initializer));
}

void TApplication::Initialize()
{
    TInitializers& initializers = Initializers();
    while (initializers.Run < initializers.List.size())
        initializers.List[initializers.Run++]();
}

TForm* TApplication::CreateFormOf(const TClassInfo& formClass)
{
    // Both checks run before anything is created, so a wrong class fails without side effects.
    if (!formClass.InheritsFrom(TForm::StaticClass()))
        throw EInvalidOperation("CreateForm: " + formClass.Name() + " is not a form class");
    if (formClass.Factory() == nullptr)
        throw EInvalidOperation("CreateForm: the class " + formClass.Name() + " cannot be created");
    // The application is passed as owner, so the form is deleted along with its other components
    // unless it is destroyed earlier.
    TComponent* component = formClass.Factory()(this);
    auto* form = dynamic_cast<TForm*>(component);
    if (form == nullptr) {
        delete component;
        throw EInvalidOperation("CreateForm: the factory of " + formClass.Name() + " made no form");
    }
    return form;
}

void TApplication::AdoptMainForm(TForm* form)
{
    // The first form adopted is the main form; later ones change nothing while it exists.
    if (FMainForm == nullptr)
        FMainForm = form;
}

void TApplication::FormDestroyed(TForm* form)
{
    if (form != FMainForm)
        return;
    // Cleared first, so FMainForm never points to a destroyed form; Terminate then ends Run.
    FMainForm = nullptr;
    Terminate();
}

void TApplication::Run()
{
    // Without a main form nothing could end the loop by closing, so Run returns at once.
    if (FMainForm == nullptr)
        return;
    FMainForm->Show();
    while (!FTerminated)
        HandleMessage();
}

void TApplication::HandleMessage()
{
    // At most one posted message or, if there was none, due timer work is handled per call.
    // Returning after it lets the loops in Run and ShowModal check their end conditions in
    // between.
    if (DispatchPostedMessage() || TTimerQueue::FireDue())
        return;
    if (TWidgetSet* widgetSet = GetWidgetSet())
        widgetSet->ProcessEvents(true);
    else
        WaitPostedMessage(std::min(std::chrono::milliseconds(50), TTimerQueue::UntilNext().value_or(std::chrono::milliseconds(50))));
}

// Handles what is ready and returns, in contrast to HandleMessage, which may wait.
void TApplication::ProcessMessages()
{
    if (TWidgetSet* widgetSet = GetWidgetSet())
        widgetSet->ProcessEvents(false);
    DispatchPostedMessages();
    TTimerQueue::FireAllDue();
}

bool TApplication::ProcessMessagesUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + timeout;
    // The condition is tested before the clock, so one that already holds gives true even with a
    // timeout of zero.
    while (!condition()) {
        const Clock::time_point now = Clock::now();
        if (now >= deadline)
            return false;
        // One message at a time, so that the condition is looked at after each.
        if (DispatchPostedMessage() || TTimerQueue::FireDue())
            continue;
        if (TWidgetSet* widgetSet = GetWidgetSet())
            widgetSet->ProcessEvents(false);
        // Rounded up, so a remaining 0.4 ms becomes a wait of 1 ms; rounding down would give 0 and
        // make the loop spin until the deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
        WaitPostedMessage(std::min({left, std::chrono::milliseconds(10),
                                    TTimerQueue::UntilNext().value_or(std::chrono::milliseconds(10))}));
    }
    return true;
}

void TApplication::ShowException(const Exception& e)
{
    AnsiString text = e.Message();
    // Adds a full stop only after a letter or digit, so messages that bring their own punctuation
    // are not given a second mark.
    if (EndsInWord(text))
        text += '.';
    GetUserInterface().ShowMessageBox({TMessageKind::Error, FTitle, text});
}

void DoneApplication()
{
    TApplication* application = Application;
    // The count is read anew each time, because deleting one component may take others with it.
    // The last goes first, and the application object itself stays.
    while (application->GetComponentCount() > 0)
        delete application->GetComponent(application->GetComponentCount() - 1);
    application->FMainForm = nullptr;
    // Reset after the deletions, since destroying the main form calls Terminate. The same object
    // can then run again.
    application->FTerminated = false;
}
