// ShowPosition of both components: kept as given, set by a layout record's value, handed to the
// panel at Execute, and the dialog form growing by the panel's position row with the buttons
// below it.
#include "ComponentsTestSupport.h"

#include <mmsystem/Diagnostics.h>

#include <optional>

namespace {

constexpr int kRow = TTonwerkFrameKomp::PositionRowHeight;

// The dialog's geometry: form height, panel height, the buttons' top.
struct TDialogShape {
    int FormHeight;
    int PanelHeight;
    int ButtonTop;
    friend bool operator==(const TDialogShape&, const TDialogShape&) = default;
};
void PrintTo(const TDialogShape& s, std::ostream* os)
{
    *os << "{form " << s.FormHeight << ", panel " << s.PanelHeight << ", buttons at " << s.ButtonTop << "}";
}
TDialogShape ShapeOf(const TFormSoundDlg& form)
{
    EXPECT_EQ(form.Button1->GetTop(), form.Button2->GetTop());
    // Nothing clipped: the buttons lie below the panel and inside the client area.
    EXPECT_GE(form.Button1->GetTop(), form.TonwerkFrameKomp1->GetTop() + form.TonwerkFrameKomp1->GetHeight());
    EXPECT_LE(form.Button1->GetTop() + form.Button1->GetHeight(), form.GetClientHeight());
    return {form.GetHeight(), form.TonwerkFrameKomp1->GetHeight(), form.Button1->GetTop()};
}
constexpr TDialogShape kWithoutRow{245, 190, 192};
constexpr TDialogShape kWithRow{245 + kRow, 190 + kRow, 192 + kRow};

template <class C>
class TShowPositionProperty : public TComponentsTest {};
using TComponentTypes = testing::Types<TTonwerkForm, TTonwerkDlg>;
TYPED_TEST_SUITE(TShowPositionProperty, TComponentTypes);

TYPED_TEST(TShowPositionProperty, IsOffByDefaultAndTakesALayoutRecordsValue)
{
    TypeParam component(nullptr);
    EXPECT_FALSE(component.GetShowPosition());
    const TPropInfo* property = TypeParam::StaticClass().FindProperty("ShowPosition");
    ASSERT_NE(property, nullptr);
    TValue value;
    value.Kind = TValue::TKind::Ident;
    value.Str = "True";
    property->SetValue(&component, value);
    EXPECT_TRUE(component.GetShowPosition());
    value.Str = "False";
    property->SetValue(&component, value);
    EXPECT_FALSE(component.GetShowPosition());
}

using TShowPositionTest = TComponentsTest;

TEST_F(TShowPositionTest, TheModalDialogGrowsByTheRowAndItsPanelShowsIt)
{
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        TTonwerkDlg dlg(nullptr);
        dlg.SetShowPosition(on);
        std::optional<TDialogShape> shape;
        bool panelShows = false;
        Ui.ActInModal([&](TForm& form) {
            auto& dialog = dynamic_cast<TFormSoundDlg&>(form);
            shape = ShapeOf(dialog);
            panelShows = Frame(&dialog).GetShowPosition() && Frame(&dialog).PanelPosition != nullptr;
            dialog.Button1->UserClick();
        });
        EXPECT_TRUE(dlg.Execute("", false));
        ASSERT_TRUE(shape.has_value());
        EXPECT_EQ(*shape, on ? kWithRow : kWithoutRow);
        EXPECT_EQ(panelShows, on);
    }
}

TEST_F(TShowPositionTest, TheModelessDialogFollowsThePropertyAtEveryExecute)
{
    TTonwerkForm component(nullptr);
    const AnsiString sound = WriteWave("ton.wav", std::chrono::milliseconds(3000));
    struct TStep {
        bool On;
        TDialogShape Shape;
    };
    // Again with the same value does not grow the form twice.
    for (const TStep& step : {TStep{true, kWithRow}, TStep{true, kWithRow}, TStep{false, kWithoutRow},
                              TStep{true, kWithRow}}) {
        SCOPED_TRACE(step.On ? "on" : "off");
        component.SetShowPosition(step.On);
        component.Execute(sound, false);
        ASSERT_NE(FormSoundDlg, nullptr);
        EXPECT_EQ(ShapeOf(*FormSoundDlg), step.Shape);
        EXPECT_EQ(Frame(FormSoundDlg).GetShowPosition(), step.On);
    }
    // The row is there before AutoPlay starts, so it follows the playback from its start.
    component.Execute(sound, true);
    TTonwerkFrameKomp& frame = Frame(FormSoundDlg);
    ASSERT_EQ(mciGetOpenDeviceCount(), 1u);
    EXPECT_TRUE(frame.TimerPosition->GetEnabled());
    EXPECT_TRUE(component.Stop());
    EXPECT_FALSE(frame.TimerPosition->GetEnabled());
    EXPECT_TRUE(Ui.GetEntries().empty());
}

}  // namespace
