// Helpers of the Qt widget-set tests: finding the widgets of controls, and acting from Qt timers
// while the code under test runs a loop of its own.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <deque>
#include <functional>
#include <string>

#include <vcl/Forms.h>

// The form's window (widgets carry the names of their controls); null while it is not shown.
QWidget* WindowOf(const TForm& form);

// The widget of a control on the form; null when there is none of that type.
template <class W = QWidget>
W* WidgetOf(const TForm& form, const TControl& control)
{
    QWidget* window = WindowOf(form);
    return window != nullptr ? window->findChild<W*>(QString::fromStdString(control.GetName())) : nullptr;
}

// The visible top-level widget of the type (a message box, a file dialog); null when none is.
template <class W>
W* VisibleTopLevel()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* typed = dynamic_cast<W*>(widget); typed != nullptr && typed->isVisible())
            return typed;
    return nullptr;
}

// Handles messages and events until the condition holds; false when the timeout passed first.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Steps run from a Qt timer, one after the other: each waits until it is ready, then acts. A step
// that is not ready within the timeout fails the script, which then rejects every open dialog and
// calls the rescue, so that whatever the test waits in ends.
class TTimedScript {
public:
    explicit TTimedScript(std::function<void()> rescue = {},
                          std::chrono::milliseconds stepTimeout = std::chrono::seconds(10));
    TTimedScript(const TTimedScript&) = delete;
    TTimedScript& operator=(const TTimedScript&) = delete;

    TTimedScript& Step(std::string what, std::function<bool()> ready, std::function<void()> act);
    void Start();

    bool Done() const { return FSteps.empty() && FFailure.empty(); }
    const std::string& Failure() const { return FFailure; }

private:
    struct TStep {
        std::string What;
        std::function<bool()> Ready;
        std::function<void()> Act;
    };
    void Tick();
    void Fail(const std::string& why);

    std::function<void()> FRescue;
    std::chrono::milliseconds FStepTimeout;
    std::deque<TStep> FSteps;
    std::chrono::steady_clock::time_point FStepStart;
    std::string FFailure;
    QTimer FTimer;
};
