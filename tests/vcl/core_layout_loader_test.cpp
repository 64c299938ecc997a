// Loading layout records: the order of the work, inline frames, names, references and the faults
// that only the loader sees. The system's own records are in core_layout_records_test.cpp.
#include <vcl/Classes.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <CaseNames.h>

using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

namespace {

// SetCaption and Loaded append to this, so its order is the order of the loader's work. It
// outlives the single test, so the fixture empties it before each one.
std::vector<std::string> Journal;

// A visual component with a parent, a reference, a checked property and a missing nested object.
class TCoreControl : public TComponent {
public:
    VCL_DESCRIBED_CLASS
    explicit TCoreControl(TComponent* owner) : TComponent(owner) {}

    // A failed dynamic_cast gives null, so a parent of another kind and a null parent both end in
    // the throw. For a TCorePlain parent the loader has to report this as "object C: a control
    // needs a control as its parent", with the record and line in front.
    void SetParentComponent(TComponent* parent) override
    {
        Parent = dynamic_cast<TCoreControl*>(parent);
        if (Parent == nullptr)
            throw EReadError("a control needs a control as its parent");
    }
    // Notes the name and the csLoading state at the moment of the call. An entry such as "A1
    // caption while loading" shows that the component had its name before its properties were set
    // and that the loading flag was already on.
    void SetCaption(const AnsiString& caption)
    {
        Caption = caption;
        const bool loading = GetComponentState().Contains(TComponentStateFlag::csLoading);
        Journal.push_back(GetName() + " caption" + (loading ? " while loading" : ""));
    }
    void SetWidth(int width) { Width = width; }
    // Throws EInvalidOperation, so the fault table can check that the loader turns a setter's
    // exception into an EReadError with the property and the line. Zero is accepted.
    void SetLimit(int limit)
    {
        if (limit < 0)
            throw EInvalidOperation("the limit cannot be negative");
    }
    void SetTarget(TComponent* target) { Target = target; }
    // Null leaves a path such as Broken.Width with no object to go into; the expected fault is
    // "property Broken holds no object".
    TPersistent* GetBroken() const { return nullptr; }

