/*
 * Shows push buttons, tool bars, tool buttons and speed buttons as Qt widgets. A click travels
 * from Qt's clicked signal through Enter into the control's UserClick. State travels the other
 * way: Apply is told which aspect to show, reads it from the control and sets it on the widget.
 * Each Apply here runs the base class's handling first and then adds what its own kind of button
 * needs.
 */
#include <QIcon>
#include <QPixmap>

#include "QtConvert.h"
#include "QtPeers.h"

namespace {

QPixmap ToPixmap(const TPixels& pixels) { return QPixmap::fromImage(ToQImage(pixels)); }

// A tool button of the kind the class library's tool and speed buttons need: never focused (they
// are graphic controls), checked only when the peer says so.
TLockedToolButton* NewLockedToolButton()
{
    auto* button = new TLockedToolButton;
    // Qt ignores setChecked on a button that is not checkable, so the peers could not show Down
    // without this.
    button->setCheckable(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return button;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TButtonPeer

TButtonPeer::TButtonPeer(TButton& button)
    : TQtPeer(button, new QPushButton), FButton(button), FPushButton(static_cast<QPushButton*>(Widget()))
{
    // The lambda captures this, so Agent() is given as the context object: Qt drops the connection
    // when that object is destroyed.
    QObject::connect(FPushButton, &QAbstractButton::clicked, Agent(),
                     [this] { Enter([this] { FButton.UserClick(); }); });
    Watch(FPushButton);
}

void TButtonPeer::Apply(TControlChange what)
{
    TQtPeer::Apply(what);
    if (what == TControlChange::Caption)
        FPushButton->setText(ToQString(FButton.GetCaption()));
    else if (what == TControlChange::Appearance)
        FPushButton->setDefault(FButton.GetDefault());
}

// ---------------------------------------------------------------------------------------------
// TToolBarPeer

TToolBarPeer::TToolBarPeer(TToolBar& toolBar) : TQtPeer(toolBar, new TFramedWidget)
{
    static_cast<TFramedWidget*>(Widget())->SetTopEdge(true);
}

// ---------------------------------------------------------------------------------------------
// TToolButtonPeer

TToolButtonPeer::TToolButtonPeer(TToolButton& toolButton)
    : TQtPeer(toolButton, NewLockedToolButton()), FToolButton(toolButton),
      FButton(static_cast<TLockedToolButton*>(Widget()))
{
    QObject::connect(FButton, &QAbstractButton::clicked, Agent(),
                     [this] { Enter([this] { FToolButton.UserClick(); }); });
}

void TToolButtonPeer::Apply(TControlChange what)
{
    TQtPeer::Apply(what);
    if (what == TControlChange::Value) {
        // setChecked does not emit clicked, so showing the state cannot come back as a UserClick.
        FButton->setChecked(FToolButton.GetDown());
    } else if (what == TControlChange::Appearance) {
        ShowImage();
        // The style is read together with visibility, so an Appearance change can hide or show the
        // button as well.
        ApplyVisible();
    }
}

void TToolButtonPeer::ApplyVisible()
{
    const TToolButtonStyle style = FToolButton.GetStyle();
    // A visible control of another style keeps its widget hidden; only tbsButton and tbsCheck show
    // one.
    FButton->setVisible(FToolButton.GetVisible() && (style == tbsButton || style == tbsCheck));
}

void TToolButtonPeer::ShowImage()
{
    const TToolBar* bar = FToolButton.GetToolBar();
    const TImageList* images = bar != nullptr ? bar->GetImages() : nullptr;
    const int index = FToolButton.GetImageIndex();
    // With three images, indexes 0 to 2 are drawn, while -1 and 3 clear the icon. Clearing matters
    // because the widget would otherwise keep the picture it had before.
    if (images == nullptr || index < 0 || index >= images->GetCount()) {
        FButton->setIcon(QIcon());
        return;
    }
    FButton->setIconSize(QSize(images->GetWidth(), images->GetHeight()));
    FButton->setIcon(QIcon(ToPixmap(images->GetImage(index))));
}

// ---------------------------------------------------------------------------------------------
// TSpeedButtonPeer

namespace {

// The values are the picture indexes passed to GetGlyphPicture, so their order matters.
enum TGlyphPicture { gpUp, gpDisabled, gpClicked, gpDown };

}  // namespace

TSpeedButtonPeer::TSpeedButtonPeer(TSpeedButton& speedButton)
    : TQtPeer(speedButton, NewLockedToolButton()), FSpeedButton(speedButton),
      FButton(static_cast<TLockedToolButton*>(Widget()))
{
    QObject::connect(FButton, &QAbstractButton::clicked, Agent(),
                     [this] { Enter([this] { FSpeedButton.UserClick(); }); });
}

void TSpeedButtonPeer::Apply(TControlChange what)
{
    TQtPeer::Apply(what);
    switch (what) {
    case TControlChange::Value:
        FButton->setChecked(FSpeedButton.GetDown());
        // gpDown is 3, so a change of Down rebuilds the icon only from four glyphs on, when index
        // 3 exists.
        if (FSpeedButton.GetNumGlyphs() > gpDown)
            ShowGlyph();
        break;
    case TControlChange::Caption:
        FButton->setText(ToQString(FSpeedButton.GetCaption()));
        // The button starts out icon-only, which would hide the text, so the style has to follow
        // the caption in both directions.
        FButton->setToolButtonStyle(FSpeedButton.GetCaption().empty() ? Qt::ToolButtonIconOnly
                                                                      : Qt::ToolButtonTextBesideIcon);
        break;
    case TControlChange::Appearance:
        FButton->setAutoRaise(FSpeedButton.GetFlat());
        ShowGlyph();
        break;
    default:
        break;
    }
}

void TSpeedButtonPeer::ShowGlyph()
{
    const TPixels up = FSpeedButton.GetGlyphPicture(gpUp);
    if (up.Empty()) {
        FButton->setIcon(QIcon());
        return;
    }
    // The down picture replaces the up picture as the icon's normal one instead of being added as
    // a separate state. The icon therefore has to be built again when Down changes. An empty down
    // picture falls back to the up picture.
    const TPixels down = FSpeedButton.GetDown() ? FSpeedButton.GetGlyphPicture(gpDown) : TPixels();
    QIcon icon;
    icon.addPixmap(ToPixmap(down.Empty() ? up : down), QIcon::Normal);
    // Without a picture of its own for the disabled state, Qt derives one from the normal picture.
    if (const TPixels disabled = FSpeedButton.GetGlyphPicture(gpDisabled); !disabled.Empty())
        icon.addPixmap(ToPixmap(disabled), QIcon::Disabled);
    FButton->setIconSize(QSize(up.Width, up.Height));
    FButton->setIcon(icon);
}
