/*
 * Connects the class library to Qt: a widget set that builds a Qt peer for each kind of control,
 * and the objects that keep it installed. TQtWidgetSetInstallation makes or adopts the
 * QApplication, adds icon, translations and message pump, and registers the widget set last; its
 * destructor undoes this in an order that keeps the application alive until the end.
 * TQtWidgetSetShare lets several users in a program with its own QApplication hold one
 * installation together. InstallQtWidgetSet is the way in for a program that may find no display.
 */
#include <vcl/qt/QtWidgetSet.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFontMetrics>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QPixmap>
#include <QTranslator>

#include "QtConvert.h"
#include "QtMessagePump.h"
#include "QtPeers.h"
#include "QtSession.h"
#include "QtTimerPeer.h"
#include "QtUserInterface.h"

namespace {

// ReadAll runs on the finished object, when virtual calls reach Peer's own overrides; they would
// not from a base class constructor. If it throws, the peer is destroyed again.
template <class Peer, class... Args>
std::unique_ptr<TControlPeer> Build(Args&&... args)
{
    auto peer = std::make_unique<Peer>(std::forward<Args>(args)...);
    peer->ReadAll();
    return peer;
}

class TQtWidgetSet : public TWidgetSet {
public:
    // The first matching cast wins, so a class must be tested before any of its bases; a new
    // control kind goes above the TWinControl test, which catches the windowed controls left over.
    // Null means that the control gets no peer.
    std::unique_ptr<TControlPeer> CreatePeer(TControl& control) override
    {
        if (auto* form = dynamic_cast<TForm*>(&control)) {
            // Forms are handled before the parent test, so a form gets a peer without a parent
            // that has one.
            if (QWidget* host = nullptr; FindEmbeddingHost(*form, host))
                return Build<TFormPeer>(*form, host);
            return Build<TFormPeer>(*form);
        }
        // Every other control lives inside its parent's widget.
        if (TQtPeer::Of(control.GetParent()) == nullptr)
            return nullptr;
        if (auto* scrolling = dynamic_cast<TScrollingWinControl*>(&control))
            return Build<TScrollingPeer>(*scrolling, new TFramedWidget);
        if (auto* radioGroup = dynamic_cast<TRadioGroup*>(&control))
            return Build<TRadioGroupPeer>(*radioGroup);
        if (auto* groupBox = dynamic_cast<TCustomGroupBox*>(&control))
            return Build<TGroupBoxPeer>(*groupBox);
        if (auto* panel = dynamic_cast<TPanel*>(&control))
            return Build<TPanelPeer>(*panel);
        if (auto* button = dynamic_cast<TButton*>(&control))
            return Build<TButtonPeer>(*button);
        if (auto* trackBar = dynamic_cast<TTrackBar*>(&control))
            return Build<TTrackBarPeer>(*trackBar);
        if (auto* toolBar = dynamic_cast<TToolBar*>(&control))
            return Build<TToolBarPeer>(*toolBar);
        if (auto* toolButton = dynamic_cast<TToolButton*>(&control))
            return Build<TToolButtonPeer>(*toolButton);
        if (auto* speedButton = dynamic_cast<TSpeedButton*>(&control))
            return Build<TSpeedButtonPeer>(*speedButton);
        if (auto* label = dynamic_cast<TLabel*>(&control))
            return Build<TLabelPeer>(*label);
        if (auto* meter = dynamic_cast<TLevelMeter*>(&control))
            return Build<TLevelMeterPeer>(*meter);
        if (auto* windowed = dynamic_cast<TWinControl*>(&control))
            return Build<TContainerPeer>(*windowed);
        // A graphic control of no known kind draws nothing.
        return nullptr;
    }

    TSize TextExtent(const TFont& font, const AnsiString& text) override
    {
        // Empty text is measured as one space, so its width is that of a space and its height that
        // of a line.
        const QFontMetrics metrics(ToQFont(font));
        return {metrics.horizontalAdvance(text.empty() ? QStringLiteral(" ") : ToQString(text)), metrics.height()};
    }

    void ProcessEvents(bool waitForMore) override
    {
        // With waitForMore the call blocks until an event arrives if none is pending; otherwise it
        // returns once the pending ones are handled.
        QCoreApplication::processEvents(waitForMore ? QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents
                                                    : QEventLoop::AllEvents);
    }

    TModalUserInterface& UserInterface() override { return FUserInterface; }