    TCoreControl* Parent = nullptr;
    AnsiString Caption;
    int Width = 0;
    TComponent* Target = nullptr;
    TNotifyEvent OnClick;
    AnsiString CaptionWhenLoaded;

protected:
    // Reads the name of Target, so the entry shows whether references were resolved before this
    // call, even those to components further down in the record. The copy of Caption shows which
    // settings had arrived by then.
    void Loaded() override
    {
        CaptionWhenLoaded = Caption;
        Journal.push_back(GetName() + " loaded, target " + (Target != nullptr ? Target->GetName() : "none"));
    }
};
const TClassInfo& TCoreControl::StaticClass()
{
    // The static local is built on the first call, and later calls return the same object. The
    // names given here are the ones that records use.
    static const TClassInfo info = TClassBuilder<TCoreControl, TComponent>("TCoreControl")
                                       .Property("Caption", &TCoreControl::SetCaption)
                                       .Property("Width", &TCoreControl::SetWidth)
                                       .Property("Limit", &TCoreControl::SetLimit)
                                       .Property("Target", &TCoreControl::SetTarget)
                                       .Object("Broken", &TCoreControl::GetBroken)
                                       .Event("OnClick", &TCoreControl::OnClick);
    return info;
}

class TCoreButton : public TCoreControl {
public:
    VCL_DESCRIBED_CLASS
    using TCoreControl::TCoreControl;
};
VCL_REGISTER_CLASS(TCoreButton);
const TClassInfo& TCoreButton::StaticClass()
{
    // Adds no members of its own. Records can still set Caption, Target and OnClick on a
    // TCoreButton, because the builder names TCoreControl as its base.
    static const TClassInfo info = TClassBuilder<TCoreButton, TCoreControl>("TCoreButton");
    return info;
}

// Non-visual: takes any parent by ignoring it.
class TCorePlain : public TComponent {
public:
    VCL_DESCRIBED_CLASS
    using TComponent::TComponent;
};
VCL_REGISTER_CLASS(TCorePlain);
const TClassInfo& TCorePlain::StaticClass()
{
    static const TClassInfo info = TClassBuilder<TCorePlain, TComponent>("TCorePlain");
    return info;
}

// The pure virtual Paint keeps the class abstract although it is registered. The loader can know
// the name but has nothing to construct, hence the expected fault "cannot be created by name".
class TCoreAbstractControl : public TCoreControl {
public:
    VCL_DESCRIBED_CLASS
    using TCoreControl::TCoreControl;
    virtual void Paint() = 0;
};
VCL_REGISTER_CLASS(TCoreAbstractControl);
const TClassInfo& TCoreAbstractControl::StaticClass()
{
    static const TClassInfo info = TClassBuilder<TCoreAbstractControl, TCoreControl>("TCoreAbstractControl");
    return info;
}

// The constructor throws after the TComponent base has been built with its owner. A load that
// meets this class must still leave the host without components, and the error must start the
// reason with "creating a TCoreFailing".
class TCoreFailing : public TComponent {
public:
    VCL_DESCRIBED_CLASS
    explicit TCoreFailing(TComponent* owner) : TComponent(owner) { throw EInvalidOperation("no device here"); }
};
VCL_REGISTER_CLASS(TCoreFailing);
const TClassInfo& TCoreFailing::StaticClass()
{
    static const TClassInfo info = TClassBuilder<TCoreFailing, TComponent>("TCoreFailing");
    return info;
}

// The root for records given as text.
class TCoreHost : public TCoreControl {
public:
    VCL_DESCRIBED_CLASS
    using TCoreControl::TCoreControl;
    void HostClick(TObject*) {}
};
// The host has no VCL_REGISTER_CLASS: the tests construct it themselves, and the records name it
// only as their root.
const TClassInfo& TCoreHost::StaticClass()
{
    static const TClassInfo info =
        TClassBuilder<TCoreHost, TCoreControl>("TCoreHost").Method("HostClick", &TCoreHost::HostClick);
    return info;
}

// The same name goes to the parser and to the loader, so a fault found by either starts with
// "TCOREHOST line". The root must exist already; the record is read into it.
void Load(TComponent* root, const char* text) { LoadLayoutRecord(root, ParseLayoutRecord(text, "TCOREHOST"), "TCOREHOST"); }

// Records, registered at start-up as the build registers embedded ones.
constexpr char FrameRecord[] = "object CoreFrame: TCoreFrame\n"
                               "  Caption = 'inner'\n"
                               "  Width = 10\n"
                               "  object Inner: TCoreButton\n"
                               "    Caption = 'inner button'\n"
                               "    OnClick = InnerClick\n"
                               "  end\n"
                               "end\n";
constexpr char BadFrameRecord[] = "object CoreBadFrame: TCoreBadFrame\n"
                                  "  Colour = clRed\n"
                                  "end\n";

// The span points into the text without copying it, so the text must live as long as the span is
// used; the constexpr arrays passed here last for the whole program. The string_view ends before
// the terminating zero, so that byte is not part of the record.
std::span<const Byte> Bytes(std::string_view text) { return {reinterpret_cast<const Byte*>(text.data()), text.size()}; }

// The comma operator runs both registrations in turn during static initialisation and then yields
// true, which allows calls outside a function. SetUp checks the flag.
const bool RecordsRegistered =
    (RegisterResource(TResourceType::RCData, "TCOREFRAME", Bytes(FrameRecord), "core_layout_loader_test.cpp"),
     RegisterResource(TResourceType::RCData, "TCOREBADFRAME", Bytes(BadFrameRecord), "core_layout_loader_test.cpp"),
     true);

// The members have their initial values before the constructor body runs, and virtual calls made
// during that body reach this class. So SetName below also sees a name given by the record load,
// and NamesGiven is ready to take it.
class TCoreFrame : public TCoreControl {
public:
    VCL_DESCRIBED_CLASS
    explicit TCoreFrame(TComponent* owner) : TCoreControl(owner) { InitInheritedComponent(this, StaticClass()); }
    // Keeps the history, not just the final name. A name taken from the frame's own record and
    // replaced later would leave two entries here, while GetName would show one.
    void SetName(const AnsiString& name) override
    {
        TCoreControl::SetName(name);
        NamesGiven.push_back(name);
    }
    void InnerClick(TObject*) {}
    TCoreButton* Inner = nullptr;
    std::vector<AnsiString> NamesGiven;
};
VCL_REGISTER_CLASS(TCoreFrame);
const TClassInfo& TCoreFrame::StaticClass()
{
    static const TClassInfo info = TClassBuilder<TCoreFrame, TCoreControl>("TCoreFrame")
                                       .Field("Inner", &TCoreFrame::Inner)
                                       .Method("InnerClick", &TCoreFrame::InnerClick);
    return info;
}

// The load starts in the constructor, so its exception leaves the constructor while the outer
// record is still being loaded.
class TCoreBadFrame : public TCoreControl {
public:
    VCL_DESCRIBED_CLASS
    explicit TCoreBadFrame(TComponent* owner) : TCoreControl(owner) { InitInheritedComponent(this, StaticClass()); }
};
VCL_REGISTER_CLASS(TCoreBadFrame);
const TClassInfo& TCoreBadFrame::StaticClass()
{
    static const TClassInfo info = TClassBuilder<TCoreBadFrame, TCoreControl>("TCoreBadFrame");
    return info;
}

// Built from the record that the build embeds under "TCORESAMPLEFORM".
class TCoreSampleForm : public TCoreControl {
public:
    VCL_DESCRIBED_CLASS
    explicit TCoreSampleForm(TComponent* owner) : TCoreControl(owner) { InitInheritedComponent(this, StaticClass()); }
    void OkClick(TObject*) {}
    TCoreButton* Ok = nullptr;
};
const TClassInfo& TCoreSampleForm::StaticClass()
{
    static const TClassInfo info = TClassBuilder<TCoreSampleForm, TCoreControl>("TCoreSampleForm")
                                       .Field("Ok", &TCoreSampleForm::Ok)
                                       .Method("OkClick", &TCoreSampleForm::OkClick);
    return info;
}
// Needed because one substituted frame record holds a TCoreSampleForm as a child, which the loader
// has to create by name.
VCL_REGISTER_CLASS(TCoreSampleForm);

// Asks for a record in its constructor although none is registered for it here, so construction
// ends in an EReadError.
class TCoreNoRecord : public TCoreControl {
public:
    VCL_DESCRIBED_CLASS
    explicit TCoreNoRecord(TComponent* owner) : TCoreControl(owner) { InitInheritedComponent(this, StaticClass()); }
};
const TClassInfo& TCoreNoRecord::StaticClass()
{
    static const TClassInfo info = TClassBuilder<TCoreNoRecord, TCoreControl>("TCoreNoRecord");
    return info;
}

class CoreLayoutLoader : public testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps the test body from running, so no test goes on without
        // the frame records.
        ASSERT_TRUE(RecordsRegistered);
        Journal.clear();
    }
};

