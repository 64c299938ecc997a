// User input through the real widgets: clicks, radio picks, keys and drags take the class
// library's own paths, and Qt's own handling changes nothing behind them.
#include <QMessageBox>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolButton>

#include <gmock/gmock.h>

#include "QtSampleFormFixture.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

QRadioButton* RadioButton(const TForm& form, const TRadioGroup& group, int index)
{
    const std::string name = group.GetName() + ".Item" + std::to_string(index);
    return WindowOf(form)->findChild<QRadioButton*>(QString::fromStdString(name));
}

// The middle of the slider's handle, as the style draws it.
QPoint HandleCentre(const QSlider& slider)
{
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.subControls = QStyle::SC_None;
    option.activeSubControls = QStyle::SC_None;
    option.orientation = slider.orientation();
    option.maximum = slider.maximum();
    option.minimum = slider.minimum();
    option.tickPosition = slider.tickPosition();
    option.tickInterval = slider.tickInterval();
    option.upsideDown = slider.orientation() == Qt::Horizontal ? slider.invertedAppearance()
                                                               : !slider.invertedAppearance();
    option.direction = Qt::LeftToRight;
    option.sliderPosition = slider.sliderPosition();
    option.sliderValue = slider.value();
    option.singleStep = slider.singleStep();
    option.pageStep = slider.pageStep();
    return slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider).center();
}

} // namespace

TEST_F(QtSampleFormTest, CheckToolButtonsGoDownBeforeTheirClickAndKeepTheirGroupsRules)
{
    ShowForm();
    auto* play = Widget<QToolButton>(*Form->ToolButtonPlay);
    auto* stop = Widget<QToolButton>(*Form->ToolButtonStop);
    auto* pause = Widget<QToolButton>(*Form->ToolButtonPause);
    auto* record = Widget<QToolButton>(*Form->ToolButtonRecord);
    ASSERT_TRUE(stop->isChecked());

    QTest::mouseClick(play, Qt::LeftButton);  // releases Stop, its group's other button
    QTest::mouseClick(play, Qt::LeftButton);  // a grouped down button stays down without AllowAllUp
    QTest::mouseClick(pause, Qt::LeftButton);
    QTest::mouseClick(pause, Qt::LeftButton);
    QTest::mouseClick(record, Qt::LeftButton);  // disabled

    EXPECT_THAT(Form->Journal, ElementsAre("ToolButtonPlay down", "ToolButtonPlay down", "ToolButtonPause down",
                                           "ToolButtonPause up"));
    EXPECT_TRUE(Form->ToolButtonPlay->GetDown());
    EXPECT_FALSE(Form->ToolButtonStop->GetDown());
    EXPECT_FALSE(Form->ToolButtonRecord->GetDown());
    // The native check states are the controls' Down, never toggled by Qt on its own.
    for (const TToolButton* button :
         {Form->ToolButtonPlay, Form->ToolButtonStop, Form->ToolButtonPause, Form->ToolButtonRecord})
        EXPECT_EQ(Widget<QToolButton>(*button)->isChecked(), button->GetDown()) << button->GetName();
}

TEST_F(QtSampleFormTest, SpeedButtonLatchesInItsGroupAndGoesUpWithAllowAllUp)
{
    ShowForm();
    auto* mute = Widget<QToolButton>(*Form->SpeedButtonMute);
    QTest::mouseClick(mute, Qt::LeftButton);
    EXPECT_TRUE(mute->isChecked());
    QTest::mouseClick(mute, Qt::LeftButton);
    EXPECT_FALSE(mute->isChecked());
    Form->SpeedButtonMute->SetAllowAllUp(false);
    QTest::mouseClick(mute, Qt::LeftButton);
    QTest::mouseClick(mute, Qt::LeftButton);  // stays down now
    EXPECT_TRUE(mute->isChecked());
    EXPECT_THAT(Form->Journal, ElementsAre("SpeedButtonMute down", "SpeedButtonMute up", "SpeedButtonMute down",
                                           "SpeedButtonMute down"));
}

TEST_F(QtSampleFormTest, RadioPickSetsTheItemThenRunsOnClick)
{
    ShowForm();
    QTest::mouseClick(RadioButton(*Form, *Form->RadioGroupRate, 0), Qt::LeftButton);
    QTest::mouseClick(RadioButton(*Form, *Form->RadioGroupRate, 0), Qt::LeftButton);  // the chosen item again
    EXPECT_THAT(Form->Journal, ElementsAre("RadioGroupRate item 0"));
    EXPECT_EQ(Form->RadioGroupRate->GetItemIndex(), 0);

    // The arrows pick the neighbouring item, wrapping around.
    QTest::keyClick(RadioButton(*Form, *Form->RadioGroupRate, 0), Qt::Key_Down);
    QTest::keyClick(RadioButton(*Form, *Form->RadioGroupRate, 1), Qt::Key_Up);
    QTest::keyClick(RadioButton(*Form, *Form->RadioGroupRate, 0), Qt::Key_Up);
    EXPECT_THAT(Form->Journal, ElementsAre("RadioGroupRate item 0", "RadioGroupRate item 1", "RadioGroupRate item 0",
                                           "RadioGroupRate item 3"));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(RadioButton(*Form, *Form->RadioGroupRate, i)->isChecked(), i == 3) << i;

    // A group that takes no input keeps its item, natively too.
    Form->Journal.clear();
    Form->RadioGroupRate->SetEnabled(false);
    QTest::mouseClick(RadioButton(*Form, *Form->RadioGroupRate, 1), Qt::LeftButton);
    EXPECT_THAT(Form->Journal, IsEmpty());
    EXPECT_FALSE(RadioButton(*Form, *Form->RadioGroupRate, 1)->isChecked());
}

