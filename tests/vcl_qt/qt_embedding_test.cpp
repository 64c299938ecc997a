// Forms shown inside a Qt program's own widgets: the form's window as a child of its host, a host
// that goes before its form, the disposal that waits for the calls into the class library, and
// shares in the program's own installation.
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include <vcl/Forms.h>
#include <vcl/StdCtrls.h>
#include <vcl/WidgetSet.h>
#include <vcl/qt/QtEmbedding.h>
#include <vcl/qt/QtWidgetSet.h>

#include "QtTestSupport.h"

namespace {

// Receives the button's clicks through a plain pointer, so each test declares it before the form,
// which then goes first.
struct TClickCounter {
    int Clicks = 0;
    void Click(TObject*) { ++Clicks; }
};

// A form of 200 x 100 client pixels at 500, 400 with one button, not shown yet.
std::unique_ptr<TForm> NewForm(TClickCounter& counter)
{
    auto form = std::make_unique<TForm>(nullptr);
    form->SetName("EmbeddedForm");
    form->SetLeft(500);
    form->SetTop(400);
    form->SetClientWidth(200);
    form->SetClientHeight(100);
    // The form owns the button and frees it; SetParent below is what places it on the form.
    auto* button = new TButton(form.get());
    button->SetName("EmbeddedButton");
    button->SetBounds(10, 10, 75, 25);
    button->SetParent(form.get());
    button->OnClick = TNotifyEvent(&counter, &TClickCounter::Click);
    return form;
}

// An embedded window is a child widget and so not among the top-level ones; a hit means the form
// came up as a window of its own.
bool NoWindowNamed(const char* name)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == name && widget->isVisible())
            return false;
    return true;
}

TEST(QtEmbeddingTest, TheFormsWindowIsAChildOfItsHostAtTheFormsClientSize)
{
    TClickCounter counter;
    QWidget host;
    TQtEmbeddedForm embedded(NewForm(counter), host);
    // The window exists only once the form has been shown.
    EXPECT_EQ(embedded.Window(), nullptr);
    embedded.Form().Show();
    host.show();

    QWidget* window = embedded.Window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->parentWidget(), &host);
    EXPECT_FALSE(window->isWindow());
    EXPECT_EQ(window->geometry(), QRect(0, 0, 200, 100)) << "at the host's corner, not at the form's Left and Top";
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "fixed, for the host's layout";
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(NoWindowNamed("EmbeddedForm"));

    // The fixed size follows the form: a new client width reaches the window at once, with no
    // event loop in between.
    embedded.Form().SetClientWidth(250);
    EXPECT_EQ(window->size(), QSize(250, 100));
    QTest::mouseClick(host.findChild<QPushButton*>("EmbeddedButton"), Qt::LeftButton);
    EXPECT_EQ(counter.Clicks, 1);
    embedded.Form().Hide();
    EXPECT_FALSE(window->isVisible());
    embedded.Form().Show();
    EXPECT_TRUE(window->isVisible());
}

TEST(QtEmbeddingTest, AFormWithAWindowOfItsOwnIsRefused)
{
    TClickCounter counter;
    std::unique_ptr<TForm> form = NewForm(counter);
    // Showing the form first gives it a top-level window, which is what the constructor refuses.
    form->Show();
    QWidget host;
    EXPECT_THROW(TQtEmbeddedForm(std::move(form), host), EInvalidOperation);
}

TEST(QtEmbeddingTest, AHostThatLetsGoMayGoBeforeItsForm)
{
    TClickCounter counter;
    auto host = std::make_unique<QWidget>();
    TQtEmbeddedForm embedded(NewForm(counter), *host);
    embedded.Form().Show();
    host->show();
    // A QPointer turns null when its widget is deleted, so the check below can tell a hidden
    // window from a destroyed one.
    QPointer<QWidget> window = embedded.Window();

    // Must come before the host goes: Qt deletes child widgets together with their parent, and the
    // form's window would go too.
    embedded.ReleaseHost();
    host.reset();
    ASSERT_NE(window, nullptr) << "the form's window lives as long as the form";
    EXPECT_FALSE(window->isVisible());
    // Without a host the form still takes calls, but showing it again must not bring its window
    // up, neither in place nor as a top-level one.
    embedded.Form().Hide();
    embedded.Form().Show();
    embedded.Form().SetCaption("changed");
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(NoWindowNamed("EmbeddedForm"));
}

TEST(QtEmbeddingTest, ADisposalWaitsForTheOutermostCallIntoTheClassLibrary)
{
    int disposed = 0;
    DisposeAfterClassLibraryCalls([&] { ++disposed; });
    EXPECT_EQ(disposed, 1) << "no call runs: at once";

    // The request comes from the inner of two nested calls. The count stays 1 when the inner call
    // returns, and also right after the outer one; it becomes 2 only when WaitUntil handles
    // events.
    RunClassLibraryCall([&] {
        RunClassLibraryCall([&] { DisposeAfterClassLibraryCalls([&] { ++disposed; }); });
        EXPECT_EQ(disposed, 1);
    });
    EXPECT_EQ(disposed, 1) << "once the loop runs again";
    EXPECT_TRUE(WaitUntil([&] { return disposed == 2; }));
}

TEST(QtEmbeddingTest, ASharePutsUpWithTheProgramsOwnInstallation)
{
    // The widget set that the test program's environment installed before the first test.
    TWidgetSet* installed = GetWidgetSet();
    ASSERT_NE(installed, nullptr);
    {
        const TQtWidgetSetShare share;
        EXPECT_EQ(GetWidgetSet(), installed);
    }
    // The end of the share must leave that installation in place, as later tests in the same
    // process still need it.
    EXPECT_EQ(GetWidgetSet(), installed);
}

}  // namespace
