/*
 * Finds shown windows by object name and acts from a 10 ms timer while the code under test sits in
 * a loop of its own. Steps are queued first, then Start arms the timer, and a tick begins at most
 * one step, once it is ready. A timeout drops the remaining steps, rejects visible dialogs and
 * calls the rescue.
 */
#include "QtTestSupport.h"

#include <QDialog>

QWidget* WindowOf(const TForm& form)
{
    const QString name = QString::fromStdString(form.GetName());
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == name && widget->isVisible())
            return widget;
    return nullptr;
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    return Application->ProcessMessagesUntil(condition, timeout);
}

TTimedScript::TTimedScript(std::function<void()> rescue, std::chrono::milliseconds stepTimeout)
    : FRescue(std::move(rescue)), FStepTimeout(stepTimeout)
{
    FTimer.setInterval(10);
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Tick(); });
}

TTimedScript& TTimedScript::Step(std::string what, std::function<bool()> ready, std::function<void()> act)
{
    FSteps.push_back({std::move(what), std::move(ready), std::move(act)});
    return *this;
}

void TTimedScript::Start()
{
    FStepStart = std::chrono::steady_clock::now();
    FTimer.start();
}

void TTimedScript::Tick()
{
    if (FSteps.empty()) {
        FTimer.stop();
        return;
    }
    if (!FSteps.front().Ready()) {
        if (std::chrono::steady_clock::now() - FStepStart > FStepTimeout)
            Fail("timed out waiting for: " + FSteps.front().What);
        return;
    }
    // The action may run a loop of its own in which this timer fires again: take the step first.
    TStep step = std::move(FSteps.front());
    FSteps.pop_front();
    // The next step's timeout runs from before this action, so time spent in a loop inside Act
    // counts against it.
    FStepStart = std::chrono::steady_clock::now();
    step.Act();
}

void TTimedScript::Fail(const std::string& why)
{
    FFailure = why;
    // With the queue empty, only the text in FFailure keeps Done from reporting success.
    FSteps.clear();
    FTimer.stop();
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = dynamic_cast<QDialog*>(widget); dialog != nullptr && dialog->isVisible())
            dialog->reject();
    if (FRescue)
        FRescue();
}
