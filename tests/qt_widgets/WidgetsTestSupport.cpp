/*
 * Acts on Qt widgets as a user would and runs the event loop until something has happened or time
 * is up. A click that opens a dialog through exec() returns only once that dialog closes, so
 * ClickFromTheLoop queues the click and the test stays free to look for the dialog and answer it.
 * The dialog helpers search the visible top-level windows anew at each call and keep no state.
 */
#include "WidgetsTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>

namespace widgets_test {

namespace {

template <class W>
W* VisibleDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* typed = qobject_cast<W*>(widget); typed != nullptr && typed->isVisible())
            return typed;
    return nullptr;
}

// The open directory is itself an entry of /proc/self/fd while it is counted, so OpenFileCount is
// one higher than without the call; differences between two counts are unaffected.
std::size_t EntriesOf(const char* folder)
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++count;
    return count;
}

}  // namespace

void Click(const QWidget& owner, const char* name)
{
    auto* button = ControlWidget<QAbstractButton>(owner, name);
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}

void ClickFromTheLoop(const QWidget& owner, const char* name)
{
    // With the owner as context, a pending click is dropped if the owner is destroyed first. Only
    // the pointer to the name is captured, so the string must live until the click.
    QTimer::singleShot(0, &owner, [&owner, name] { Click(owner, name); });
}

bool RunLoopUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    if (condition())
        return true;
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    // Bound to the local loop, this timer dies with it when the condition ends the wait early.
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    look.start(10);
    loop.exec();
    return condition();
}

bool WaitForSignals(QSignalSpy& spy, int count, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (spy.count() < count) {
        // Rounded up, so that 0.4 ms left still waits 1 ms instead of counting as expired. The
        // deadline covers all signals together, as each wait returns after one.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left <= 0ms || !spy.wait(static_cast<int>(left.count())))
            return spy.count() >= count;
    }
    return true;
}

bool FileDialogShown() { return VisibleDialog<QFileDialog>() != nullptr; }
bool MessageBoxShown() { return VisibleDialog<QMessageBox>() != nullptr; }

void AnswerFileDialog(const QString& name)
{
    QFileDialog* dialog = VisibleDialog<QFileDialog>();
    ASSERT_NE(dialog, nullptr);
    if (name.isEmpty()) {
        dialog->reject();
        return;
    }
    // These are object names inside Qt's own file dialog; a native one has no such children.
    dialog->findChild<QLineEdit*>("fileNameEdit")->setText(name);
    const auto kind = dialog->acceptMode() == QFileDialog::AcceptOpen ? QDialogButtonBox::Open : QDialogButtonBox::Save;
    QTest::mouseClick(dialog->findChild<QDialogButtonBox*>("buttonBox")->button(kind), Qt::LeftButton);
}

void AcknowledgeMessageBox()
{
    QMessageBox* box = VisibleDialog<QMessageBox>();
    ASSERT_NE(box, nullptr);
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
}

std::size_t ThreadCount() { return EntriesOf("/proc/self/task"); }
std::size_t OpenFileCount() { return EntriesOf("/proc/self/fd"); }

}  // namespace widgets_test
