// Objects and components: ownership, names, destruction, notifications, component state, class
// descriptors, string lists, the class registry, resources and the palette.
#include <vcl/Classes.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

using TJournal = std::vector<std::string>;

// Writes its destruction and every removal notice it receives into a journal.
class TJournaled : public TComponent {
public:
    // Declares StaticClass for this class; the definition with the descriptor follows the class
    // body.
    VCL_DESCRIBED_CLASS
    TJournaled(TComponent* owner, TJournal* journal, const AnsiString& name) : TComponent(owner), FJournal(journal)
    {
        SetName(name);
    }
    // A null journal makes a silent component: it takes part in ownership and notifications but
    // writes nothing. The empty name is accepted as unnamed.
    explicit TJournaled(TComponent* owner) : TJournaled(owner, nullptr, "") {}
    ~TJournaled() override
    {
        if (FJournal != nullptr) {
            // The state is read in the derived destructor, before the base destructor has run. The
            // mark can therefore only come from outside, such as from an owner being destroyed; a
            // component deleted directly is logged as "(not marked)".
            const bool destroying = GetComponentState().Contains(TComponentStateFlag::csDestroying);
            FJournal->push_back("destroy " + GetName() + (destroying ? "" : " (not marked)"));
        }
    }

protected:
    void Notification(TComponent* component, TOperation operation) override
    {
        // The base call comes first because it passes the notice on to owned components. Their
        // entries therefore stand before this component's own, an order that the sibling test
        // below compares exactly.
        TComponent::Notification(component, operation);
        if (FJournal != nullptr)
            FJournal->push_back(GetName() + (operation == TOperation::opInsert ? " saw insert of " : " saw removal of ") +
                                component->GetName());
    }

private:
    TJournal* FJournal;
};

const TClassInfo& TJournaled::StaticClass()
{
    // Built on the first call and kept until the program ends, so the descriptor has one fixed
    // address by which classes can be compared.
    static const TClassInfo info = TClassBuilder<TJournaled, TComponent>("TCoreJournaled");
    return info;
}

// Lists the names in the owner's order, with an empty string for each unnamed component.
std::vector<AnsiString> Names(const TComponent& owner)
{
    std::vector<AnsiString> names;
    for (int i = 0; i < owner.GetComponentCount(); ++i)
        names.push_back(owner.GetComponent(i)->GetName());
    return names;
}

TEST(CoreComponents, OwnerKeepsItsComponentsInInsertionOrder)
{
    TComponent owner(nullptr);
    auto* a = new TComponent(&owner);
    auto* b = new TComponent(&owner);
    auto* c = new TComponent(&owner);
    a->SetName("A");
    b->SetName("B");
    c->SetName("C");

    EXPECT_THAT(Names(owner), ElementsAre("A", "B", "C"));
    EXPECT_EQ(b->GetOwner(), &owner);
    EXPECT_EQ(owner.FindComponent("C"), c);
    EXPECT_EQ(owner.FindComponent("c"), nullptr);  // names compare exactly
    EXPECT_EQ(owner.FindComponent(""), nullptr);
    // Three components make 0 to 2 the valid indexes, so 3 and -1 test the first value beyond each
    // end.
    EXPECT_THROW(owner.GetComponent(3), EInvalidOperation);
    EXPECT_THROW(owner.GetComponent(-1), EInvalidOperation);
}

