// What the widget set shows: a widget of the right kind per control at the control's place, the
// state pushed to it at once, images, glyphs, fonts, colours, scrolling, and a screenshot.
#include <QDir>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSet>
#include <QSlider>
#include <QToolButton>

#include <gmock/gmock.h>

#include <vcl/WidgetSet.h>
#include <vcl/qt/QtWidgetSet.h>

#include "QtSampleFormFixture.h"

namespace {

// Where the control's top-left corner lies in its form's client area.
QPoint ClientPosition(const TControl& control)
{
    // Left and Top count from the parent's client area, so each parent on the way up adds its own
    // place and the offset of its client area. The loop stops before the form, which has no parent
    // and whose Left and Top do not belong to client coordinates. A label at (5, 3) in a box at
    // (10, 20) with a client offset of (2, 2) lies at (17, 25).
    QPoint position(control.GetLeft(), control.GetTop());
    for (const TWinControl* parent = control.GetParent(); parent != nullptr && parent->GetParent() != nullptr;
         parent = parent->GetParent()) {
        const TPoint offset = parent->GetClientOffset();
        position += QPoint(parent->GetLeft() + offset.X, parent->GetTop() + offset.Y);
    }
    return position;
}

QRgb Rgb(TColor color)
{
    // ColorToRGB first turns system colours such as clBtnFace into real ones. The result has red
    // in its lowest byte and blue in the third, the reverse of QRgb: clRed is 0x0000FF and becomes
    // qRgb(255, 0, 0). qRgb also sets full alpha, which direct comparisons with pixels rely on.
    const std::uint32_t bgr = ColorToRGB(color);
    return qRgb(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                static_cast<int>((bgr >> 16) & 0xFF));
}

// True when some pixel of the square around the point has the colour.
bool HasColourNear(const QImage& image, QPoint centre, int radius, QRgb colour)
{
    // Radius 3 searches 7 by 7 pixels. Points outside the image are skipped, and the masks drop
    // the alpha byte so that only the colour counts.
    for (int y = centre.y() - radius; y <= centre.y() + radius; ++y)
        for (int x = centre.x() - radius; x <= centre.x() + radius; ++x)
            if (image.valid(x, y) && (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                return true;
    return false;
}

} // namespace

TEST_F(QtSampleFormTest, EveryControlHasAWidgetOfItsKindAtItsBounds)
{
    ShowForm();
    QWidget* window = WindowOf(*Form);
    EXPECT_EQ(window->size(), QSize(Form->GetClientWidth(), Form->GetClientHeight()));
    EXPECT_EQ(window->windowTitle(), "Klangprobe");

    // className() names the nearest class that has a meta object of its own, so "QWidget" also
    // matches a subclass declared without Q_OBJECT.
    const struct {
        const TControl* Control;
        const char* QtClass;
    } cases[] = {
        {Form->GroupBoxFile, "QGroupBox"},      {Form->ScrollBoxFile, "QWidget"},
        {Form->LabelFile, "QLabel"},            {Form->PanelModus, "QWidget"},
        {Form->LabelMode, "QLabel"},            {Form->RadioGroupRate, "QGroupBox"},
        {Form->ToolBar1, "QWidget"},            {Form->ToolButtonPlay, "QToolButton"},
        {Form->ToolButtonPause, "QToolButton"}, {Form->SpeedButtonMute, "QToolButton"},
        {Form->PanelSliders, "QWidget"},        {Form->TrackBarLoudness, "QSlider"},
        {Form->TrackBarBalance, "QSlider"},     {Form->ButtonOk, "QPushButton"},
        {Form->ButtonCancel, "QPushButton"},
    };
    for (const auto& c : cases) {
        // Adds the control's name to a failure, which would otherwise not tell which row of the
        // table it came from.
        SCOPED_TRACE(c.Control->GetName());
        QWidget* widget = Widget(*c.Control);
        ASSERT_NE(widget, nullptr);
        EXPECT_STREQ(widget->metaObject()->className(), c.QtClass);
        // Two independent sums are compared: Qt's, through the nested widgets, and the one
        // ClientPosition makes from the controls alone. A client offset left out on one side shows
        // up as a shifted rectangle.
        EXPECT_EQ(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()),
                  QRect(ClientPosition(*c.Control), QSize(c.Control->GetWidth(), c.Control->GetHeight())));
        EXPECT_TRUE(widget->isVisible());
    }
    // A separator is a gap.
    EXPECT_FALSE(Widget(*Form->ToolButtonGap)->isVisible());
}

TEST_F(QtSampleFormTest, StateChangesShowAtOnce)
{
    ShowForm();
    // The widgets are fetched before the changes and read after them, so a change has to update
    // the existing widget. Replacing it would leave these pointers dangling.
    auto* label = Widget<QLabel>(*Form->LabelMode);
    auto* ok = Widget<QPushButton>(*Form->ButtonOk);
    auto* play = Widget<QToolButton>(*Form->ToolButtonPlay);
    auto* slider = Widget<QSlider>(*Form->TrackBarBalance);
    auto* groupBox = Widget<QGroupBox>(*Form->GroupBoxFile);

    Form->LabelMode->SetCaption("Stereo");
    Form->ButtonOk->SetEnabled(false);
    Form->ToolButtonPlay->SetDown(true);
    Form->TrackBarBalance->SetPosition(80);
    Form->RadioGroupRate->SetItemIndex(1);
    Form->GroupBoxFile->SetCaption("Keine Datei");
    Form->ButtonCancel->SetBounds(120, 190, 90, 30);
    Form->SetCaption("Neuer Titel");
    Form->PanelModus->SetEnabled(false);
    Form->LabelBalance->SetVisible(false);

    // No event has been handled in between.
    EXPECT_EQ(label->text(), "Stereo");
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_TRUE(play->isChecked());
    EXPECT_FALSE(Widget<QToolButton>(*Form->ToolButtonStop)->isChecked());  // released by its group
    EXPECT_EQ(slider->value(), 80);
    // The radio buttons are found by object name, the group's name plus the item's index counted
    // from 0. ItemIndex 1 is therefore "Item1", and Item3 must have lost its check.
    EXPECT_TRUE(WindowOf(*Form)->findChild<QRadioButton*>("RadioGroupRate.Item1")->isChecked());
    EXPECT_FALSE(WindowOf(*Form)->findChild<QRadioButton*>("RadioGroupRate.Item3")->isChecked());
    EXPECT_EQ(groupBox->title(), "Keine Datei");
    EXPECT_EQ(Widget(*Form->ButtonCancel)->geometry(), QRect(120, 190, 90, 30));
    EXPECT_EQ(WindowOf(*Form)->windowTitle(), "Neuer Titel");
    EXPECT_FALSE(play->isEnabled());  // follows its disabled parent
    EXPECT_FALSE(Widget(*Form->LabelBalance)->isVisible());
}

TEST_F(QtSampleFormTest, HintsBecomeTooltipsWhereShowHintIsSet)
{
    ShowForm();
    EXPECT_EQ(Widget(*Form->ToolButtonPlay)->toolTip(), "Play");
    EXPECT_EQ(Widget(*Form->TrackBarLoudness)->toolTip(), "Wiedergabelautstärke");
    // A hint may have two parts: the text before the bar is the short one for the tooltip, the
    // rest is the long one and must not appear here.
    Form->SpeedButtonMute->SetHint("Stumm|Schaltet den Ton ab");
    EXPECT_EQ(Widget(*Form->SpeedButtonMute)->toolTip(), "Stumm");
    // The hint text itself is left alone; switching ShowHint off must be enough to empty the
    // tooltip.
    Form->SpeedButtonMute->SetShowHint(false);
    EXPECT_EQ(Widget(*Form->SpeedButtonMute)->toolTip(), "");
}

TEST_F(QtSampleFormTest, TrackBarsShowRangeStepsTicksAndOrientation)
{
    ShowForm();
    auto* loudness = Widget<QSlider>(*Form->TrackBarLoudness);
    auto* balance = Widget<QSlider>(*Form->TrackBarBalance);
    EXPECT_EQ(loudness->orientation(), Qt::Vertical);
    // Qt puts the minimum of a vertical slider at the bottom unless the appearance is inverted. A
    // horizontal one already starts at the left, so it must stay as it is.
    EXPECT_TRUE(loudness->invertedAppearance());  // the minimum at the top
    EXPECT_EQ(balance->orientation(), Qt::Horizontal);
    EXPECT_FALSE(balance->invertedAppearance());
    for (QSlider* slider : {loudness, balance}) {
        EXPECT_EQ(slider->minimum(), 0);
        EXPECT_EQ(slider->maximum(), 100);
        EXPECT_EQ(slider->singleStep(), 5);
        EXPECT_EQ(slider->pageStep(), 20);
        EXPECT_EQ(slider->tickPosition(), QSlider::TicksBothSides);
        EXPECT_EQ(slider->tickInterval(), 10);
    }
    EXPECT_EQ(balance->value(), 50);

    // A tick at every one of 65535 positions would be a solid bar: they are thinned out.
    Form->TrackBarBalance->SetMax(65535);
    Form->TrackBarBalance->SetFrequency(1);
    // With more than 1000 positions between ticks, at most 66 ticks remain on the range of 0 to
    // 65535.
    EXPECT_GT(balance->tickInterval(), 1000);
    Form->TrackBarBalance->SetTickStyle(tsNone);
    EXPECT_EQ(balance->tickPosition(), QSlider::NoTicks);
}

TEST_F(QtSampleFormTest, ToolButtonsShowTheirImagesAndSpeedButtonsTheirGlyphs)
{
    ShowForm();
    auto* play = Widget<QToolButton>(*Form->ToolButtonPlay);
    ASSERT_FALSE(play->icon().isNull());
    EXPECT_EQ(play->iconSize(), QSize(16, 16));
    const QImage playImage = play->icon().pixmap(16, 16).toImage();
    EXPECT_EQ(playImage.pixel(6, 8), qRgb(0, 160, 0));  // the green triangle
    EXPECT_EQ(qAlpha(playImage.pixel(0, 0)), 0);        // masked out

    auto* mute = Widget<QToolButton>(*Form->SpeedButtonMute);
    ASSERT_FALSE(mute->icon().isNull());
    // QIcon makes up a disabled picture when it is given none. Reading both modes at the same
    // pixel, black in one and grey in the other, shows that the glyph's own second picture is
    // used.
    const QImage normal = mute->icon().pixmap(16, 16, QIcon::Normal).toImage();
    const QImage disabled = mute->icon().pixmap(16, 16, QIcon::Disabled).toImage();
    EXPECT_EQ(qAlpha(normal.pixel(0, 15)), 0);  // the lower-left pixel's colour is transparent
    EXPECT_EQ(normal.pixel(3, 7), qRgb(255, 255, 0));
    // The disabled picture is the glyph's second half, grey where the first is black.
    EXPECT_EQ(normal.pixel(8, 7), qRgb(0, 0, 0));
    EXPECT_EQ(disabled.pixel(8, 7), qRgb(128, 128, 128));

    // An index of -1 stands for no image, so the icon has to be taken away and not just left as it
    // was.
    Form->ToolButtonPlay->SetImageIndex(-1);
    EXPECT_TRUE(play->icon().isNull());
}

TEST_F(QtSampleFormTest, FontsAndColoursFollowTheControls)
{
    ShowForm();
    QWidget* label = Widget(*Form->LabelMode);
    EXPECT_EQ(label->font().pixelSize(), 11);
    EXPECT_FALSE(QFontInfo(label->font()).family().isEmpty());
    EXPECT_FALSE(QFontInfo(label->font()).fixedPitch());  // "MS Sans Serif" falls back to a sans font
    // Labels size themselves with Qt's measure of their text.
    EXPECT_EQ(Form->LabelMode->GetWidth(), QFontMetrics(label->font()).horizontalAdvance("Modus"));

    EXPECT_EQ(WindowOf(*Form)->palette().color(QPalette::Window).rgb(), Rgb(clBtnFace));
    EXPECT_EQ(Widget(*Form->ScrollBoxFile)->palette().color(QPalette::Window).rgb(), Rgb(clWhite));

    Form->GetFont()->SetStyle({fsBold});
    // A negative height gives the size of the characters in pixels, so -14 must become a pixel
    // size of 14.
    Form->GetFont()->SetHeight(-14);
    EXPECT_TRUE(label->font().bold());  // children follow the form's font
    EXPECT_EQ(label->font().pixelSize(), 14);
    // A QFont has no colour, so this part of the control's font has to reach the widget through
    // its palette.
    Form->LabelMode->GetFont()->SetColor(clRed);
    EXPECT_EQ(label->palette().color(QPalette::WindowText).rgb(), qRgb(255, 0, 0));
}

TEST_F(QtSampleFormTest, ScrollBoxScrollsItsContentHorizontallyOnly)
{
    ShowForm();
    QWidget* box = Widget(*Form->ScrollBoxFile);
    QScrollBar* horz = nullptr;
    QScrollBar* vert = nullptr;
    // The order of findChildren says nothing about which bar is which, so they are told apart by
    // orientation. The conditional yields one of the two pointers itself, and the bar is assigned
    // to that.
    for (QScrollBar* bar : box->findChildren<QScrollBar*>())
        (bar->orientation() == Qt::Horizontal ? horz : vert) = bar;
    ASSERT_NE(horz, nullptr);
    ASSERT_NE(vert, nullptr);
    const int clientWidth = Form->ScrollBoxFile->GetClientWidth();
    EXPECT_TRUE(horz->isVisible());  // a range of 400 exceeds the client width
    EXPECT_FALSE(vert->isVisible()); // hidden by the record
    // The maximum is the last position that still fills the view, so maximum and page together
    // make up the whole range. With a client width of 150 the bar runs to 250 and pages by 150.
    EXPECT_EQ(horz->maximum(), 400 - clientWidth);
    EXPECT_EQ(horz->pageStep(), clientWidth);

    QWidget* label = Widget(*Form->LabelFile);
    const QPoint before = label->mapTo(box, QPoint(0, 0));
    horz->triggerAction(QAbstractSlider::SliderPageStepAdd);  // as a click on the bar's track
    const int position = Form->ScrollBoxFile->GetHorzScrollBar()->GetPosition();
    // One page is a client width, but the bar stops at its maximum. With a client width of 250 the
    // maximum is 150, so the page step ends at 150 and not at 250.
    EXPECT_EQ(position, std::min(clientWidth, 400 - clientWidth));
    EXPECT_EQ(horz->value(), position);
    // The content moves left as the position grows, hence the minus; the vertical place must not
    // change.
    EXPECT_EQ(label->mapTo(box, QPoint(0, 0)), before - QPoint(position, 0));
    EXPECT_EQ(Form->LabelFile->GetLeft(), 0);  // the control keeps its place in the content

    // A range that fits hides the bar.
    Form->ScrollBoxFile->GetHorzScrollBar()->SetRange(100);
    EXPECT_FALSE(horz->isVisible());
    // The offset has to return to 0 together with the bar, or the content would stay shifted with
    // nothing left to scroll it back.
    EXPECT_EQ(label->mapTo(box, QPoint(0, 0)), before);
}

TEST_F(QtSampleFormTest, ScreenshotShowsTheControlsAtTheirPlaces)
{
    ShowForm();
    QWidget* window = WindowOf(*Form);
    // grab() has the window and its children paint themselves into a pixmap, so the picture does
    // not depend on what else is on the screen.
    const QImage shot = window->grab().toImage();
    // mkpath also succeeds when the directory exists already. The picture is saved before its
    // pixels are checked, so it can be looked at when one of those checks fails.
    ASSERT_TRUE(QDir().mkpath(SCREENSHOT_DIR));
    ASSERT_TRUE(shot.save(QString(SCREENSHOT_DIR) + "/QtSampleForm.png"));

    EXPECT_EQ(shot.size(), QSize(Form->GetClientWidth(), Form->GetClientHeight()));
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            colours.insert(shot.pixel(x, y));
    // A blank or flat drawing has only a handful of colours; the images and the smoothed edges of
    // the text bring many more.
    EXPECT_GT(colours.size(), 50);

    // The form's face between the buttons; the raised outer and lowered inner bevel of a panel.
    const QPoint panel = ClientPosition(*Form->PanelSliders);
    const QSize panelSize(Form->PanelSliders->GetWidth(), Form->PanelSliders->GetHeight());
    const QPoint betweenButtons = ClientPosition(*Form->ButtonFail) + QPoint(Form->ButtonFail->GetWidth() + 10, 10);
    EXPECT_EQ(shot.pixel(betweenButtons), Rgb(clBtnFace));
    // The outer bevel is light at the top left and dark at the bottom right, the inner one, a
    // pixel further in, the other way round. Pixels count from 0: in a panel of 100 by 40 the
    // outer corner is (99, 39) and the inner one (98, 38).
    EXPECT_EQ(shot.pixel(panel), Rgb(clBtnHighlight));
    EXPECT_EQ(shot.pixel(panel + QPoint(panelSize.width() - 1, panelSize.height() - 1)), Rgb(clBtnShadow));
    EXPECT_EQ(shot.pixel(panel + QPoint(1, 1)), Rgb(clBtnShadow));
    EXPECT_EQ(shot.pixel(panel + QPoint(panelSize.width() - 2, panelSize.height() - 2)), Rgb(clBtnHighlight));
    // The scroll box's white client area, right of the file name.
    const QPoint file = ClientPosition(*Form->LabelFile);
    // A long file name can fill the whole client area and leave no white beside it, so the check
    // is then skipped. With a label of 80 in a client width of 100, the pixel read is at 81.
    if (Form->LabelFile->GetWidth() + 2 < Form->ScrollBoxFile->GetClientWidth()) {
        EXPECT_EQ(shot.pixel(file + QPoint(Form->LabelFile->GetWidth() + 1, 2)), Rgb(clWhite));
    }
    // The image of the play button and the file name's dark text.
    const QPoint play = ClientPosition(*Form->ToolButtonPlay) +
                        QPoint(Form->ToolButtonPlay->GetWidth() / 2, Form->ToolButtonPlay->GetHeight() / 2);
    // The style decides exactly where the icon sits in the button, so a small square around the
    // centre is searched instead of one fixed pixel.
    EXPECT_TRUE(HasColourNear(shot, play, 3, qRgb(0, 160, 0)));
    int dark = 0;
    // Only the visible part of the label is read, as a name wider than the scroll box is cut off
    // there. Each comparison adds 1 for a pixel darker than 100 of 255.
    for (int x = 0; x < std::min(Form->LabelFile->GetWidth(), Form->ScrollBoxFile->GetClientWidth()); ++x)
        for (int y = 0; y < Form->LabelFile->GetHeight(); ++y)
            dark += qGray(shot.pixel(file + QPoint(x, y))) < 100;
    EXPECT_GT(dark, 50);
}

TEST(QtWidgetSet, RemovingTheWidgetSetTakesTheWindowsAwayAndBringsThemBack)
{
    TQtSampleForm form(nullptr);
    form.Show();
    form.TrackBarBalance->SetPosition(70);
    ASSERT_NE(WindowOf(form), nullptr);
    // Kept so that the same widget set can be put back; the other tests in this process need it
    // too.
    TWidgetSet* widgetSet = GetWidgetSet();
    SetWidgetSet(nullptr);
    // Only non-fatal checks may stand between removing and restoring the widget set. A fatal one
    // would leave the test early, with no widget set installed for the tests after it.
    EXPECT_EQ(WindowOf(form), nullptr);
    EXPECT_EQ(form.GetPeer(), nullptr);
    form.TrackBarBalance->SetPosition(90);  // without a widget set, only the object changes

    SetWidgetSet(widgetSet);
    ASSERT_NE(WindowOf(form), nullptr);
    // The widget is looked up again because the earlier one went with its window. Its value is 90
    // and not 70, so the new window was filled from the control's present state.
    EXPECT_EQ(WidgetOf<QSlider>(form, *form.TrackBarBalance)->value(), 90);
}

TEST(QtWidgetSet, IsInstalledOnceAndNeedsADisplay)
{
    int argc = 1;
    char name[] = "vcl_qt_tests";
    char* argv[] = {name, nullptr};
    // The process already has the installation these tests run on, so a second one has to be
    // refused.
    EXPECT_THROW(TQtWidgetSetInstallation(argc, argv), EInvalidOperation);

    const QByteArray saved[] = {qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY")};
    const char* names[] = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"};
    // All three have to go, since what is left of them could still count as a display.
    for (const char* variable : names)
        qunsetenv(variable);
    EXPECT_FALSE(QtDisplayAvailable());
    // Without a display the function answers with null, where the constructor above throws.
    EXPECT_EQ(InstallQtWidgetSet(argc, argv), nullptr);
    // The offscreen platform needs no display server, so this variable is enough while the other
    // two are still unset.
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    EXPECT_TRUE(QtDisplayAvailable());
    for (int i = 0; i < 3; ++i) {
        // qgetenv returns an empty array for a variable that was not set. Such a one is removed
        // again rather than left behind as set but empty. Both arrays list the variables in the
        // same order, which the shared index depends on.
        if (saved[i].isEmpty())
            qunsetenv(names[i]);
        else
            qputenv(names[i], saved[i]);
    }
}