TEST_F(CoreLayoutLoader, ConstructorLoadsTheEmbeddedRecordOfItsClass)
{
    TCoreSampleForm form(nullptr);
    EXPECT_EQ(form.GetName(), "CoreSampleForm");
    EXPECT_EQ(form.Caption, "Sample");
    ASSERT_NE(form.Ok, nullptr);
    EXPECT_EQ(form.Ok->Caption, "OK");
    EXPECT_EQ(form.Ok->Parent, &form);
    EXPECT_TRUE(form.Ok->OnClick == TNotifyEvent(&form, &TCoreSampleForm::OkClick));

    try {
        TCoreNoRecord broken(nullptr);
        FAIL() << "built without a record";
    } catch (const EReadError& e) {
        // The resource name is the class name in upper case: TCoreNoRecord is looked for as
        // TCORENORECORD.
        EXPECT_EQ(e.Message(), "No layout record for class TCoreNoRecord (resource TCORENORECORD)");
    }
}

TEST_F(CoreLayoutLoader, ASubstituteRecordTakesThePlaceOfTheEmbeddedOneWhileItLives)
{
    const std::string edited = "object Edited: TCoreSampleForm\n"
                               "  Caption = 'edited'\n"
                               "  object Ok: TCoreButton\n"
                               "    Caption = 'Go'\n"
                               "    OnClick = OkClick\n"
                               "  end\n"
                               "  object Frame: TCoreFrame\n"
                               "  end\n"
                               "end\n";
    {
        // The substitute acts for one class and ends with its scope, hence the inner block. The
        // form built after the block has the caption "Sample" again.
        TLayoutRecordSubstitute substitute(TCoreSampleForm::StaticClass(), edited);
        // TCoreHost's constructor does not call InitInheritedComponent, so building a host never
        // asks for this text and Used stays false.
        TLayoutRecordSubstitute unused(TCoreHost::StaticClass(), "object Host: TCoreHost\nend\n");
        EXPECT_FALSE(substitute.Used());
        TCoreSampleForm form(nullptr);
        EXPECT_TRUE(substitute.Used());
        EXPECT_EQ(form.GetName(), "Edited");
        EXPECT_EQ(form.Caption, "edited");
        ASSERT_NE(form.Ok, nullptr);
        EXPECT_EQ(form.Ok->Caption, "Go");
        EXPECT_TRUE(form.Ok->OnClick == TNotifyEvent(&form, &TCoreSampleForm::OkClick));
        // Another class inside keeps its own record.
        auto* frame = dynamic_cast<TCoreFrame*>(form.FindComponent("Frame"));
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->Caption, "inner");

        TCoreHost host(nullptr);
        EXPECT_FALSE(unused.Used()) << "a class without a record of its own reads none";
    }
    TCoreSampleForm form(nullptr);
    EXPECT_EQ(form.Caption, "Sample");
}