TEST(CoreComponents, NamesAreUniqueAmongTheOwnersComponents)
{
    TComponent owner(nullptr);
    TComponent other(nullptr);
    auto* a = new TComponent(&owner);
    auto* b = new TComponent(&owner);
    auto* c = new TComponent(&other);
    a->SetName("Button1");

    EXPECT_THROW(b->SetName("Button1"), EInvalidOperation);
    // The refused name changes nothing: the component is still unnamed.
    EXPECT_EQ(b->GetName(), "");
    EXPECT_NO_THROW(c->SetName("Button1"));  // another owner
    EXPECT_NO_THROW(a->SetName("Button1"));  // its own name again
    new TComponent(&owner);                  // any number of unnamed components
    new TComponent(&owner);
    // The four are a, b and the two just added; c belongs to the other owner. Three of them share
    // the empty name, which is exempt from the uniqueness rule.
    EXPECT_EQ(owner.GetComponentCount(), 4);

    // One example each of a leading digit, a space, a hyphen and a letter outside ASCII.
    for (const char* invalid : {"1Button", "Button 1", "Knopf-1", "Ä"})
        EXPECT_THROW(b->SetName(invalid), EInvalidOperation) << invalid;
    TComponent loose(nullptr);
    // Without an owner there are no other components to clash with.
    EXPECT_NO_THROW(loose.SetName("Button1"));
}

TEST(CoreComponents, DestroyingTheOwnerDestroysItsComponentsMostRecentFirst)
{
    TJournal journal;
    auto* owner = new TJournaled(nullptr, &journal, "Owner");
    new TJournaled(owner, &journal, "First");
    new TJournaled(owner, &journal, "Second");
    new TJournaled(owner, &journal, "Third");
    // Construction has already logged insertions, so the journal is emptied to leave just the
    // destruction.
    journal.clear();

    // The owner logs no removals of its own: once its derived destructor has finished, virtual
    // calls reach the base class's Notification instead of the journaling one.
    delete owner;

    // The owner's own destructor body runs first, before the base marks anything; then each
    // component goes, marked, and the others that are left are told of its removal.
    EXPECT_THAT(journal, ElementsAre("destroy Owner (not marked)", "destroy Third", "First saw removal of Third",
                                     "Second saw removal of Third", "destroy Second", "First saw removal of Second",
                                     "destroy First"));
}

TEST(CoreComponents, ComponentDeletedOnItsOwnLeavesItsOwner)
{
    TJournal journal;
    TJournaled owner(nullptr, &journal, "Owner");
    new TJournaled(&owner, nullptr, "A");
    // The three components have no journal, so the one entry expected below can only come from the
    // owner.
    auto* b = new TJournaled(&owner, nullptr, "B");
    new TJournaled(&owner, nullptr, "C");
    journal.clear();

    delete b;

    EXPECT_THAT(Names(owner), ElementsAre("A", "C"));
    EXPECT_THAT(journal, ElementsAre("Owner saw removal of B"));
    EXPECT_EQ(owner.FindComponent("B"), nullptr);
}

TEST(CoreComponents, InsertComponentMovesAComponentBetweenOwners)
{
    TJournal journal;
    TJournaled first(nullptr, &journal, "First");
    TJournaled second(nullptr, &journal, "Second");
    auto* moved = new TComponent(&first);
    moved->SetName("Moved");
    auto* clash = new TComponent(&second);
    clash->SetName("Moved");
    journal.clear();

    // The name is checked before anything is moved, so a refused move leaves the old owner in
    // place and sends no notices.
    EXPECT_THROW(second.InsertComponent(moved), EInvalidOperation);  // the name is taken there
    EXPECT_EQ(moved->GetOwner(), &first);
    EXPECT_TRUE(journal.empty());

    clash->SetName("Other");
    second.InsertComponent(moved);
    EXPECT_EQ(moved->GetOwner(), &second);
    EXPECT_EQ(first.GetComponentCount(), 0);
    // The newcomer goes to the end of its new owner's list.
    EXPECT_THAT(Names(second), ElementsAre("Other", "Moved"));
    // The old owner is told of the removal before the new one is told of the insertion.
    EXPECT_THAT(journal, ElementsAre("First saw removal of Moved", "Second saw insert of Moved"));

    EXPECT_THROW(moved->InsertComponent(&second), EInvalidOperation);  // would own its owner
    EXPECT_THROW(moved->InsertComponent(moved), EInvalidOperation);
    EXPECT_THROW(second.InsertComponent(nullptr), EInvalidOperation);

    second.RemoveComponent(moved);
    EXPECT_EQ(moved->GetOwner(), nullptr);
    // Nobody owns the component after RemoveComponent, so the test has to delete it.
    delete moved;
}