    std::unique_ptr<TTimerPeer> CreateTimerPeer(TTimer& timer) override { return std::make_unique<TQtTimerPeer>(timer); }

private:
    TQtUserInterface FUserInterface;
};

// A program's icon resource "MAINICON" becomes the icon of its windows, as on Windows.
void ApplyProgramIcon()
{
    const TResource* icon = FindResource(TResourceType::Icon, "MAINICON");
    if (icon == nullptr)
        return;
    // A QPixmap needs the application object, so this runs after that exists. Data that cannot be
    // read as ICO leaves the window icon as it was.
    QPixmap picture;
    if (picture.loadFromData(icon->Data.data(), static_cast<uint>(icon->Data.size()), "ICO"))
        QApplication::setWindowIcon(QIcon(picture));
}

// Qt's own texts (file dialogs, message-box buttons, context menus) in the language of the user's
// system, from the translations installed with Qt; null when there are none for that language.
std::unique_ptr<QTranslator> InstallQtTranslations()
{
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return nullptr;
    // Qt does not take ownership: the caller has to keep the translator for as long as its texts
    // are wanted.
    QCoreApplication::installTranslator(translator.get());
    return translator;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Installation

struct TQtWidgetSetInstallation::TState {
    // Null when the program brought its own application. Declared first, it is destroyed last,
    // also when the installation's constructor throws and its destructor never runs.
    std::unique_ptr<QApplication> OwnApplication;
    std::unique_ptr<QTranslator> Translations;
    std::unique_ptr<TPostedMessagePump> Pump;
    std::unique_ptr<TQtWidgetSet> WidgetSet;
};

// argc is taken by reference because QApplication keeps that reference: it must outlive the
// installation when the application is made here.
TQtWidgetSetInstallation::TQtWidgetSetInstallation(int& argc, char** argv) : FState(std::make_unique<TState>())
{
    if (GetWidgetSet() != nullptr)
        throw EInvalidOperation("A widget set is installed already");
    if (QCoreApplication::instance() == nullptr) {
        // Qt reads the environment while the application starts, so the folder has to be set
        // before.
        ProvideRuntimeFolder();
        FState->OwnApplication = std::make_unique<QApplication>(argc, argv);
    }
    else if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        throw EInvalidOperation(
            "The Qt widget set needs a QApplication, and the program has another Qt application object");
    ApplyProgramIcon();
    FState->Translations = InstallQtTranslations();
    FState->Pump = std::make_unique<TPostedMessagePump>();
    FState->WidgetSet = std::make_unique<TQtWidgetSet>();
    // Registered last, so that a failure in an earlier step leaves no pointer to a destroyed
    // widget set.
    SetWidgetSet(FState->WidgetSet.get());
}

TQtWidgetSetInstallation::~TQtWidgetSetInstallation()
{
    // Another widget set installed in the meantime stays.
    if (GetWidgetSet() == FState->WidgetSet.get())
        SetWidgetSet(nullptr);
    FState->Pump.reset();
    FlushDisposedWidgets();
    // Objects given to deleteLater, such as the QTimer of a timer peer, would otherwise wait for
    // an event loop that may not run again; they are deleted while the application still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    FState->WidgetSet.reset();
    FState->Translations.reset();  // a translator leaves the application's list as it goes
    FState->OwnApplication.reset();
}

bool TQtWidgetSetInstallation::OwnsApplication() const { return FState->OwnApplication != nullptr; }

// ---------------------------------------------------------------------------------------------
// Shares

namespace {

// The installation the shares made; it lives while one of them does.
std::weak_ptr<TQtWidgetSetInstallation>& SharedInstallation()
{
    // Weak, so that this static does not itself keep the installation alive; after the last share
    // is gone, lock() gives null and the next share makes a new one.
    static std::weak_ptr<TQtWidgetSetInstallation> installation;
    return installation;
}

}  // namespace

// Joins the shared installation if there is one. If a Qt widget set was installed by other means,
// the share holds nothing and does not prolong that installation's life.
TQtWidgetSetShare::TQtWidgetSetShare() : FInstallation(SharedInstallation().lock())
{
    if (FInstallation != nullptr || dynamic_cast<TQtWidgetSet*>(GetWidgetSet()) != nullptr)
        return;
    if (GetWidgetSet() != nullptr)
        throw EInvalidOperation("Another widget set than Qt's is installed");
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        throw EInvalidOperation("The Qt widget set needs the program's QApplication, and there is none");
    // The application exists already, so the arguments are not read.
    static int argc = 0;
    FInstallation = std::make_shared<TQtWidgetSetInstallation>(argc, nullptr);
    SharedInstallation() = FInstallation;
}

TQtWidgetSetShare::~TQtWidgetSetShare() = default;

// Each call probes the display servers anew; the answer is not kept.
bool QtDisplayAvailable() { return DisplayProblem().empty(); }

std::string QtNoDisplayReason() { return DisplayProblem(); }

std::unique_ptr<TQtWidgetSetInstallation> InstallQtWidgetSet(int& argc, char** argv)
{
    // Asked first because Qt would abort the program; null is the caller's cue to show
    // QtNoDisplayReason. Exceptions of the constructor pass through.
    if (!QtDisplayAvailable())
        return nullptr;
    return std::make_unique<TQtWidgetSetInstallation>(argc, argv);
}
