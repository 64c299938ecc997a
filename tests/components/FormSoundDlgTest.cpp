// The sound dialog form as its layout record builds it: the panel across the top, "Abbrechen"
// left of "OK" below it, and "OK" first in the tab order.
#include "ComponentsTestSupport.h"

namespace {

using TFormSoundDlgTest = TComponentsTest;

TEST_F(TFormSoundDlgTest, IsBuiltFromItsLayoutRecord)
{
    auto* form = new TFormSoundDlg(Application);

    EXPECT_EQ(form->GetName(), "FormSoundDlg");
    EXPECT_EQ(form->GetCaption(), "MCIPlayer");
    EXPECT_EQ(form->GetBoundsRect(), Bounds(623, 116, 298, 245));
    EXPECT_EQ(form->GetColor(), clBtnFace);
    EXPECT_EQ(form->GetFont()->GetHeight(), -11);
    EXPECT_EQ(form->GetFont()->GetName(), "MS Sans Serif");
    EXPECT_FALSE(form->GetVisible());
    EXPECT_EQ(FormSoundDlg, nullptr);  // only the components set it

    struct TButtonRow {
        TButton* Button;
        const char* Caption;
        TRect Bounds;
        TModalResult Result;
        int TabOrder;
    };
    const TButtonRow buttons[] = {
        {form->Button1, "OK", Bounds(152, 192, 75, 25), mrOk, 0},
        {form->Button2, "Abbrechen", Bounds(64, 192, 75, 25), mrCancel, 1},
    };
    for (const TButtonRow& row : buttons) {
        ASSERT_NE(row.Button, nullptr) << row.Caption;
        EXPECT_EQ(row.Button->GetCaption(), row.Caption);
        EXPECT_EQ(row.Button->GetBoundsRect(), row.Bounds) << row.Caption;
        EXPECT_EQ(row.Button->GetModalResult(), row.Result) << row.Caption;
        EXPECT_EQ(row.Button->GetTabOrder(), row.TabOrder) << row.Caption;
        EXPECT_EQ(row.Button->GetParent(), form) << row.Caption;
        EXPECT_TRUE(row.Button->OnClick.Assigned()) << row.Caption;
    }
    EXPECT_TRUE(form->Button1->OnClick == TNotifyEvent(form, &TFormSoundDlg::Button1Click));
    EXPECT_TRUE(form->Button2->OnClick == TNotifyEvent(form, &TFormSoundDlg::Button2Click));

    TTonwerkFrameKomp* frame = form->TonwerkFrameKomp1;
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetName(), "TonwerkFrameKomp1");
    EXPECT_EQ(frame->GetOwner(), form);
    EXPECT_EQ(frame->GetParent(), form);
    EXPECT_EQ(frame->GetAlign(), alTop);
    EXPECT_EQ(frame->GetBoundsRect(), Bounds(0, 0, 290, 190));
    EXPECT_EQ(frame->GetTabOrder(), 2);
    // The panel has built its own inside from its own record.
    ASSERT_NE(frame->ToolBar1, nullptr);
    EXPECT_EQ(frame->ToolBar1->GetOwner(), frame);
    EXPECT_FALSE(frame->GetOnEndRecord().Assigned());
}

TEST_F(TFormSoundDlgTest, TwoFormsAtOnceCarryTheSameLayout)
{
    auto* first = new TFormSoundDlg(Application);
    auto* second = new TFormSoundDlg(Application);
    EXPECT_NE(first->GetName(), second->GetName());
    for (const TFormSoundDlg* form : {first, second}) {
        ASSERT_NE(form->TonwerkFrameKomp1, nullptr);
        EXPECT_EQ(form->TonwerkFrameKomp1->GetOwner(), form);
        EXPECT_EQ(form->Button1->GetCaption(), "OK");
        EXPECT_EQ(form->Button2->GetCaption(), "Abbrechen");
    }
    EXPECT_NE(first->TonwerkFrameKomp1, second->TonwerkFrameKomp1);
}

// However a dialog form goes (its host deletes it, or the application at the program's end), the
// shared reference does not outlive it; a form that it does not name leaves it alone.
TEST_F(TFormSoundDlgTest, DestroyingTheCurrentFormClearsTheSharedReference)
{
    auto* older = new TFormSoundDlg(Application);
    auto* current = new TFormSoundDlg(Application);
    FormSoundDlg = current;

    delete older;
    EXPECT_EQ(FormSoundDlg, current);

    delete current;
    EXPECT_EQ(FormSoundDlg, nullptr);

    FormSoundDlg = new TFormSoundDlg(Application);
    DoneApplication();
    EXPECT_EQ(FormSoundDlg, nullptr);
}

}  // namespace