TEST(CoreComponents, FreeNotificationTellsWatchersInOtherOwners)
{
    TJournal journal;
    TJournaled formA(nullptr, &journal, "FormA");
    TJournaled formB(nullptr, &journal, "FormB");
    auto* images = new TJournaled(&formA, nullptr, "Images");
    auto* toolBar = new TJournaled(&formB, &journal, "ToolBar");
    images->FreeNotification(toolBar);
    images->FreeNotification(toolBar);  // asking twice is one link
    journal.clear();

    // The watcher is told before the owner, and once despite the two requests. FormB, which merely
    // owns the watcher, is not told. Images has no journal, so its own destruction does not
    // appear.
    delete images;
    EXPECT_THAT(journal, ElementsAre("ToolBar saw removal of Images", "FormA saw removal of Images"));

    // The link runs both ways: whichever goes first unlinks itself from the other.
    auto* images2 = new TJournaled(&formA, &journal, "Images2");
    images2->FreeNotification(toolBar);
    // The watcher goes first this time. Deleting Images2 afterwards must not reach the dead tool
    // bar, so the list below holds just its own destruction and the notice to FormA.
    delete toolBar;
    journal.clear();
    delete images2;
    EXPECT_THAT(journal, ElementsAre("destroy Images2 (not marked)", "FormA saw removal of Images2"));

    auto* images3 = new TJournaled(&formA, nullptr, "Images3");
    auto* toolBar3 = new TJournaled(&formB, &journal, "ToolBar3");
    images3->FreeNotification(toolBar3);
    // Once the link is withdrawn, the tool bar stays silent although it is still alive when
    // Images3 goes.
    images3->RemoveFreeNotification(toolBar3);
    journal.clear();
    delete images3;
    EXPECT_THAT(journal, ElementsAre("FormA saw removal of Images3"));
}

TEST(CoreComponents, SiblingsLearnOfEachOthersRemoval)
{
    TJournal journal;
    // A plain component, so the form relays the notice without a journal entry of its own.
    TComponent form(nullptr);
    new TJournaled(&form, &journal, "ToolBar");
    auto* frame = new TJournaled(&form, &journal, "Frame");
    // One level further down than its siblings: the notice reaches it through Frame, whose base
    // call relays first, so Inner is logged before Frame.
    new TJournaled(frame, &journal, "Inner");
    auto* images = new TJournaled(&form, nullptr, "Images");
    journal.clear();

    delete images;

    // The owner passes the notice on, and so does every component to its own components.
    EXPECT_THAT(journal, ElementsAre("ToolBar saw removal of Images", "Inner saw removal of Images",
                                     "Frame saw removal of Images"));
}

// Records the component state it sees while it is destroyed and when loading ends.
class TStateProbe : public TComponent {
public:
    VCL_DESCRIBED_CLASS
    explicit TStateProbe(TComponent* owner) : TComponent(owner) {}
    ~TStateProbe() override
    {
        // The state is copied to a variable outside the object so that it can be examined after
        // the object is gone. A null pointer means that nobody wants it.
        if (FSeen != nullptr)
            *FSeen = GetComponentState();
    }
    TComponentState* FSeen = nullptr;
    int LoadedCalls = 0;
    // Taken during the callback, because the state after EndLoading could not tell whether the
    // flags were already clear when Loaded ran.
    TComponentState StateInLoaded;

protected:
    void Loaded() override
    {
        ++LoadedCalls;
        StateInLoaded = GetComponentState();
    }
};

const TClassInfo& TStateProbe::StaticClass()
{
    static const TClassInfo info = TClassBuilder<TStateProbe, TComponent>("TCoreStateProbe");
    return info;
}