// A key on a track bar: the key-down handler sees it first, then the track bar acts on the key
// as the handler left it; Qt's own slider keys never move it.
struct TTrackBarKeyCase {
    const char* Name;
    bool Vertical;
    Qt::Key Key;
    int Start;
    int Expected;
    const char* Seen;  // the key code the handler saw
};

void PrintTo(const TTrackBarKeyCase& c, std::ostream* os) { *os << c.Name; }

class QtTrackBarKeyTest : public QtSampleFormTest, public testing::WithParamInterface<TTrackBarKeyCase> {};

TEST_P(QtTrackBarKeyTest, KeyGoesThroughTheHandlerToTheTrackBar)
{
    const TTrackBarKeyCase& c = GetParam();
    ShowForm();
    TTrackBar* bar = c.Vertical ? Form->TrackBarLoudness : Form->TrackBarBalance;
    bar->SetPosition(c.Start);
    Form->Journal.clear();
    auto* slider = Widget<QSlider>(*bar);

    QTest::keyClick(slider, c.Key);

    std::vector<std::string> expected = {bar->GetName() + " key " + c.Seen};
    if (c.Expected != c.Start)
        expected.push_back(bar->GetName() + " position " + std::to_string(c.Expected));
    EXPECT_EQ(Form->Journal, expected);
    EXPECT_EQ(bar->GetPosition(), c.Expected);
    EXPECT_EQ(slider->value(), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, QtTrackBarKeyTest,
    testing::Values(
        // The vertical loudness bar: its minimum at the top, the arrows left and right filtered out.
        TTrackBarKeyCase{"LoudnessDown", true, Qt::Key_Down, 50, 55, "40"},
        TTrackBarKeyCase{"LoudnessUp", true, Qt::Key_Up, 50, 45, "38"},
        TTrackBarKeyCase{"LoudnessLeftFiltered", true, Qt::Key_Left, 50, 50, "37"},
        TTrackBarKeyCase{"LoudnessRightFiltered", true, Qt::Key_Right, 50, 50, "39"},
        TTrackBarKeyCase{"LoudnessPageDown", true, Qt::Key_PageDown, 50, 70, "34"},
        TTrackBarKeyCase{"LoudnessPageUpClamped", true, Qt::Key_PageUp, 10, 0, "33"},
        TTrackBarKeyCase{"LoudnessHome", true, Qt::Key_Home, 50, 0, "36"},
        TTrackBarKeyCase{"LoudnessEnd", true, Qt::Key_End, 50, 100, "35"},
        // The horizontal balance bar: Page Up and Page Down swapped, up and down arrow filtered out.
        TTrackBarKeyCase{"BalancePageUpSwapped", false, Qt::Key_PageUp, 50, 70, "33"},
        TTrackBarKeyCase{"BalancePageDownSwapped", false, Qt::Key_PageDown, 50, 30, "34"},
        TTrackBarKeyCase{"BalanceUpFiltered", false, Qt::Key_Up, 50, 50, "38"},
        TTrackBarKeyCase{"BalanceDownFiltered", false, Qt::Key_Down, 50, 50, "40"},
        TTrackBarKeyCase{"BalanceRightClamped", false, Qt::Key_Right, 98, 100, "39"},
        TTrackBarKeyCase{"BalanceLeft", false, Qt::Key_Left, 50, 45, "37"},
        TTrackBarKeyCase{"BalanceOtherKey", false, Qt::Key_A, 50, 50, "65"}),
    [](const testing::TestParamInfo<TTrackBarKeyCase>& info) { return info.param.Name; });

TEST_F(QtSampleFormTest, DraggingATrackBarMovesItThroughTheClassLibrary)
{
    ShowForm();
    for (TTrackBar* bar : {Form->TrackBarLoudness, Form->TrackBarBalance}) {
        SCOPED_TRACE(bar->GetName());
        auto* slider = Widget<QSlider>(*bar);
        const int start = bar->GetPosition();
        Form->Journal.clear();
        const QPoint from = HandleCentre(*slider);
        // Down the vertical bar, to the right on the horizontal one: towards the maximum both times.
        const QPoint to = from + (bar->GetOrientation() == trVertical ? QPoint(0, 20) : QPoint(20, 0));
        QTest::mousePress(slider, Qt::LeftButton, {}, from);
        QTest::mouseMove(slider, (from + to) / 2);
        QTest::mouseMove(slider, to);
        QTest::mouseRelease(slider, Qt::LeftButton, {}, to);

        EXPECT_GT(bar->GetPosition(), start);
        EXPECT_EQ(slider->value(), bar->GetPosition());
        ASSERT_FALSE(Form->Journal.empty());
        EXPECT_EQ(Form->Journal.back(), bar->GetName() + " position " + std::to_string(bar->GetPosition()));
    }
}

TEST_F(QtSampleFormTest, AnExceptionOfAHandlerIsShownInAnErrorBox)
{
    ShowForm();
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    TTimedScript script;
    script.Step("the error box", [] { return VisibleTopLevel<QMessageBox>() != nullptr; },
                [&] {
                    QMessageBox* box = VisibleTopLevel<QMessageBox>();
                    text = box->text();
                    icon = box->icon();
                    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
                });
    script.Start();
    QTest::mouseClick(Widget(*Form->ButtonFail), Qt::LeftButton);  // returns once the box is closed
    EXPECT_TRUE(script.Done()) << script.Failure();
    EXPECT_EQ(text, "Der Knopf ist kaputt.");
    EXPECT_EQ(icon, QMessageBox::Critical);
}
