// The widget-set interface: how a toolkit shows the class library's controls.
//
// The class library holds all state and behaviour; a widget set only shows it and feeds user input
// back. Without a widget set (the default) everything works the same, only nothing is drawn:
// forms are shown logically, text is measured by an estimate, modal loops wait on the posted
// message queue, and the modal user interface is the console's (UserInterface.h).
//
// How a widget set takes part:
// - Peers. When a form is shown for the first time (and later, when a control is put into a
//   parent that has a peer), the class library asks CreatePeer for every control of it, parents
//   before children, so a peer finds its parent's peer through GetParent()->GetPeer(). A peer
//   reads the whole state of its control when it is created and again for the named aspect on
//   every Changed call, which comes at once after each change. Repaint is Update(): paint now,
//   synchronously. The class library destroys peers children first: when the control is
//   destroyed, when it leaves its parent, and when the widget set is replaced.
// - Geometry comes from the controls: GetBoundsRect() in the parent's client coordinates (add the
//   parent's GetClientOffset() for a toolkit whose child positions count from the parent's outer
//   corner); a form's window is GetClientWidth() x GetClientHeight() at GetLeft(), GetTop().
//   Alignment and tool-bar layout are computed by the class library; a peer never moves or
//   resizes a control on its own.
// - User input goes only through the controls' user-input entries: TButton::UserClick,
//   TToolButton::UserClick, TSpeedButton::UserClick, TRadioGroup::UserPick,
//   TWinControl::UserKeyDown (a track bar acts on keys there), TTrackBar::UserMoveTo (dragging),
//   TControlScrollBar::SetPosition (scrolling) and TForm::UserClose (the window frame's close
//   button or system menu). The toolkit's own handling must not change state behind them (no
//   native toggling, no native key handling of sliders, no native closing). An entry may raise
//   an Exception; the peer catches it and hands it to Application->ShowException.
// - Events and the posted queue: ProcessEvents runs one round of the toolkit's events. A widget
//   set installs a wakeup with SetPostedMessageWakeup so that a message posted from any thread
//   ends a ProcessEvents(true) wait, and it drains the posted queue (DispatchPostedMessages) from
//   its own event loop, so messages keep arriving while a native dialog runs its own loop.
// - Timers: while a TTimer runs, it holds the peer that CreateTimerPeer made for it; the peer calls
//   TTimer::Elapsed from the toolkit's event loop every GetInterval() milliseconds. A timer's
//   peer is made anew for every change of its interval or state, and destroyed when it stops.
//   A widget set that makes none leaves its timers to the class library's loops.
// - The modal user interface (message box, file dialogs, modal displays) is the widget set's
//   UserInterface(), unless a program or test installs another with SetUserInterface.
#pragma once

#include <memory>

#include <vcl/Controls.h>
#include <vcl/Graphics.h>

class TModalUserInterface;
class TTimer;

class TControlPeer {
public:
    virtual ~TControlPeer() = default;
    // Re-reads the named aspect of the control's state and shows it.
    virtual void Changed(TControlChange what) = 0;
    // Paints the control (and what it holds) now, before returning.
    virtual void Repaint() = 0;
};

// What drives a running timer in a toolkit; destroying it stops it.
class TTimerPeer {
public:
    virtual ~TTimerPeer() = default;
};

class TWidgetSet {
public:
    virtual ~TWidgetSet() = default;
    // A peer for the control; null when the widget set shows this control as part of its parent's
    // peer (or not at all).
    virtual std::unique_ptr<TControlPeer> CreatePeer(TControl& control) = 0;
    // The extent of one line of text in the font.
    virtual TSize TextExtent(const TFont& font, const AnsiString& text) = 0;
    // Runs the toolkit's pending events; with waitForMore, first waits until at least one event
    // (or a posted message's wakeup) arrives.
    virtual void ProcessEvents(bool waitForMore) = 0;
    // Real message boxes, file dialogs and modal displays.
    virtual TModalUserInterface& UserInterface() = 0;
    // A toolkit timer that calls timer.Elapsed() every timer.GetInterval() milliseconds; null
    // leaves the timer to the class library's loops.
    virtual std::unique_ptr<TTimerPeer> CreateTimerPeer(TTimer& timer);
};

// The installed widget set; null for none (the default).
TWidgetSet* GetWidgetSet();
// Replaces the widget set (null removes it; the caller keeps ownership). Every existing peer is
// destroyed first; the controls of forms that are showing get peers of the new widget set, and
// every control measures its text again.
void SetWidgetSet(TWidgetSet* widgetSet);