TEST(CoreComponents, OwnedComponentsAreMarkedDestroyingBeforeTheyGo)
{
    // Both variables live on the test's stack and are written by the destructors, so they must
    // outlive the components.
    TComponentState seenByChild;
    TComponentState seenByGrandchild;
    auto* owner = new TComponent(nullptr);
    auto* child = new TStateProbe(owner);
    auto* grandchild = new TStateProbe(child);
    child->FSeen = &seenByChild;
    grandchild->FSeen = &seenByGrandchild;
    EXPECT_FALSE(child->GetComponentState().Contains(TComponentStateFlag::csDestroying));

    // Deleting the top component has to mark the grandchild as well, although that one is owned by
    // the child.
    delete owner;

    EXPECT_TRUE(seenByChild.Contains(TComponentStateFlag::csDestroying));
    EXPECT_TRUE(seenByGrandchild.Contains(TComponentStateFlag::csDestroying));
}

TEST(CoreComponents, LoadingStateBracketsLoaded)
{
    TStateProbe probe(nullptr);
    probe.BeginLoading();
    EXPECT_TRUE(probe.GetComponentState().Contains(TComponentStateFlag::csLoading));
    EXPECT_TRUE(probe.GetComponentState().Contains(TComponentStateFlag::csReading));
    probe.EndLoading();
    EXPECT_EQ(probe.LoadedCalls, 1);
    // The loading flags are already cleared when Loaded is called, so the component can act there
    // as it would in normal use.
    EXPECT_TRUE(probe.StateInLoaded.Empty());
    EXPECT_TRUE(probe.GetComponentState().Empty());

    probe.BeginLoading();
    // Cancelling clears the flags too but does not call Loaded, so the count stays at 1.
    probe.CancelLoading();
    EXPECT_EQ(probe.LoadedCalls, 1);
    EXPECT_TRUE(probe.GetComponentState().Empty());
}

// A control-like class that re-declares the design position with its own setters.
class TPositioned : public TComponent {
public:
    VCL_DESCRIBED_CLASS
    using TComponent::TComponent;
    // Writes the class's own field; the component's design position is left alone, which lets the
    // look-up test tell the two apart.
    void SetLeft(int value) { Left = value; }
    int Left = 0;
};

const TClassInfo& TPositioned::StaticClass()
{
    // TComponent already has a "Left" of its own. Describing it again here hides the inherited one
    // from look-ups that start at this class or below.
    static const TClassInfo info =
        TClassBuilder<TPositioned, TComponent>("TCorePositioned").Property("Left", &TPositioned::SetLeft);
    return info;
}

class TPositionedChild : public TPositioned {
public:
    VCL_DESCRIBED_CLASS
    using TPositioned::TPositioned;
};

const TClassInfo& TPositionedChild::StaticClass()
{
    // Describes no properties, so a look-up starting here has to go up to the parent class.
    static const TClassInfo info = TClassBuilder<TPositionedChild, TPositioned>("TCorePositionedChild");
    return info;
}

// Fills in just the number; the other fields, Kind among them, keep their defaults.
TValue IntValue(long long v)
{
    TValue value;
    value.Int = v;
    return value;
}

TEST(CoreDescriptors, LookUpWalksFromTheMostDerivedClass)
{
    TPositionedChild control(nullptr);
    const TClassInfo& info = control.ClassType();

    // The child has no "Left", so TPositioned's entry is found before the search gets to
    // TComponent's: 193 lands in the field and the design position stays 0.
    const TPropInfo* left = info.FindProperty("Left");
    ASSERT_NE(left, nullptr);
    left->SetValue(&control, IntValue(193));
    EXPECT_EQ(control.Left, 193);
    EXPECT_EQ(control.GetDesignLeft(), 0);

    const TPropInfo* top = info.FindProperty("Top");  // only the component's design position
    ASSERT_NE(top, nullptr);
    top->SetValue(&control, IntValue(48));
    EXPECT_EQ(control.GetDesignTop(), 48);

    EXPECT_NE(info.FindProperty("Name"), nullptr);
    // A property that no class up the chain describes gives null, not an exception.
    EXPECT_EQ(info.FindProperty("Width"), nullptr);
    EXPECT_EQ(control.ClassName(), "TCorePositionedChild");
    EXPECT_TRUE(control.InheritsFrom(TPositioned::StaticClass()));
    EXPECT_TRUE(control.InheritsFrom(TComponent::StaticClass()));
    EXPECT_TRUE(control.InheritsFrom(TObject::StaticClass()));
    EXPECT_FALSE(TComponent::StaticClass().InheritsFrom(TPositioned::StaticClass()));
    EXPECT_EQ(TPersistent::StaticClass().Parent(), &TObject::StaticClass());
}

