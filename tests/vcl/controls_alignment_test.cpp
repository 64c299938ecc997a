// Alignment: how a parent hands out its client area to aligned children.
#include <gtest/gtest.h>

#include <memory>

#include <vcl/ComCtrls.h>
#include <vcl/ExtCtrls.h>
#include <vcl/Forms.h>
#include <vcl/StdCtrls.h>

namespace {

struct TChildSpec {
    TAlign Align;
    // Size before alignment. Top and bottom children keep their height, left and right ones their
    // width, and the other side comes from the parent; a client child keeps neither.
    int Width;
    int Height;
    TRect Expected;
};

struct TAlignCase {
    const char* Name;
    std::vector<TChildSpec> Children;
};

// A 200 x 100 panel without bevels: its whole client area is handed out.
std::unique_ptr<TPanel> PlainPanel()
{
    auto panel = std::make_unique<TPanel>(nullptr);
    // A bevel would take a pixel from each side and shift the expected numbers in the tables.
    panel->SetBevelOuter(bvNone);
    panel->SetBounds(0, 0, 200, 100);
    return panel;
}

class AlignmentTable : public ::testing::TestWithParam<TAlignCase> {};

TEST_P(AlignmentTable, ChildrenTakeTheirPlacesInOrderOfAlignment)
{
    auto panel = PlainPanel();
    std::vector<TControl*> children;
    for (const TChildSpec& layout : GetParam().Children) {
        auto* child = new TPanel(nullptr);
        child->SetBounds(7, 9, layout.Width, layout.Height);
        child->SetAlign(layout.Align);
        // Joining a parent aligns the children anew and hands the child over to the panel, which
        // destroys it.
        child->SetParent(panel.get());
        children.push_back(child);
    }
    // Checked after the last child has joined, because a later one can move the earlier ones: a
    // client child that comes first fills the whole panel until the left and top children arrive.
    for (std::size_t i = 0; i < children.size(); ++i)
        EXPECT_EQ(children[i]->GetBoundsRect(), GetParam().Children[i].Expected) << "child " << i;
}

// Tops and bottoms are served first, then left and right, the client last, from what is left over.
// In AllKinds the tops take 10 + 20 and the bottom 15 of 100, leaving 55 from y 30; left and right
// take 30 and 40 of 200, leaving 130 from x 30. In Overfull the bottom child keeps its 60 and
// overlaps the top one, while the client's height stops at 0 instead of 100 - 120 = -20.
INSTANTIATE_TEST_SUITE_P(
    Cases, AlignmentTable,
    ::testing::Values(
        TAlignCase{"AllKinds",
                   {{alTop, 50, 10, Bounds(0, 0, 200, 10)},
                    {alTop, 50, 20, Bounds(0, 10, 200, 20)},
                    {alBottom, 50, 15, Bounds(0, 85, 200, 15)},
                    {alLeft, 30, 5, Bounds(0, 30, 30, 55)},
                    {alRight, 40, 5, Bounds(160, 30, 40, 55)},
                    {alClient, 1, 1, Bounds(30, 30, 130, 55)}}},
        // The kind decides the turn, not the place in the list.
        TAlignCase{"KindBeforeListOrder",
                   {{alClient, 1, 1, Bounds(30, 10, 170, 90)},
                    {alLeft, 30, 5, Bounds(0, 10, 30, 90)},
                    {alTop, 5, 10, Bounds(0, 0, 200, 10)}}},
        TAlignCase{"LeftsStackFromTheLeft",
                   {{alLeft, 30, 5, Bounds(0, 0, 30, 100)},
                    {alLeft, 20, 5, Bounds(30, 0, 20, 100)},
                    {alClient, 1, 1, Bounds(50, 0, 150, 100)}}},
        TAlignCase{"RightsStackFromTheRight",
                   {{alRight, 40, 5, Bounds(160, 0, 40, 100)}, {alRight, 10, 5, Bounds(150, 0, 10, 100)}}},
        TAlignCase{"BottomsStackFromTheBottom",
                   {{alBottom, 5, 30, Bounds(0, 70, 200, 30)}, {alBottom, 5, 20, Bounds(0, 50, 200, 20)}}},
        // More than there is: the rest is empty, never negative.
        TAlignCase{"Overfull",
                   {{alTop, 5, 60, Bounds(0, 0, 200, 60)},
                    {alBottom, 5, 60, Bounds(0, 40, 200, 60)},
                    {alClient, 1, 1, Bounds(0, 60, 200, 0)}}},
        TAlignCase{"UnalignedKeepTheirBounds",
                   {{alNone, 50, 20, Bounds(7, 9, 50, 20)}, {alTop, 5, 10, Bounds(0, 0, 200, 10)}}}),
    [](const auto& info) { return std::string(info.param.Name); });

class Alignment : public ::testing::Test {
protected:
    // Leaves Top at 0, 0 with 200 x 10, Left below it with 30 x 90 and Client in the remaining 170
    // x 90. The tests start from these numbers.
    Alignment()
    {
        Top->SetHeight(10);
        Top->SetAlign(alTop);
        Top->SetParent(Parent.get());
        Left->SetWidth(30);
        Left->SetAlign(alLeft);
        Left->SetParent(Parent.get());
        Client->SetAlign(alClient);
        Client->SetParent(Parent.get());
    }
    std::unique_ptr<TPanel> Parent = PlainPanel();
    // Parent destroys these three once they have joined it, so a test that takes one out must
    // destroy it itself.
    TPanel* Top = new TPanel(nullptr);
    TPanel* Left = new TPanel(nullptr);
    TPanel* Client = new TPanel(nullptr);
};

TEST_F(Alignment, FollowsTheParentsSize)
{
    Parent->SetBounds(0, 0, 300, 50);
    EXPECT_EQ(Top->GetBoundsRect(), Bounds(0, 0, 300, 10));
    EXPECT_EQ(Left->GetBoundsRect(), Bounds(0, 10, 30, 40));
    EXPECT_EQ(Client->GetBoundsRect(), Bounds(30, 10, 270, 40));
}

TEST_F(Alignment, FollowsAChildsSize)
{
    Top->SetHeight(25);
    Left->SetWidth(50);
    EXPECT_EQ(Top->GetBoundsRect(), Bounds(0, 0, 200, 25));
    EXPECT_EQ(Left->GetBoundsRect(), Bounds(0, 25, 50, 75));
    EXPECT_EQ(Client->GetBoundsRect(), Bounds(50, 25, 150, 75));
}

TEST_F(Alignment, AnAlignedSideCannotBeSetAway)
{
    // The height of 12 is kept, since that is the side a top child decides; the position and the
    // width of 20 are replaced.
    Top->SetBounds(40, 40, 20, 12);
    EXPECT_EQ(Top->GetBoundsRect(), Bounds(0, 0, 200, 12));
}

TEST_F(Alignment, InvisibleChildrenAndRemovedChildrenTakeNothing)
{
    Top->SetVisible(false);
    EXPECT_EQ(Client->GetBoundsRect(), Bounds(30, 0, 170, 100));
    Top->SetVisible(true);
    EXPECT_EQ(Client->GetBoundsRect(), Bounds(30, 10, 170, 90));
    // A child destroyed directly has to leave its parent's list, or Parent would destroy it a
    // second time at the end.
    delete Left;
    EXPECT_EQ(Client->GetBoundsRect(), Bounds(0, 10, 200, 90));
}

TEST_F(Alignment, ChangingTheAlignmentRealigns)
{
    Left->SetAlign(alNone);
    EXPECT_EQ(Client->GetBoundsRect(), Bounds(0, 10, 200, 90));
    EXPECT_EQ(Left->GetBoundsRect(), Bounds(0, 10, 30, 90)) << "keeps the bounds it was given last";
    Left->SetAlign(alRight);
    EXPECT_EQ(Left->GetBoundsRect(), Bounds(170, 10, 30, 90));
    EXPECT_EQ(Client->GetBoundsRect(), Bounds(0, 10, 170, 90));
}

TEST_F(Alignment, MovingAChildToAnotherParentRealignsBoth)
{
    auto other = PlainPanel();
    Top->SetParent(other.get());
    EXPECT_EQ(Left->GetBoundsRect(), Bounds(0, 0, 30, 100));
    EXPECT_EQ(Top->GetBoundsRect(), Bounds(0, 0, 200, 10));
    Top->SetParent(nullptr);  // leaves it to this test to destroy
    delete Top;
}

// Controls that keep room for their own drawing hand out less than their client area.
TEST(AlignRect, PanelBevelsAndBorder)
{
    TPanel panel(nullptr);
    panel.SetBounds(0, 0, 193, 142);
    EXPECT_EQ(panel.GetAlignRect(), (TRect{1, 1, 192, 141})) << "the outer bevel, raised by default";
    panel.SetBevelInner(bvLowered);
    EXPECT_EQ(panel.GetAlignRect(), (TRect{2, 2, 191, 140}));
    panel.SetBevelWidth(2);
    panel.SetBorderWidth(3);
    // Outer and inner bevel of 2 each plus the border of 3 make 7 on each side: 193 - 7 = 186 and
    // 142 - 7 = 135.
    EXPECT_EQ(panel.GetAlignRect(), (TRect{7, 7, 186, 135}));
    EXPECT_THROW(panel.SetBevelWidth(0), EInvalidOperation);
    EXPECT_THROW(panel.SetBorderWidth(-1), EInvalidOperation);
}

TEST(AlignRect, GroupBoxLeavesRoomForItsCaption)
{
    TGroupBox box(nullptr);
    box.SetBounds(0, 0, 295, 48);
    EXPECT_EQ(box.GetAlignRect(), (TRect{2, 15, 293, 46}));
    box.GetFont()->SetHeight(-22);
    // The caption's line height is added to a frame of 2; the default font gives 15, so the same
    // rule makes its text 13 high.
    EXPECT_EQ(box.GetAlignRect().Top, 2 + TextExtent(*box.GetFont(), "0").cy);
}

TEST(ClientArea, FormScrollBoxAndToolBarFrames)
{
    TForm form(nullptr);
    form.SetBounds(623, 116, 298, 245);
    // The frame takes 4 at the left, right and bottom and 23 at the top, so 298 - 8 = 290 and 245
    // - 27 = 218. Setting a client width adds the same 8 back: 400 becomes 408.
    EXPECT_EQ(form.GetClientWidth(), 290);
    EXPECT_EQ(form.GetClientHeight(), 218);
    EXPECT_EQ(form.GetClientOffset(), (TPoint{4, 23}));
    form.SetClientWidth(400);
    EXPECT_EQ(form.GetWidth(), 408);

    TScrollBox box(nullptr);
    box.SetBounds(0, 0, 291, 33);
    EXPECT_EQ(box.GetClientRect(), (TRect{0, 0, 287, 29}));
    box.SetBorderStyle(bsNone);
    EXPECT_EQ(box.GetClientRect(), (TRect{0, 0, 291, 33}));

    TToolBar bar(nullptr);
    bar.SetBounds(2, 106, 189, 34);
    // The tool bar's edge lies along the top alone: 2 less in height, and an offset of 0, 2.
    EXPECT_EQ(bar.GetClientRect(), (TRect{0, 0, 189, 32}));
    EXPECT_EQ(bar.GetClientOffset(), (TPoint{0, 2}));
}

TEST(Parenting, AControlCannotSitInsideItself)
{
    auto outer = std::make_unique<TPanel>(nullptr);
    auto* inner = new TPanel(nullptr);
    inner->SetParent(outer.get());
    // A parent inside its own child would form a ring, and walking up the parents would never end.
    // The refusal leaves the tree as it was, as the last line checks.
    EXPECT_THROW(outer->SetParent(inner), EInvalidOperation);
    EXPECT_THROW(outer->SetParent(outer.get()), EInvalidOperation);
    EXPECT_TRUE(outer->ContainsControl(inner));
}

TEST(Parenting, ALayoutRecordMayParentControlsOnlyInWindowedControls)
{
    TLabel label(nullptr);
    TButton button(nullptr);
    TImageList images(nullptr);
    // A label has no window and an image list is no control, so neither can hold a button. The
    // error is a read error because this call serves the loading of a layout.
    EXPECT_THROW(button.SetParentComponent(&label), EReadError);
    EXPECT_THROW(button.SetParentComponent(&images), EReadError);
    auto panel = std::make_unique<TPanel>(nullptr);
    label.SetParentComponent(panel.get());
    EXPECT_EQ(label.GetParent(), panel.get());
    // The label lives on the stack, but the panel, declared later, is destroyed first and would
    // delete it as its child.
    label.SetParent(nullptr);
}

TEST(Parenting, DestroyingAParentDestroysItsChildren)
{
    auto panel = std::make_unique<TPanel>(nullptr);
    TComponent owner(nullptr);
    // The button has an owner and a parent. Its destruction through the parent has to take it off
    // the owner's list, or the owner would destroy it again.
    auto* button = new TButton(&owner);
    button->SetParent(panel.get());
    EXPECT_EQ(owner.GetComponentCount(), 1);
    panel.reset();
    EXPECT_EQ(owner.GetComponentCount(), 0);
}

TEST(ParentProperties, ColorFontAndShowHintFollowTheParentUntilSet)
{
    TPanel parent(nullptr);
    parent.SetColor(clWhite);
    parent.SetShowHint(true);
    parent.GetFont()->SetName("Arial");
    TLabel* label = new TLabel(nullptr);
    label->SetParent(&parent);
    EXPECT_EQ(label->GetColor(), clWhite);
    EXPECT_TRUE(label->GetShowHint());
    EXPECT_EQ(label->GetFont()->GetName(), "Arial");

    parent.SetColor(clRed);
    parent.GetFont()->SetHeight(-20);
    EXPECT_EQ(label->GetColor(), clRed);
    EXPECT_EQ(label->GetFont()->GetHeight(), -20);
    EXPECT_TRUE(label->GetParentColor());
    EXPECT_TRUE(label->GetParentFont());

    label->SetColor(clBlue);
    // Changing one property cuts the whole font loose from the parent: the height stays at -20
    // although the parent later goes to -30.
    label->GetFont()->SetName("Courier");
    label->SetShowHint(false);
    EXPECT_FALSE(label->GetParentColor());
    EXPECT_FALSE(label->GetParentFont());
    EXPECT_FALSE(label->GetParentShowHint());
    parent.SetColor(clGreen);
    parent.GetFont()->SetHeight(-30);
    // Switched off and on, so the parent's value really changes and a label that still followed it
    // would end up true.
    parent.SetShowHint(false);
    parent.SetShowHint(true);
    EXPECT_EQ(label->GetColor(), clBlue);
    EXPECT_EQ(label->GetFont()->GetHeight(), -20);
    EXPECT_FALSE(label->GetShowHint());

    label->SetParentColor(true);
    EXPECT_EQ(label->GetColor(), clGreen);
}

TEST(TabOrder, SettingMovesTheControlInItsParentsOrder)
{
    TPanel parent(nullptr);
    auto* a = new TButton(nullptr);
    auto* b = new TButton(nullptr);
    auto* c = new TButton(nullptr);
    // As a record gives them, each set just after the control joined its parent.
    a->SetParent(&parent);
    // Position 2 does not exist yet while a is alone; a gets there when b and c are put in front
    // of it.
    a->SetTabOrder(2);
    b->SetParent(&parent);
    b->SetTabOrder(0);
    c->SetParent(&parent);
    c->SetTabOrder(1);
    EXPECT_EQ(b->GetTabOrder(), 0);
    EXPECT_EQ(c->GetTabOrder(), 1);
    EXPECT_EQ(a->GetTabOrder(), 2);
    a->SetTabOrder(-5);
    EXPECT_EQ(a->GetTabOrder(), 0);
    EXPECT_EQ(b->GetTabOrder(), 1);
}

} // namespace