TEST_F(CoreLayoutLoader, ARecordThatHoldsItsOwnClassIsRefused)
{
    struct TCase {
        const char* Text;
        const char* Error;
    };
    const TCase cases[] = {
        {"object CoreFrame: TCoreFrame\n  inline Again: TCoreFrame\n  end\nend\n",
         "TCOREFRAME line 2: a TCoreFrame inside its own record"},
        {"object CoreFrame: TCoreFrame\n  object Plain: TCoreButton\n  end\n  object Again: TCoreFrame\n  end\nend\n",
         "TCOREFRAME line 4: a TCoreFrame inside its own record"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        TLayoutRecordSubstitute substitute(TCoreFrame::StaticClass(), c.Text);
        try {
            TCoreFrame frame(nullptr);
            // ADD_FAILURE does not leave the function, so the remaining cases still run.
            ADD_FAILURE() << "loaded";
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), c.Error);
        }
    }
    // Through another class: the sample form's record holds a frame whose record holds the form.
    TLayoutRecordSubstitute form(TCoreSampleForm::StaticClass(),
                                 "object CoreSampleForm: TCoreSampleForm\n  object Ok: TCoreButton\n  end\n"
                                 "  object Frame: TCoreFrame\n  end\nend\n");
    // Both substitutes are alive together. The form's record makes a frame, and the frame's record
    // asks for a form while the first one is still loading, which closes the circle. That request
    // stands on the fourth line of the frame's record, so the error names TCOREFRAME.
    TLayoutRecordSubstitute frame(TCoreFrame::StaticClass(),
                                  "object CoreFrame: TCoreFrame\n  object Inner: TCoreButton\n  end\n"
                                  "  object Form: TCoreSampleForm\n  end\nend\n");
    try {
        TCoreSampleForm sample(nullptr);
        ADD_FAILURE() << "loaded";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), "TCOREFRAME line 4: a TCoreSampleForm inside its own record");
    }
}

TEST_F(CoreLayoutLoader, LoadedRunsAfterEverythingIsSetRootFirst)
{
    TCoreHost host(nullptr);
    // A's target B stands further down, so the reference cannot be resolved when its line is read.
    // A1 is nested in A, which makes its parent differ from its owner.
    Load(&host, "object Host: TCoreHost\n"
                "  Caption = 'host'\n"
                "  object A: TCoreButton\n"
                "    Target = B\n"
                "    object A1: TCoreButton\n"
                "      Caption = 'a1'\n"
                "    end\n"
                "  end\n"
                "  object B: TCoreButton\n"
                "    Target = Host\n"
                "  end\n"
                "  object TCorePlain\n"
                "  end\n"
                "end\n");

    // The captions come in record order, then Loaded for the root, A, A1 and B. A and B have no
    // caption line and so no caption entry, and TCorePlain writes nothing to the journal.
    EXPECT_THAT(Journal, ElementsAre("Host caption while loading", "A1 caption while loading",
                                     "Host loaded, target none", "A loaded, target B", "A1 loaded, target none",
                                     "B loaded, target Host"));
    EXPECT_EQ(host.GetName(), "Host");
    ASSERT_EQ(host.GetComponentCount(), 4);
    EXPECT_EQ(host.GetComponent(3)->GetName(), "");  // an unnamed component
    EXPECT_EQ(static_cast<TCoreControl*>(host.FindComponent("A1"))->Parent, host.FindComponent("A"));
    // The loading flag must be gone from the root and its components once the load has returned;
    // otherwise a later SetCaption would still count as loading.
    for (int i = 0; i < host.GetComponentCount(); ++i)
        EXPECT_TRUE(host.GetComponent(i)->GetComponentState().Empty());
    EXPECT_TRUE(host.GetComponentState().Empty());
}