TEST(CoreStrings, ListOperationsRaiseOnChange)
{
    TStrings items;
    int changes = 0;
    // The event is bound to this object by pointer, so the counter has to live as long as the list
    // can raise changes.
    struct TCounter {
        int* Count;
        void Changed(TObject*) { ++*Count; }
    } counter{&changes};
    items.OnChange = TNotifyEvent(&counter, &TCounter::Changed);

    EXPECT_EQ(items.Add("Mono"), 0);
    EXPECT_EQ(items.Add("Stereo"), 1);
    items.SetString(0, "Mono ");
    EXPECT_EQ(items.GetString(0), "Mono ");
    EXPECT_EQ(items.IndexOf("Stereo"), 1);
    EXPECT_EQ(items.IndexOf("stereo"), -1);
    // Two additions and one replacement make three; the look-ups in between raise nothing.
    EXPECT_EQ(changes, 3);
    EXPECT_THROW(items.GetString(2), EInvalidOperation);
    EXPECT_THROW(items.SetString(-1, "x"), EInvalidOperation);
    // The refused index is rejected without a change event.
    EXPECT_EQ(changes, 3);

    TStrings copy;
    copy.Assign(&items);
    EXPECT_EQ(copy.GetCount(), 2);
    EXPECT_EQ(copy.GetString(1), "Stereo");
    items.Clear();
    EXPECT_EQ(items.GetCount(), 0);
    // Emptying a list of two raises one event for the whole operation, taking the count from 3 to
    // 4. Being the source of Assign raised none.
    EXPECT_EQ(changes, 4);

    const TPropInfo* strings = TStrings::StaticClass().FindProperty("Strings");
    ASSERT_NE(strings, nullptr);
    TValue list;
    list.Kind = TValue::TKind::List;
    list.Items.resize(2);
    // The value's own kind and that of its entries are set separately: a list that holds strings.
    list.Items[0].Kind = list.Items[1].Kind = TValue::TKind::String;
    list.Items[0].Str = "8 Bit";
    list.Items[1].Str = "16 Bit";
    // The list was cleared above, so the count of 2 comes from this value alone, and "16 Bit" ends
    // up at index 1.
    strings->SetValue(&items, list);
    EXPECT_EQ(items.GetCount(), 2);
    EXPECT_EQ(items.GetString(1), "16 Bit");
}

TEST(CoreStrings, AssignRefusesOtherClasses)
{
    TStrings items;
    TPersistent other;
    // Written as try and catch because the message is examined too: it has to name both classes.
    // FAIL catches the case in which nothing is thrown.
    try {
        items.Assign(&other);
        FAIL() << "assigned a TPersistent to a TStrings";
    } catch (const EInvalidOperation& e) {
        EXPECT_THAT(e.Message(), HasSubstr("TPersistent"));
        EXPECT_THAT(e.Message(), HasSubstr("TStrings"));
    }
    EXPECT_THROW(other.Assign(&items), EInvalidOperation);
    EXPECT_THROW(items.Assign(nullptr), EInvalidOperation);
}

// ---------------------------------------------------------------------------------------------
// Creation by class name

class TCreatable : public TComponent {
public:
    VCL_DESCRIBED_CLASS
    using TComponent::TComponent;
};

