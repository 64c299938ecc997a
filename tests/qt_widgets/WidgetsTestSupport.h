// Helpers of the Qt widgets' tests: the panel's Qt widgets by the names of its controls, the
// host's event loop run until something has happened, where signals arrive, dialogs answered as
// a user answers them, and what the process holds (sound devices, threads, open files).
#pragma once

#include <QAbstractButton>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QString>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstddef>
#include <functional>
#include <vector>

namespace widgets_test {

using namespace std::chrono_literals;

// The widget of the panel's (or dialog's) control of that name: each carries its control's name.
template <class W = QWidget>
W* ControlWidget(const QWidget& owner, const char* name)
{
    return owner.findChild<W*>(QString::fromLatin1(name));
}

// Clicks the button of the control of that name, as the user does; a failed test without one.
void Click(const QWidget& owner, const char* name);
// The same click, made from the host's event loop once it runs.
void ClickFromTheLoop(const QWidget& owner, const char* name);

// Runs the program's own QApplication::exec() until the sender sends the signal; false when the
// timeout passed first.
template <class Sender, class Signal>
bool ExecUntil(const Sender* sender, Signal signal, std::chrono::milliseconds timeout = 10s)
{
    bool timedOut = false;
    QObject context;
    QObject::connect(sender, signal, &context, [] { QCoreApplication::quit(); });
    QTimer::singleShot(timeout, &context, [&timedOut] {
        timedOut = true;
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
    return !timedOut;
}

// Runs the host's event loop, as its exec() runs one, until the condition holds (looked at every
// 10 ms); false when the timeout passed first.
bool RunLoopUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 10s);
// Runs the host's event loop until the spy has seen count signals in all.
bool WaitForSignals(QSignalSpy& spy, int count = 1, std::chrono::milliseconds timeout = 10s);

// Where a receiver got a signal: its thread and the number of event loops running there.
struct TEmission {
    QThread* Thread = nullptr;
    int LoopLevel = 0;
};
class TEmissionLog {
public:
    template <class Sender, class Signal>
    void Watch(const Sender* sender, Signal signal)
    {
        QObject::connect(sender, signal, &FContext,
                         [this] { FEmissions.push_back({QThread::currentThread(), QThread::currentThread()->loopLevel()}); });
    }
    const std::vector<TEmission>& Emissions() const { return FEmissions; }

private:
    QObject FContext;
    std::vector<TEmission> FEmissions;
};

// Whether a file dialog or a message box is open.
bool FileDialogShown();
bool MessageBoxShown();
// Types the name into the open file dialog and confirms it; an empty name cancels it.
void AnswerFileDialog(const QString& name);
void AcknowledgeMessageBox();

// What the process holds now.
std::size_t ThreadCount();
std::size_t OpenFileCount();

}  // namespace widgets_test