TEST_F(CoreLayoutLoader, RootKeepsANameItHasAlready)
{
    TCoreHost host(nullptr);
    host.SetName("Given");
    // The name given first wins over the record's "Host", and references go by it: Target = Given
    // finds the root.
    Load(&host, "object Host: TCoreHost\n"
                "  object A: TCoreButton\n"
                "    Target = Given\n"
                "  end\n"
                "end\n");
    EXPECT_EQ(host.GetName(), "Given");
    EXPECT_EQ(static_cast<TCoreControl*>(host.FindComponent("A"))->Target, &host);
}

TEST_F(CoreLayoutLoader, InlineFramesTakeTheOuterRecordOverTheirOwn)
{
    TCoreHost host(nullptr);
    Load(&host, "object Host: TCoreHost\n"
                "  inline Frame1: TCoreFrame\n"
                "    Caption = 'outer'\n"
                "    OnClick = HostClick\n"
                "    object Added: TCoreButton\n"
                "      Target = Frame2\n"
                "    end\n"
                "  end\n"
                "  inline Frame2: TCoreFrame\n"
                "  end\n"
                "end\n");

    // Two frames and Added, in record order. The Inner buttons are not counted here because they
    // belong to their frames.
    ASSERT_EQ(host.GetComponentCount(), 3);
    auto* frame1 = dynamic_cast<TCoreFrame*>(host.GetComponent(0));
    auto* added = dynamic_cast<TCoreButton*>(host.GetComponent(1));
    auto* frame2 = dynamic_cast<TCoreFrame*>(host.GetComponent(2));
    ASSERT_TRUE(frame1 != nullptr && added != nullptr && frame2 != nullptr);

    // Named by the outer record only; its own record's name never reaches it.
    EXPECT_THAT(frame1->NamesGiven, ElementsAre("Frame1"));
    EXPECT_THAT(frame2->NamesGiven, ElementsAre("Frame2"));

    EXPECT_EQ(frame1->Caption, "outer");
    EXPECT_EQ(frame1->CaptionWhenLoaded, "outer");  // Loaded comes after the outer settings
    EXPECT_EQ(frame1->Width, 10);                   // from its own record
    EXPECT_EQ(frame2->Caption, "inner");
    EXPECT_EQ(frame1->Parent, &host);

    // The frame's own components belong to the frame and bind to the frame's methods ...
    ASSERT_NE(frame1->Inner, nullptr);
    EXPECT_NE(frame1->Inner, frame2->Inner);
    EXPECT_EQ(frame1->Inner->GetOwner(), frame1);
    EXPECT_EQ(frame1->Inner->Caption, "inner button");
    EXPECT_EQ(frame1->Inner->OnClick.Data(), frame1);
    // ... what the outer record adds belongs to the outer root and binds to its methods.
    EXPECT_TRUE(frame1->OnClick == TNotifyEvent(&host, &TCoreHost::HostClick));
    EXPECT_FALSE(frame2->OnClick.Assigned());
    EXPECT_EQ(added->GetOwner(), &host);
    EXPECT_EQ(added->Parent, frame1);
    // Added stands inside Frame1, yet its target is found in the host, and Frame2 comes later in
    // the record.
    EXPECT_EQ(added->Target, frame2);
}

TEST_F(CoreLayoutLoader, FramesMadeInCodeTakeTheirRecordsNameMadeUnique)
{
    // Owns the three frames and, as usual in the VCL, frees them. Sharing one owner is what makes
    // their names clash, so the second and third get a suffix.
    TComponent owner(nullptr);
    auto* first = new TCoreFrame(&owner);
    auto* second = new TCoreFrame(&owner);
    auto* third = new TCoreFrame(&owner);
    EXPECT_EQ(first->GetName(), "CoreFrame");
    EXPECT_EQ(second->GetName(), "CoreFrame_1");
    EXPECT_EQ(third->GetName(), "CoreFrame_2");

    TCoreFrame alone(nullptr);
    EXPECT_EQ(alone.GetName(), "CoreFrame");
}