const TClassInfo& TCreatable::StaticClass()
{
    static const TClassInfo info = TClassBuilder<TCreatable, TComponent>("TCoreCreatable");
    return info;
}
// The registry test below finds the class by name without registering it itself, so it depends on
// this line.
VCL_REGISTER_CLASS(TCreatable);

// Abstract: registered for look-up, but it cannot be created by name.
class TAbstractPart : public TComponent {
public:
    VCL_DESCRIBED_CLASS
    using TComponent::TComponent;
    // The pure virtual method is what makes the class abstract; the registry has to accept such a
    // class without being able to construct it.
    virtual void Play() = 0;
};

const TClassInfo& TAbstractPart::StaticClass()
{
    static const TClassInfo info = TClassBuilder<TAbstractPart, TComponent>("TCoreAbstractPart");
    return info;
}
VCL_REGISTER_CLASS(TAbstractPart);

TEST(CoreRegistry, CreatesRegisteredClassesByName)
{
    TComponent owner(nullptr);
    TComponent* created = CreateComponent("TCoreCreatable", &owner);
    // The cast confirms that the object really has the registered class, not just that some
    // component was returned.
    ASSERT_NE(dynamic_cast<TCreatable*>(created), nullptr);
    EXPECT_EQ(created->GetOwner(), &owner);
    EXPECT_EQ(owner.GetComponent(0), created);
    EXPECT_EQ(FindClass("TCoreCreatable"), &TCreatable::StaticClass());
    // Class names compare exactly, as component names do.
    EXPECT_EQ(FindClass("TCORECREATABLE"), nullptr);
    EXPECT_EQ(FindClass("TCoreUnknown"), nullptr);
}

TEST(CoreRegistry, RefusesUnknownAndAbstractClasses)
{
    TComponent owner(nullptr);
    try {
        CreateComponent("TCoreUnknown", &owner);
        FAIL() << "created an unknown class";
    } catch (const EReadError& e) {
        EXPECT_THAT(e.Message(), HasSubstr("TCoreUnknown"));
    }
    // The class is known this time, so the message differs from that for an unknown name and says
    // that creation is what is refused.
    try {
        CreateComponent("TCoreAbstractPart", &owner);
        FAIL() << "created an abstract class";
    } catch (const EReadError& e) {
        EXPECT_THAT(e.Message(), HasSubstr("TCoreAbstractPart cannot be created by name"));
    }
    // Neither failure leaves a half-made component with the owner.
    EXPECT_EQ(owner.GetComponentCount(), 0);
}

TEST(CoreRegistry, RegisteringAnotherClassUnderATakenNameFails)
{
    EXPECT_NO_THROW(RegisterClass(TCreatable::StaticClass()));  // the same class again
    // A separate descriptor with the same name: the clash is judged by the descriptor, not by the
    // name alone. It is static so that its address stays valid beyond the test.
    static const TClassInfo impostor("TCoreCreatable", &TComponent::StaticClass());
    EXPECT_THROW(RegisterClass(impostor), EInvalidOperation);
    // The refused registration has not displaced the first one.
    EXPECT_EQ(FindClass("TCoreCreatable"), &TCreatable::StaticClass());
}

// ---------------------------------------------------------------------------------------------
// Resources and the palette

TEST(CoreResources, FoundByTypeAndName)
{
    // The byte arrays are static because a resource refers to them without copying: the check
    // below compares addresses, not contents.
    static const Byte record[] = {'o', 'b', 'j'};
    static const Byte picture[] = {'B', 'M'};
    RegisterResource(TResourceType::RCData, "TCORERESOURCE", record, "CoreResource.dfm");
    // Type and name together identify a resource, so a bitmap may share its name with a layout
    // record.
    RegisterResource(TResourceType::Bitmap, "TCORERESOURCE", picture, "CoreResource.bmp");

    const TResource* found = FindResource(TResourceType::RCData, "TCORERESOURCE");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Data.data(), record);
    EXPECT_EQ(found->Data.size(), 3u);
    EXPECT_EQ(found->SourceName, "CoreResource.dfm");
    EXPECT_EQ(FindResource(TResourceType::Bitmap, "TCORERESOURCE")->Data.data(), picture);
    EXPECT_EQ(FindResource(TResourceType::Icon, "TCORERESOURCE"), nullptr);
    // Resource names are not folded to upper case, so the caller has to give the exact spelling.
    EXPECT_EQ(FindResource(TResourceType::RCData, "TCoreResource"), nullptr);

    // Repeating the same registration is accepted; other data under the same type and name is
    // refused.
    EXPECT_NO_THROW(RegisterResource(TResourceType::RCData, "TCORERESOURCE", record, "CoreResource.dfm"));
    static const Byte other[] = {'x'};
    EXPECT_THROW(RegisterResource(TResourceType::RCData, "TCORERESOURCE", other, "Other.dfm"), EInvalidOperation);
}

TEST(CoreResources, BuildEmbedsLayoutRecords)
{
    // Nothing in this test registers the record, so it must have been linked into the program by
    // the build.
    const TResource* form = FindResource(TResourceType::RCData, "TCORESAMPLEFORM");
    ASSERT_NE(form, nullptr);
    // The size is passed explicitly because the data is not assumed to end in a zero byte.
    const std::string_view text(reinterpret_cast<const char*>(form->Data.data()), form->Data.size());
    EXPECT_TRUE(text.starts_with("object CoreSampleForm: TCoreSampleForm"));
    EXPECT_TRUE(text.ends_with("end\n"));
    EXPECT_EQ(form->SourceName, "CoreSampleForm.dfm");
}

class TPaletteA : public TComponent {
public:
    // Neither palette class is registered by a macro, so finding one by name later shows that
    // RegisterComponents did it.
    VCL_DESCRIBED_CLASS
    using TComponent::TComponent;
};
const TClassInfo& TPaletteA::StaticClass()
{
    static const TClassInfo info = TClassBuilder<TPaletteA, TComponent>("TCorePaletteA");
    return info;
}

class TPaletteB : public TComponent {
public:
    VCL_DESCRIBED_CLASS
    using TComponent::TComponent;
};
const TClassInfo& TPaletteB::StaticClass()
{
    static const TClassInfo info = TClassBuilder<TPaletteB, TComponent>("TCorePaletteB");
    return info;
}

// Searches by descriptor address and returns null for a class that is not on the palette.
const TPaletteEntry* PaletteEntryOf(TComponentClass info)
{
    for (const TPaletteEntry& entry : PaletteEntries())
        if (entry.Class == info)
            return &entry;
    return nullptr;
}

TEST(CorePalette, RegistersClassesOnAPage)
{
    RegisterComponents("Sound", {&TPaletteA::StaticClass(), &TPaletteB::StaticClass()});

    const TPaletteEntry* a = PaletteEntryOf(&TPaletteA::StaticClass());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Page, "Sound");
    // The picture's resource name is the class name in upper case: "TCorePaletteA" gives
    // "TCOREPALETTEA".
    EXPECT_EQ(a->PictureResource, "TCOREPALETTEA");
    EXPECT_EQ(PaletteEntryOf(&TPaletteB::StaticClass())->PictureResource, "TCOREPALETTEB");
    EXPECT_EQ(FindClass("TCorePaletteB"), &TPaletteB::StaticClass());  // creatable by name now

    const std::size_t count = PaletteEntries().size();
    // Registering a class again moves its entry to the new page instead of adding a second one:
    // the count stays the same and the page changes from "Sound" to "Klang".
    RegisterComponents("Klang", {&TPaletteA::StaticClass()});
    EXPECT_EQ(PaletteEntries().size(), count);
    // The entry is looked up afresh, because a pointer fetched before the registration need not
    // still be valid after it.
    EXPECT_EQ(PaletteEntryOf(&TPaletteA::StaticClass())->Page, "Klang");
    EXPECT_THROW(RegisterComponents("Sound", {nullptr}), EInvalidOperation);
}

} // namespace