TEST_F(CoreLayoutLoader, FailedLoadTakesBackWhatItMade)
{
    TCoreHost host(nullptr);
    (new TCoreButton(&host))->SetName("Kept");
    try {
        Load(&host, "object Host: TCoreHost\n"
                    "  object A: TCoreButton\n"
                    "    object A1: TCoreButton\n"
                    "    end\n"
                    "  end\n"
                    "  inline F: TCoreFrame\n"
                    "  end\n"
                    "  object B: TCoreButton\n"
                    "    Caption = 5\n"
                    "  end\n"
                    "end\n");
        FAIL() << "loaded";
    } catch (const EReadError& e) {
        EXPECT_THAT(e.Message(), StartsWith("TCOREHOST line 9: property Caption: expected a string"));
    }
    // Kept was there before the load and must survive it; A, A1, F and B must be gone.
    ASSERT_EQ(host.GetComponentCount(), 1);
    EXPECT_EQ(host.GetComponent(0)->GetName(), "Kept");
    EXPECT_TRUE(host.GetComponentState().Empty());
    // The journal can hold entries from the frame's own record, so the loop looks just for the
    // root's Loaded.
    for (const std::string& entry : Journal)
        EXPECT_THAT(entry, testing::Not(HasSubstr("Host loaded")));
}

TEST_F(CoreLayoutLoader, FaultInAFramesOwnRecordNamesThatRecord)
{
    TCoreHost host(nullptr);
    try {
        Load(&host, "object Host: TCoreHost\n"
                    "  inline F: TCoreBadFrame\n"
                    "  end\n"
                    "end\n");
        FAIL() << "loaded";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), "TCOREBADFRAME line 2: unknown property Colour of TCoreBadFrame");
    }
    EXPECT_EQ(host.GetComponentCount(), 0);
}

TEST_F(CoreLayoutLoader, RefusesARootOfNoComponent)
{
    // The text is a well-formed record, so the refusal comes from the null root. The type is
    // EInvalidOperation and not EReadError, because the fault lies in the call and not in the
    // record.
    EXPECT_THROW(LoadLayoutRecord(nullptr, ParseLayoutRecord("object A: TA\nend\n", "TA"), "TA"), EInvalidOperation);
}

// One faulty record and the error it must give. Line counts from 1, and Reason is the complete
// text after "TCOREHOST line N: ", since the test compares for equality.
struct TLoaderFault {
    const char* Label;
    const char* Text;
    int Line;
    const char* Reason;
};

void PrintTo(const TLoaderFault& fault, std::ostream* out) { *out << fault.Label; }

const TLoaderFault LoaderFaults[] = {
    {"control on a non-visual parent",
     "object Host: TCoreHost\n  object P: TCorePlain\n    object C: TCoreButton\n    end\n  end\nend\n", 3,
     "object C: a control needs a control as its parent"},
    {"setter refuses the value", "object Host: TCoreHost\n  object A: TCoreButton\n    Limit = -1\n  end\nend\n", 3,
     "property Limit: the limit cannot be negative"},
    {"nested object missing", "object Host: TCoreHost\n  Broken.Width = 1\nend\n", 2,
     "property Broken holds no object"},
    {"abstract class", "object Host: TCoreHost\n  object X: TCoreAbstractControl\n  end\nend\n", 2,
     "class TCoreAbstractControl cannot be created by name"},
    {"failing constructor", "object Host: TCoreHost\n  object D: TCoreFailing\n  end\nend\n", 2,
     "creating a TCoreFailing: no device here"},
    {"reference into another form", "object Host: TCoreHost\n  Target = Other.Button1\nend\n", 2,
     "property Target: unknown component Other.Button1"},
    {"reference given a number", "object Host: TCoreHost\n  Target = 3\nend\n", 2,
     "property Target: expected a component name, found integer 3"},
    {"outer event bound to a frame's method",
     "object Host: TCoreHost\n  inline F: TCoreFrame\n    OnClick = InnerClick\n  end\nend\n", 3,
     "property OnClick: unknown method InnerClick of TCoreHost"},
    {"inline name taken", "object Host: TCoreHost\n  object F: TCoreButton\n  end\n  inline F: TCoreFrame\n  end\nend\n",
     4, "a component named F exists already"},
    {"root of another class", "object Host: TCoreButton\nend\n", 1, "the record describes a TCoreButton, not a TCoreHost"},
};

class CoreLayoutLoaderFaults : public testing::TestWithParam<TLoaderFault> {};

TEST_P(CoreLayoutLoaderFaults, NameTheRecordAndTheLine)
{
    const TLoaderFault& fault = GetParam();
    TCoreHost host(nullptr);
    try {
        Load(&host, fault.Text);
        FAIL() << "loaded";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), "TCOREHOST line " + std::to_string(fault.Line) + ": " + fault.Reason);
    }
    // Matters most where objects come before the fault, such as P in the first case and the button
    // F in "inline name taken".
    EXPECT_EQ(host.GetComponentCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, CoreLayoutLoaderFaults, testing::ValuesIn(LoaderFaults), testcase::PrintedName());

} // namespace
