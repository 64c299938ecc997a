// The system's three layout records (the sound frame, the dialog form that holds the frame
// inline, and the test form) loaded into stand-in classes. The records name the real control
// classes; the control library registers those in the same library, so the tests load them into
// stand-ins registered as "TStandIn..." by renaming the classes of the parsed record.
#include <vcl/Classes.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <CaseNames.h>

#include "record_files.h"

using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

namespace {

// The spelling of these enumerators matters, because IDENT turns each one into the text that a
// record's value is matched against. Renaming alTop here would stop a record line that says alTop
// from loading, although the test code would still compile after a matching rename.
enum class TStandInAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
// The negative colours need a signed type of at least 32 bits, so the underlying type is fixed. As
// a bit pattern, -16777201 is 0xFF00000F and -16777208 is 0xFF000008, while clWhite is the plain
// value 0x00FFFFFF.
enum class TStandInColor : std::int32_t { clWhite = 0xFFFFFF, clBtnFace = -16777201, clWindowText = -16777208 };
enum class TStandInCharset { ANSI_CHARSET = 0, DEFAULT_CHARSET = 1 };
enum class TStandInFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TStandInFontStyles = TSet<TStandInFontStyle>;
enum class TStandInBevel { bvNone, bvLowered, bvRaised, bvSpace };
enum class TStandInOrientation { trHorizontal, trVertical };
enum class TStandInTickMark { tmBottomRight, tmTopLeft, tmBoth };
enum class TStandInTickStyle { tsNone, tsAuto, tsManual };
enum class TStandInButtonStyle { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider };

using TKeyEvent = TClosure<void(TObject* Sender, Word& Key, TShiftState Shift)>;
using TEndRecordEvent = TClosure<void(TObject* Sender, bool& doStandard, AnsiString& SoundName)>;

} // namespace

#define STAND_IN_IDENTS(E, ...)                                   \
    template <>                                                   \
    struct TEnumIdents<E> {                                       \
        static std::span<const TEnumIdent> Table()                \
        {                                                         \
            using enum E;                                         \
            static const TEnumIdent table[] = {__VA_ARGS__};      \
            return table;                                         \
        }                                                         \
    };
// Pairs an enumerator's spelling with its number, so IDENT(alTop) becomes {"alTop", 1}. It needs
// the enumerator visible under its bare name, which the using enum line in each Table() provides.
// The long long holds the negative colours without loss.
#define IDENT(name) {#name, static_cast<long long>(name)}

// These lists are kept by hand. An enumerator missing from its list still compiles, but the table
// then has no entry under which a record could name it, so extend the list together with the
// enumeration.
STAND_IN_IDENTS(TStandInAlign, IDENT(alNone), IDENT(alTop), IDENT(alBottom), IDENT(alLeft), IDENT(alRight),
                IDENT(alClient))
STAND_IN_IDENTS(TStandInFontStyle, IDENT(fsBold), IDENT(fsItalic), IDENT(fsUnderline), IDENT(fsStrikeOut))
STAND_IN_IDENTS(TStandInBevel, IDENT(bvNone), IDENT(bvLowered), IDENT(bvRaised), IDENT(bvSpace))
STAND_IN_IDENTS(TStandInOrientation, IDENT(trHorizontal), IDENT(trVertical))
STAND_IN_IDENTS(TStandInTickMark, IDENT(tmBottomRight), IDENT(tmTopLeft), IDENT(tmBoth))
STAND_IN_IDENTS(TStandInTickStyle, IDENT(tsNone), IDENT(tsAuto), IDENT(tsManual))
STAND_IN_IDENTS(TStandInButtonStyle, IDENT(tbsButton), IDENT(tbsCheck), IDENT(tbsDropDown), IDENT(tbsSeparator),
                IDENT(tbsDivider))

template <>
struct TEnumIdents<TStandInColor> {
    // Set for colours and charsets alone. The tables made by STAND_IN_IDENTS leave this member
    // out, so a new enumeration that needs it has to be written out in full like this one.
    static constexpr bool AcceptsIntegers = true;
    static std::span<const TEnumIdent> Table()
    {
        using enum TStandInColor;
        // Static for the same reason as in the macro: the span returned below points into this
        // array and does not own it.
        static const TEnumIdent table[] = {IDENT(clWhite), IDENT(clBtnFace), IDENT(clWindowText)};
        return table;
    }
};
template <>
struct TEnumIdents<TStandInCharset> {
    static constexpr bool AcceptsIntegers = true;
    static std::span<const TEnumIdent> Table()
    {
        using enum TStandInCharset;
        static const TEnumIdent table[] = {IDENT(ANSI_CHARSET), IDENT(DEFAULT_CHARSET)};
        return table;
    }
};

namespace {

// ---------------------------------------------------------------------------------------------
// Stand-ins

template <std::size_t N>
struct TLiteral {
    // Lets a string literal serve as a template argument. The constructor is implicit so that
    // Set<"Width", int> can be written directly, and N is deduced with the terminator included:
    // "Width" gives N = 6. Text is therefore a proper C string, which Set relies on when it makes
    // a map key of it. Text must stay public, or the type could no longer be used for a template
    // parameter.
    constexpr TLiteral(const char (&text)[N]) { std::copy_n(text, N, Text); }
    char Text[N];
};

// Number of property bags alive at the moment. Tests compare it before and after a load or a
// delete to find objects left behind. A plain control adds two, itself and its font. The open and
// save dialogs and TStandInTonwerkForm keep no bag and so do not show up in it.
int LiveStandIns = 0;

// Keeps every property a record sets, under its name, in the type its setter declares.
class TPropertyBag {
public:
    // Counting in the base class also covers a root whose own constructor throws during loading:
    // its finished bases are still destroyed, so the destructor below takes the count back down.
    TPropertyBag() { ++LiveStandIns; }
    ~TPropertyBag() { --LiveStandIns; }
    // An implicit copy would skip the increment above and yet run the decrement when destroyed,
    // which would upset LiveStandIns.
    TPropertyBag(const TPropertyBag&) = delete;
    TPropertyBag& operator=(const TPropertyBag&) = delete;

    // The property name is part of the function's type, so &TPropertyBag::Set<"Left", int> is an
    // ordinary setter with one parameter. That is the shape Property() is given, and it saves
    // writing one setter for each property.
    template <TLiteral Name, class T>
    void Set(T value)
    {
        // Creates the entry or replaces an earlier one, and the std::any ends up holding exactly
        // T. Replacement is what lets a form's record override a setting that an inline frame has
        // already taken from its own record.
        FValues[Name.Text] = std::move(value);
    }

    // Looks up a property and insists on the exact type its setter declared: asking for an int
    // where a TStandInColor is stored throws and does not convert. Absent properties throw too, so
    // a test that reads a value also proves that the record set it. The reference points into the
    // map and is good until the property is set again or the bag is destroyed.
    template <class T>
    const T& Get(const std::string& name) const
    {
        const auto it = FValues.find(name);
        if (it == FValues.end())
            throw std::runtime_error("property " + name + " was not set");
        // The pointer form of any_cast yields null on a type mismatch, which lets the error below
        // name the property; the reference form would throw a bare bad_any_cast.
        if (const T* value = std::any_cast<T>(&it->second))
            return *value;
        throw std::runtime_error("property " + name + " holds another type");
    }
    // Tells a property that the record leaves out from one it sets to false or 0. Call it before
    // Get where absence is allowed, since Get throws.
    bool Has(const std::string& name) const { return FValues.count(name) != 0; }

private:
    // Holds what was set and no defaults, so an entry exists exactly when a setter has run for
    // that name.
    std::map<std::string, std::any> FValues;
};

// Written after a dot in a builder chain: .BAG("Left", int) becomes .Property("Left",
// &TPropertyBag::Set<"Left", int>). Using NAME twice keeps the published name and the map key the
// same. TYPE must hold no top-level comma, because the preprocessor would read it as another
// argument.
#define BAG(NAME, TYPE) Property(NAME, &TPropertyBag::Set<NAME, TYPE>)

// Receives the dotted Font settings of a record in a bag of its own, so Font.Height and the
// control's Height do not collide. It is not registered by name, because the control creates its
// font itself.
class TStandInFont : public TPersistent, public TPropertyBag {
public:
    VCL_DESCRIBED_CLASS
};
const TClassInfo& TStandInFont::StaticClass()
{
    // A function-local static gives one descriptor for the class, built at the first call, and the
    // returned reference stays valid from then on. The other StaticClass functions in the tests
    // follow the same pattern.
    static const TClassInfo info = TClassBuilder<TStandInFont, TPersistent>("TStandInFont")
                                       .BAG("Charset", TStandInCharset)
                                       .BAG("Color", TStandInColor)
                                       .BAG("Height", int)
                                       .BAG("Name", AnsiString)
                                       .BAG("Style", TStandInFontStyles);
    return info;
}

// Nested object of a scroll box, with its own bag. Range is registered here and not on the scroll
// box, so a record reaches it through a dotted name such as HorzScrollBar.Range.
class TStandInScrollBar : public TPersistent, public TPropertyBag {
public:
    VCL_DESCRIBED_CLASS
};
const TClassInfo& TStandInScrollBar::StaticClass()
{
    static const TClassInfo info = TClassBuilder<TStandInScrollBar, TPersistent>("TStandInScrollBar")
                                       .BAG("Range", int)
                                       .BAG("Tracking", bool)
                                       .BAG("Visible", bool);
    return info;
}

class TStandInBitmap : public TPersistent, public TPropertyBag {
public:
    VCL_DESCRIBED_CLASS
};
const TClassInfo& TStandInBitmap::StaticClass()
{
    // The glyph is kept as the raw bytes of the record, without decoding, so that a test can check
    // the length prefix and the bitmap header itself.
    static const TClassInfo info =
        TClassBuilder<TStandInBitmap, TPersistent>("TStandInBitmap").BAG("Data", std::vector<Byte>);
    return info;
}

// A visual component: its own Left and Top (not the design position), a parent and child controls.
class TStandInControl : public TComponent, public TPropertyBag {
public:
    VCL_DESCRIBED_CLASS
    explicit TStandInControl(TComponent* owner) : TComponent(owner) {}

    void SetParentComponent(TComponent* parent) override
    {
        // The cast gives null both for a null parent and for a component that is no control, such
        // as an image list, and both end in the EReadError below.
        auto* control = dynamic_cast<TStandInControl*>(parent);
        if (control == nullptr)
            throw EReadError("a control needs a control as its parent");
        FParent = control;
        // The parent's list grows in the order in which children are attached, and ControlNames()
        // reports that order. This expects one call for each control, since nothing here takes it
        // out of an earlier parent's list.
        control->FControls.push_back(this);
    }
    TStandInControl* GetParent() const { return FParent; }
    // Lists the direct children and not their descendants: a label inside a panel appears under
    // the panel and not under the frame.
    std::vector<AnsiString> ControlNames() const
    {
        std::vector<AnsiString> names;
        for (const TStandInControl* control : FControls)
            names.push_back(control->GetName());
        return names;
    }
    // Gives access to the font while the control keeps ownership. The descriptor publishes it as
    // an object property, so a record fills this font and does not supply another.
    TStandInFont* GetFont() const { return FFont.get(); }

    // A public member, so that the descriptor can bind it through a member pointer and a test can
    // call it, compare it or ask whether it is assigned.
    TNotifyEvent OnClick;

private:
    // Neither this pointer nor the list below owns anything. Lifetime follows the component's
    // owner, which can differ from its parent: a tool button sits on ToolBar1 but is owned by the
    // frame.
    TStandInControl* FParent = nullptr;
    std::vector<TStandInControl*> FControls;
    std::unique_ptr<TStandInFont> FFont = std::make_unique<TStandInFont>();
};
const TClassInfo& TStandInControl::StaticClass()
{
    // The classes derived from TStandInControl name it as their base in their own descriptors, so
    // these common properties are listed once. Left and Top go into the bag here, which is why
    // GetDesignLeft() stays 0 for a control.
    static const TClassInfo info = TClassBuilder<TStandInControl, TComponent>("TStandInControl")
                                       .BAG("Left", int)
                                       .BAG("Top", int)
                                       .BAG("Width", int)
                                       .BAG("Height", int)
                                       .BAG("Align", TStandInAlign)
                                       .BAG("Caption", AnsiString)
                                       .BAG("Hint", AnsiString)
                                       .BAG("ShowHint", bool)
                                       .BAG("ParentShowHint", bool)
                                       .BAG("Color", TStandInColor)
                                       .BAG("ParentColor", bool)
                                       .BAG("TabOrder", int)
                                       .Object("Font", &TStandInControl::GetFont)
                                       .Event("OnClick", &TStandInControl::OnClick);
    return info;
}

// Declares a registered stand-in class C derived from Base; its descriptor follows.
#define STAND_IN_CLASS(C, Base)                           \
    class C : public Base {                               \
    public:                                               \
        VCL_DESCRIBED_CLASS                               \
        explicit C(TComponent* owner) : Base(owner) {}    \
    };                                                    \
    VCL_REGISTER_CLASS(C);

// Each use declares StaticClass() without defining it, so a matching definition must follow below.
// Registration lets the loader create the class from its name in a renamed record. The macro ends
// with its own semicolon, so the uses have none.
STAND_IN_CLASS(TStandInGroupBox, TStandInControl)
STAND_IN_CLASS(TStandInLabel, TStandInControl)
STAND_IN_CLASS(TStandInPanel, TStandInControl)
STAND_IN_CLASS(TStandInTrackBar, TStandInControl)
STAND_IN_CLASS(TStandInToolButton, TStandInControl)
STAND_IN_CLASS(TStandInButton, TStandInControl)

const TClassInfo& TStandInGroupBox::StaticClass()
{
    // Adds no properties, but the class needs a descriptor of its own all the same: its name is
    // what a renamed record asks for and what ExpectComponents compares with ClassName().
    static const TClassInfo info = TClassBuilder<TStandInGroupBox, TStandInControl>("TStandInGroupBox");
    return info;
}
const TClassInfo& TStandInLabel::StaticClass()
{
    static const TClassInfo info = TClassBuilder<TStandInLabel, TStandInControl>("TStandInLabel");
    return info;
}
const TClassInfo& TStandInPanel::StaticClass()
{
    static const TClassInfo info =
        TClassBuilder<TStandInPanel, TStandInControl>("TStandInPanel").BAG("BevelInner", TStandInBevel);
    return info;
}
const TClassInfo& TStandInToolButton::StaticClass()
{
    // A tool button and a speed button register AllowAllUp separately, since TStandInControl does
    // not have it. On any other control here the name would be unknown.
    static const TClassInfo info = TClassBuilder<TStandInToolButton, TStandInControl>("TStandInToolButton")
                                       .BAG("Style", TStandInButtonStyle)
                                       .BAG("Grouped", bool)
                                       .BAG("Down", bool)
                                       .BAG("ImageIndex", int)
                                       .BAG("AllowAllUp", bool);
    return info;
}
const TClassInfo& TStandInButton::StaticClass()
{
    static const TClassInfo info =
        TClassBuilder<TStandInButton, TStandInControl>("TStandInButton").BAG("ModalResult", int);
    return info;
}

const TClassInfo& TStandInTrackBar::StaticClass()
{
    // OnChange and OnKeyDown are stored as values in the bag, unlike OnClick, which is a member.
    // Tests therefore fetch them with Get<TNotifyEvent> or Get<TKeyEvent>, and those types also
    // decide which handler signatures fit.
    static const TClassInfo info = TClassBuilder<TStandInTrackBar, TStandInControl>("TStandInTrackBar")
                                       .BAG("Orientation", TStandInOrientation)
                                       .BAG("Frequency", int)
                                       .BAG("Position", int)
                                       .BAG("SelStart", int)
                                       .BAG("SelEnd", int)
                                       .BAG("TickMarks", TStandInTickMark)
                                       .BAG("TickStyle", TStandInTickStyle)
                                       .BAG("OnChange", TNotifyEvent)
                                       .BAG("OnKeyDown", TKeyEvent);
    return info;
}

// Holds two separate scroll bar objects, so a setting for one cannot appear in the other: the
// tests find Range on the horizontal bar and confirm that it is absent from the vertical one. With
// its font and both bars, a scroll box adds four to LiveStandIns.
class TStandInScrollBox : public TStandInControl {
public:
    VCL_DESCRIBED_CLASS
    explicit TStandInScrollBox(TComponent* owner) : TStandInControl(owner) {}
    TStandInScrollBar* GetHorzScrollBar() const { return FHorz.get(); }
    TStandInScrollBar* GetVertScrollBar() const { return FVert.get(); }

private:
    std::unique_ptr<TStandInScrollBar> FHorz = std::make_unique<TStandInScrollBar>();
    std::unique_ptr<TStandInScrollBar> FVert = std::make_unique<TStandInScrollBar>();
};
VCL_REGISTER_CLASS(TStandInScrollBox);
const TClassInfo& TStandInScrollBox::StaticClass()
{
    // Mixes two kinds of property on purpose. The scroll bars are objects with settings of their
    // own and take no value, while AutoScroll is a plain value and cannot be followed by a dot;
    // the fault table exercises both mistakes.
    static const TClassInfo info = TClassBuilder<TStandInScrollBox, TStandInControl>("TStandInScrollBox")
                                       .Object("HorzScrollBar", &TStandInScrollBox::GetHorzScrollBar)
                                       .Object("VertScrollBar", &TStandInScrollBox::GetVertScrollBar)
                                       .BAG("AutoScroll", bool);
    return info;
}

// Owns its glyph as a nested object, so a record's Glyph.Data ends up in the bitmap's bag and not
// in the button's.
class TStandInSpeedButton : public TStandInControl {
public:
    VCL_DESCRIBED_CLASS
    explicit TStandInSpeedButton(TComponent* owner) : TStandInControl(owner) {}
    TStandInBitmap* GetGlyph() const { return FGlyph.get(); }

private:
    std::unique_ptr<TStandInBitmap> FGlyph = std::make_unique<TStandInBitmap>();
};
VCL_REGISTER_CLASS(TStandInSpeedButton);
const TClassInfo& TStandInSpeedButton::StaticClass()
{
    static const TClassInfo info = TClassBuilder<TStandInSpeedButton, TStandInControl>("TStandInSpeedButton")
                                       .Object("Glyph", &TStandInSpeedButton::GetGlyph)
                                       .BAG("NumGlyphs", int)
                                       .BAG("GroupIndex", int)
                                       .BAG("AllowAllUp", bool);
    return info;
}

class TStandInRadioGroup : public TStandInControl {
public:
    VCL_DESCRIBED_CLASS
    explicit TStandInRadioGroup(TComponent* owner) : TStandInControl(owner) {}
    TStrings* GetItems() const { return FItems.get(); }

private:
    // Made together with the group, so the Items object already exists when a record's
    // Items.Strings list arrives. A TStrings has no property bag and is not counted in
    // LiveStandIns.
    std::unique_ptr<TStrings> FItems = std::make_unique<TStrings>();
};
VCL_REGISTER_CLASS(TStandInRadioGroup);
const TClassInfo& TStandInRadioGroup::StaticClass()
{
    static const TClassInfo info = TClassBuilder<TStandInRadioGroup, TStandInControl>("TStandInRadioGroup")
                                       .Object("Items", &TStandInRadioGroup::GetItems)
                                       .BAG("ItemIndex", int);
    return info;
}

// Non-visual components: the design position is TComponent's Left and Top.
class TStandInImageList : public TComponent, public TPropertyBag {
public:
    VCL_DESCRIBED_CLASS
    explicit TStandInImageList(TComponent* owner) : TComponent(owner) {}
};
VCL_REGISTER_CLASS(TStandInImageList);
const TClassInfo& TStandInImageList::StaticClass()
{
    // Width and Height are bag properties here, but Left and Top are left out on purpose, so those
    // two reach TComponent's design position. Bitmap takes raw bytes directly on the component,
    // with no nested object as for a glyph.
    static const TClassInfo info = TClassBuilder<TStandInImageList, TComponent>("TStandInImageList")
                                       .BAG("Width", int)
                                       .BAG("Height", int)
                                       .BAG("Bitmap", std::vector<Byte>);
    return info;
}

// Neither a control nor a property bag. It registers nothing beyond what TComponent offers, so
// Value() throws for it and its position is read through GetDesignLeft() and GetDesignTop().
class TStandInOpenDialog : public TComponent {
public:
    VCL_DESCRIBED_CLASS
    explicit TStandInOpenDialog(TComponent* owner) : TComponent(owner) {}
};
VCL_REGISTER_CLASS(TStandInOpenDialog);
const TClassInfo& TStandInOpenDialog::StaticClass()
{
    static const TClassInfo info = TClassBuilder<TStandInOpenDialog, TComponent>("TStandInOpenDialog");
    return info;
}

// Derives from the open dialog, so a save dialog would fit a field of either type while a plain
// open dialog does not fit a TStandInSaveDialog field. One row of the fault table depends on this
// one-way relation.
class TStandInSaveDialog : public TStandInOpenDialog {
public:
    VCL_DESCRIBED_CLASS
    explicit TStandInSaveDialog(TComponent* owner) : TStandInOpenDialog(owner) {}
};
VCL_REGISTER_CLASS(TStandInSaveDialog);
const TClassInfo& TStandInSaveDialog::StaticClass()
{
    static const TClassInfo info = TClassBuilder<TStandInSaveDialog, TStandInOpenDialog>("TStandInSaveDialog");
    return info;
}

class TStandInToolBar : public TStandInControl {
public:
    VCL_DESCRIBED_CLASS
    explicit TStandInToolBar(TComponent* owner) : TStandInControl(owner) {}
    // The parameter type makes Images a reference to a component of one class: naming the open
    // dialog there is refused. The toolbar does not own the list; the frame does.
    void SetImages(TStandInImageList* images) { Images = images; }
    TStandInImageList* Images = nullptr;
};
VCL_REGISTER_CLASS(TStandInToolBar);
const TClassInfo& TStandInToolBar::StaticClass()
{
    // Images uses an ordinary setter and not BAG, so that the test can compare the stored pointer
    // with the frame's image list field.
    static const TClassInfo info = TClassBuilder<TStandInToolBar, TStandInControl>("TStandInToolBar")
                                       .BAG("ButtonWidth", int)
                                       .BAG("ButtonHeight", int)
                                       .Property("Images", &TStandInToolBar::SetImages);
    return info;
}

// ---------------------------------------------------------------------------------------------
// Loading the records into stand-ins

void UseStandIns(TRecordObject& object)
{
    // Drops the leading T and puts the new prefix in front: "TButton" becomes "TStandInButton".
    // Run it once on each record, because a second pass would give "TStandInStandInButton". An
    // empty class name would make substr throw.
    object.ClassName = "TStandIn" + object.ClassName.substr(1);
    // Goes down the whole tree by reference, so the nested objects are renamed in place. A child
    // left with its real name would be looked up as the real control class.
    for (TRecordObject& child : object.Children)
        UseStandIns(child);
}


// Fills an existing root from a record's text. It is called from the constructor bodies of the
// root classes, so the record's outermost object describes the root itself and the objects below
// it become new components. Errors leave as exceptions through the root's constructor.
void LoadIntoStandIns(TComponent* root, const std::string& text, const AnsiString& recordName)
{
    TRecordObject record = ParseLayoutRecord(text, recordName);
    // Must come between parsing and loading, as the loader takes its class names from the parsed
    // tree. Because of this step, error messages speak of TStandIn classes even though the text
    // names the real ones.
    UseStandIns(record);
    LoadLayoutRecord(root, record, recordName);
}

// Sender is kept just to be compared with the component that raised the event. It owns nothing, so
// an entry must not be followed once that component is gone.
struct THandlerCall {
    std::string Handler;
    TObject* Sender;
};

// The roots log every call of a published handler.
class THandlerLog {
public:
    // Appends, so the newest call is at the back and the size gives the number of calls. The tests
    // use both: the back to identify a handler and the size to show that nothing else ran.
    void Log(const char* handler, TObject* sender) { Calls.push_back({handler, sender}); }
    std::vector<THandlerCall> Calls;
};

// Defines a handler with the TNotifyEvent signature that logs its own name. The method and the
// logged text come from the same token, so they cannot drift apart. Handlers with more parameters
// are written out by hand.
#define HANDLER(Name) \
    void Name(TObject* Sender) { Log(#Name, Sender); }

class TStandInTonwerkFrameKomp : public TStandInControl, public THandlerLog {
public:
    VCL_DESCRIBED_CLASS
    explicit TStandInTonwerkFrameKomp(TComponent* owner) : TStandInControl(owner)
    {
        LoadIntoStandIns(this, vcltest::ReadRecordFile(FRAME_RECORD_FILE), "TTONWERKFRAMEKOMP");
    }
    // Takes the record's text from the caller, so the fault tests can hand in an altered copy. The
    // record name stays the same and is what error messages begin with.
    TStandInTonwerkFrameKomp(TComponent* owner, const std::string& text) : TStandInControl(owner)
    {
        LoadIntoStandIns(this, text, "TTONWERKFRAMEKOMP");
    }

    void SetName(const AnsiString& name) override
    {
        // The base call comes first, so a name that it refuses with an exception is not noted. The
        // list then shows how often a frame was named: an inline frame must end with just
        // "TonwerkFrameKomp1" and no trace of the name in its own record.
        TStandInControl::SetName(name);
        NamesGiven.push_back(name);
    }
    std::vector<AnsiString> NamesGiven;

    // The loader fills these pointers by matching each published name to a component, and the
    // frame owns the components. A field name must match its component exactly and its type must
    // accept the component's class; a published field without a component is reported as an error.
    TStandInGroupBox* SoundFileInfo = nullptr;
    TStandInScrollBox* ScrollBoxSoundFileName = nullptr;
    TStandInLabel* SoundFileName = nullptr;
    TStandInImageList* ImageListSoundbuttons = nullptr;
    TStandInSaveDialog* SoundSpeichernDialog = nullptr;
    TStandInOpenDialog* SoundOeffnenDialog = nullptr;
    TStandInPanel* PanelTrackbars = nullptr;
    TStandInPanel* PanelModus = nullptr;
    TStandInToolBar* ToolBar1 = nullptr;
    TStandInToolButton* ToolButtonPlay = nullptr;
    TStandInToolButton* ToolButtonStop = nullptr;
    TStandInToolButton* ToolButton1 = nullptr;
    TStandInToolButton* ToolButtonPause = nullptr;
    TStandInToolButton* ToolButton3 = nullptr;
    TStandInToolButton* ToolButtonRecord = nullptr;
    TStandInSpeedButton* SpeedButtonLoadSound = nullptr;
    TStandInSpeedButton* SpeedButtonSoundOnOff = nullptr;
    TStandInRadioGroup* RadioGroupMonoStereo = nullptr;
    TStandInRadioGroup* RadioGroupSamplesPerSec = nullptr;
    TStandInRadioGroup* RadioGroupBitsPerSample = nullptr;
    TStandInTrackBar* TrackBarLoudness = nullptr;
    TStandInTrackBar* TrackBarBalance = nullptr;
    TStandInLabel* LabelLautstaerke = nullptr;
    TStandInLabel* Label1 = nullptr;

    // A record binds these by name through the METHOD entries in the descriptor. A handler
    // declared here but missing from that list would be an unknown method to the loader.
    HANDLER(SpeedButtonLoadSoundClick)
    HANDLER(SpeedButtonSoundOnOffClick)
    HANDLER(ToolButtonRecordClick)
    HANDLER(SetRecordFormat)
    HANDLER(ToolButtonPauseClick)
    HANDLER(ToolButtonStopClick)
    HANDLER(ToolButtonPlayClick)
    HANDLER(TrackBarLoudnessChange)
    void TrackBarLoudnessKeyDown(TObject* Sender, Word& Key, TShiftState)
    {
        Log("TrackBarLoudnessKeyDown", Sender);
        // Written through the reference so that the caller can see it. The event test passes 0x26
        // and expects 0 back, which shows that the closure hands on the variable itself and not a
        // copy.
        Key = 0;
    }
    void TrackBarBalanceKeyDown(TObject* Sender, Word& Key, TShiftState)
    {
        Log("TrackBarBalanceKeyDown", Sender);
        Key = 0;
    }
};
VCL_REGISTER_CLASS(TStandInTonwerkFrameKomp);

// Both macros derive the published name from the member, so .FIELD(C, Label1) becomes
// .Field("Label1", &C::Label1). Renaming a member therefore changes the name that the record has
// to use.
#define FIELD(C, Name) Field(#Name, &C::Name)
#define METHOD(C, Name) Method(#Name, &C::Name)

const TClassInfo& TStandInTonwerkFrameKomp::StaticClass()
{
    using C = TStandInTonwerkFrameKomp;
    // Keep this list in step with the members above. A pointer left out here stays null after
    // loading, and a handler left out cannot be bound.
    static const TClassInfo info = TClassBuilder<C, TStandInControl>("TStandInTonwerkFrameKomp")
                                       .FIELD(C, SoundFileInfo)
                                       .FIELD(C, ScrollBoxSoundFileName)
                                       .FIELD(C, SoundFileName)
                                       .FIELD(C, ImageListSoundbuttons)
                                       .FIELD(C, SoundSpeichernDialog)
                                       .FIELD(C, SoundOeffnenDialog)
                                       .FIELD(C, PanelTrackbars)
                                       .FIELD(C, PanelModus)
                                       .FIELD(C, ToolBar1)
                                       .FIELD(C, ToolButtonPlay)
                                       .FIELD(C, ToolButtonStop)
                                       .FIELD(C, ToolButton1)
                                       .FIELD(C, ToolButtonPause)
                                       .FIELD(C, ToolButton3)
                                       .FIELD(C, ToolButtonRecord)
                                       .FIELD(C, SpeedButtonLoadSound)
                                       .FIELD(C, SpeedButtonSoundOnOff)
                                       .FIELD(C, RadioGroupMonoStereo)
                                       .FIELD(C, RadioGroupSamplesPerSec)
                                       .FIELD(C, RadioGroupBitsPerSample)
                                       .FIELD(C, TrackBarLoudness)
                                       .FIELD(C, TrackBarBalance)
                                       .FIELD(C, LabelLautstaerke)
                                       .FIELD(C, Label1)
                                       .METHOD(C, SpeedButtonLoadSoundClick)
                                       .METHOD(C, SpeedButtonSoundOnOffClick)
                                       .METHOD(C, ToolButtonRecordClick)
                                       .METHOD(C, SetRecordFormat)
                                       .METHOD(C, ToolButtonPauseClick)
                                       .METHOD(C, ToolButtonStopClick)
                                       .METHOD(C, ToolButtonPlayClick)
                                       .METHOD(C, TrackBarLoudnessChange)
                                       .METHOD(C, TrackBarLoudnessKeyDown)
                                       .METHOD(C, TrackBarBalanceKeyDown);
    return info;
}

// Common base of the two form roots, adding the handler log and the settings that belong to forms.
// It loads nothing itself; each derived form loads its record in its own constructor. It is not
// registered, as no record names it directly.
class TStandInForm : public TStandInControl, public THandlerLog {
public:
    VCL_DESCRIBED_CLASS
    explicit TStandInForm(TComponent* owner) : TStandInControl(owner) {}
};
const TClassInfo& TStandInForm::StaticClass()
{
    static const TClassInfo info = TClassBuilder<TStandInForm, TStandInControl>("TStandInForm")
                                       .BAG("OldCreateOrder", bool)
                                       .BAG("PixelsPerInch", int)
                                       .BAG("TextHeight", int);
    return info;
}

class TStandInFormSoundDlg : public TStandInForm {
public:
    VCL_DESCRIBED_CLASS
    explicit TStandInFormSoundDlg(TComponent* owner) : TStandInForm(owner)
    {
        LoadIntoStandIns(this, vcltest::ReadRecordFile(DIALOG_RECORD_FILE), "TFORMSOUNDDLG");
    }
    TStandInButton* Button1 = nullptr;
    TStandInButton* Button2 = nullptr;
    // Owned by this form like the buttons. The components inside the frame belong to the frame, so
    // they do not count among the form's components and have no fields here.
    TStandInTonwerkFrameKomp* TonwerkFrameKomp1 = nullptr;
    HANDLER(Button1Click)
    HANDLER(Button2Click)
};
VCL_REGISTER_CLASS(TStandInFormSoundDlg);
const TClassInfo& TStandInFormSoundDlg::StaticClass()
{
    using C = TStandInFormSoundDlg;
    static const TClassInfo info = TClassBuilder<C, TStandInForm>("TStandInFormSoundDlg")
                                       .FIELD(C, Button1)
                                       .FIELD(C, Button2)
                                       .FIELD(C, TonwerkFrameKomp1)
                                       .METHOD(C, Button1Click)
                                       .METHOD(C, Button2Click);
    return info;
}

// Non-visual component with one event and no property bag. The loader stores the closure through
// the setter; the getter is there so that a test can fetch the event and call it.
class TStandInTonwerkForm : public TComponent {
public:
    VCL_DESCRIBED_CLASS
    explicit TStandInTonwerkForm(TComponent* owner) : TComponent(owner) {}
    TEndRecordEvent GetEndRecordEvent() const { return FOnEndRecord; }
    void SetEndRecordEvent(TEndRecordEvent event) { FOnEndRecord = event; }

private:
    TEndRecordEvent FOnEndRecord;
};
VCL_REGISTER_CLASS(TStandInTonwerkForm);
const TClassInfo& TStandInTonwerkForm::StaticClass()
{
    // Published through Property() with a setter because the event member is private. The setter's
    // parameter type fixes the signature that a handler must have, including the two reference
    // parameters.
    static const TClassInfo info = TClassBuilder<TStandInTonwerkForm, TComponent>("TStandInTonwerkForm")
                                       .Property("OnEndRecord", &TStandInTonwerkForm::SetEndRecordEvent);
    return info;
}

class TStandInTestForm : public TStandInForm {
public:
    VCL_DESCRIBED_CLASS
    explicit TStandInTestForm(TComponent* owner) : TStandInForm(owner)
    {
        LoadIntoStandIns(this, vcltest::ReadRecordFile(TEST_FORM_RECORD_FILE), "TTESTFORM");
    }
    TStandInButton* TonwerkDialog = nullptr;
    TStandInTonwerkForm* TonwerkForm1 = nullptr;
    TStandInButton* ButtonPlay = nullptr;
    TStandInButton* ButtonLoad = nullptr;
    TStandInButton* ButtonRecord = nullptr;
    TStandInButton* Button1 = nullptr;

    HANDLER(FormClick)
    HANDLER(ButtonPlayClick)
    HANDLER(ButtonLoadClick)
    HANDLER(ButtonRecordClick)
    HANDLER(Button1Click)
    void TonwerkForm1EndRecord(TObject* Sender, bool& doStandard, AnsiString& SoundName)
    {
        Log("TonwerkForm1EndRecord", Sender);
        // Both outputs get values that differ from what the test passes in, so a handler that did
        // not run, or that worked on copies, would be noticed.
        doStandard = false;
        SoundName = "Default.wav";
    }
};
VCL_REGISTER_CLASS(TStandInTestForm);
const TClassInfo& TStandInTestForm::StaticClass()
{
    using C = TStandInTestForm;
    static const TClassInfo info = TClassBuilder<C, TStandInForm>("TStandInTestForm")
                                       .FIELD(C, TonwerkDialog)
                                       .FIELD(C, TonwerkForm1)
                                       .FIELD(C, ButtonPlay)
                                       .FIELD(C, ButtonLoad)
                                       .FIELD(C, ButtonRecord)
                                       .FIELD(C, Button1)
                                       .METHOD(C, FormClick)
                                       .METHOD(C, ButtonPlayClick)
                                       .METHOD(C, ButtonLoadClick)
                                       .METHOD(C, ButtonRecordClick)
                                       .METHOD(C, Button1Click)
                                       .METHOD(C, TonwerkForm1EndRecord);
    return info;
}

// ---------------------------------------------------------------------------------------------
// The frame

struct TComponentRow {
    const char* Name;
    const char* Class;   // as the record names it
    const char* Parent;  // "" for the root; null for a non-visual component
    int Left, Top, Width, Height;  // -1: not in the record
};

// The rows follow the order in which the components are created, a parent before its children,
// because ExpectComponents pairs row i with component i. A -1 demands that the property be absent:
// ToolButton1 has width 8 and must have no Height. The same table serves for the frame on its own
// and for the frame inside the dialog.
const TComponentRow FrameComponents[] = {
    {"SoundFileInfo", "TGroupBox", "", 0, 0, 295, 48},
    {"ScrollBoxSoundFileName", "TScrollBox", "SoundFileInfo", 2, 13, 291, 33},
    {"SoundFileName", "TLabel", "ScrollBoxSoundFileName", 0, 0, 3, 13},
    {"PanelTrackbars", "TPanel", "", 193, 48, 94, 142},
    {"LabelLautstaerke", "TLabel", "PanelTrackbars", 18, 4, 58, 13},
    {"Label1", "TLabel", "PanelTrackbars", 28, 84, 39, 13},
    {"TrackBarLoudness", "TTrackBar", "PanelTrackbars", 28, 18, 41, 67},
    {"TrackBarBalance", "TTrackBar", "PanelTrackbars", 2, 98, 87, 39},
    {"PanelModus", "TPanel", "", 0, 48, 193, 142},
    {"ToolBar1", "TToolBar", "PanelModus", 2, 106, 189, 34},
    {"ToolButtonPlay", "TToolButton", "ToolBar1", 0, 2, -1, -1},
    {"ToolButtonStop", "TToolButton", "ToolBar1", 29, 2, -1, -1},
    {"ToolButton1", "TToolButton", "ToolBar1", 58, 2, 8, -1},
    {"ToolButtonPause", "TToolButton", "ToolBar1", 66, 2, -1, -1},
    {"ToolButton3", "TToolButton", "ToolBar1", 95, 2, 8, -1},
    {"ToolButtonRecord", "TToolButton", "ToolBar1", 103, 2, -1, -1},
    {"SpeedButtonLoadSound", "TSpeedButton", "ToolBar1", 132, 2, 28, 28},
    {"SpeedButtonSoundOnOff", "TSpeedButton", "ToolBar1", 160, 2, 28, 28},
    {"RadioGroupMonoStereo", "TRadioGroup", "PanelModus", 6, 4, 79, 49},
    {"RadioGroupSamplesPerSec", "TRadioGroup", "PanelModus", 88, 4, 101, 97},
    {"RadioGroupBitsPerSample", "TRadioGroup", "PanelModus", 6, 54, 79, 47},
    {"ImageListSoundbuttons", "TImageList", nullptr, 322, 160, -1, -1},
    {"SoundSpeichernDialog", "TSaveDialog", nullptr, 314, 116, -1, -1},
    {"SoundOeffnenDialog", "TOpenDialog", nullptr, 314, 78, -1, -1},
};

// The root's components in order, of the record's classes, placed and parented as the rows say.
void ExpectComponents(const TComponent& root, std::span<const TComponentRow> rows)
{
    // A wrong count ends the check here, before GetComponent(i) could run past the end. ASSERT
    // leaves this function alone, so the calling test goes on with its next statement.
    ASSERT_EQ(root.GetComponentCount(), static_cast<int>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TComponentRow& row = rows[i];
        SCOPED_TRACE(row.Name);
        TComponent* component = root.GetComponent(static_cast<int>(i));
        EXPECT_EQ(component->GetName(), row.Name);
        // Skipping the first letter of row.Class repeats the renaming done by UseStandIns:
        // "TLabel" is expected as "TStandInLabel". The two must change together.
        EXPECT_EQ(component->ClassName(), "TStandIn" + std::string(row.Class + 1));
        EXPECT_EQ(component->GetOwner(), &root);
        // An empty state shows that loading has finished and left no flag set on the component.
        EXPECT_TRUE(component->GetComponentState().Empty());
        auto* control = dynamic_cast<TStandInControl*>(component);
        // A null Parent marks a non-visual component. It must not be a control, its position is
        // the design position, and the checks on parent and size are skipped because they do not
        // apply.
        if (row.Parent == nullptr) {
            EXPECT_EQ(control, nullptr);
            EXPECT_EQ(component->GetDesignLeft(), row.Left);
            EXPECT_EQ(component->GetDesignTop(), row.Top);
            continue;
        }
        // ASSERT and not EXPECT, since the pointer is dereferenced below.
        ASSERT_NE(control, nullptr);
        // An empty Parent stands for the root itself, which is not among its own components and so
        // could not be found by name.
        const TComponent* parent = *row.Parent == '\0' ? &root : root.FindComponent(row.Parent);
        EXPECT_EQ(control->GetParent(), parent);
        EXPECT_EQ(control->Get<int>("Left"), row.Left);
        EXPECT_EQ(control->Get<int>("Top"), row.Top);
        EXPECT_EQ(component->GetDesignLeft(), 0);  // a control's Left is its own property
        // A negative size turns the comparison into a check that the record does not mention the
        // property, which Get would answer with an exception.
        if (row.Width >= 0)
            EXPECT_EQ(control->Get<int>("Width"), row.Width);
        else
            EXPECT_FALSE(control->Has("Width"));
        if (row.Height >= 0)
            EXPECT_EQ(control->Get<int>("Height"), row.Height);
        else
            EXPECT_FALSE(control->Has("Height"));
    }
}

// Reads a bag property through a plain TComponent pointer. TComponent and TPropertyBag are
// unrelated bases, so dynamic_cast has to cross from one to the other through the complete object.
// A component without a bag, such as a dialog, throws with its name. The pointer itself must not
// be null.
template <class T>
const T& Value(const TComponent* component, const std::string& property)
{
    const auto* bag = dynamic_cast<const TPropertyBag*>(component);
    if (bag == nullptr)
        throw std::runtime_error(component->GetName() + " keeps no properties");
    return bag->Get<T>(property);
}

class CoreFrameRecord : public testing::Test {
protected:
    // Each test gets a newly loaded frame. Owner holds it and destroys it with the fixture, so no
    // test deletes it.
    void SetUp() override { Frame = new TStandInTonwerkFrameKomp(&Owner); }

    TComponent* Component(const char* name) const
    {
        TComponent* component = Frame->FindComponent(name);
        // Throwing ends the test with the missing name, so callers can use the result without
        // checking for null.
        if (component == nullptr)
            throw std::runtime_error(std::string("no component ") + name);
        return component;
    }

    TComponent Owner{nullptr};
    TStandInTonwerkFrameKomp* Frame = nullptr;
};

TEST_F(CoreFrameRecord, CreatesItsComponentsInRecordOrder)
{
    EXPECT_EQ(Frame->GetName(), "TonwerkFrameKomp");
    // Exactly one name: the record names the root once, with no temporary name before it.
    EXPECT_THAT(Frame->NamesGiven, ElementsAre("TonwerkFrameKomp"));
    EXPECT_TRUE(Frame->GetComponentState().Empty());
    ExpectComponents(*Frame, FrameComponents);

    // The non-visual components have no parent and are missing from these lists, and each list
    // holds direct children alone. ScrollBoxSoundFileName is absent here, for example, because it
    // sits inside SoundFileInfo.
    EXPECT_THAT(Frame->ControlNames(), ElementsAre("SoundFileInfo", "PanelTrackbars", "PanelModus"));
    EXPECT_THAT(Frame->PanelTrackbars->ControlNames(),
                ElementsAre("LabelLautstaerke", "Label1", "TrackBarLoudness", "TrackBarBalance"));
    EXPECT_THAT(Frame->PanelModus->ControlNames(),
                ElementsAre("ToolBar1", "RadioGroupMonoStereo", "RadioGroupSamplesPerSec", "RadioGroupBitsPerSample"));
    EXPECT_THAT(Frame->ToolBar1->ControlNames(),
                ElementsAre("ToolButtonPlay", "ToolButtonStop", "ToolButton1", "ToolButtonPause", "ToolButton3",
                            "ToolButtonRecord", "SpeedButtonLoadSound", "SpeedButtonSoundOnOff"));
}

TEST_F(CoreFrameRecord, FillsEveryPublishedField)
{
    // The names are written out a second time and not taken from the descriptor, so an entry
    // missing there shows up as a null field. A new field needs a line here as well.
    const std::pair<const char*, TComponent*> fields[] = {
        {"SoundFileInfo", Frame->SoundFileInfo},
        {"ScrollBoxSoundFileName", Frame->ScrollBoxSoundFileName},
        {"SoundFileName", Frame->SoundFileName},
        {"ImageListSoundbuttons", Frame->ImageListSoundbuttons},
        {"SoundSpeichernDialog", Frame->SoundSpeichernDialog},
        {"SoundOeffnenDialog", Frame->SoundOeffnenDialog},
        {"PanelTrackbars", Frame->PanelTrackbars},
        {"PanelModus", Frame->PanelModus},
        {"ToolBar1", Frame->ToolBar1},
        {"ToolButtonPlay", Frame->ToolButtonPlay},
        {"ToolButtonStop", Frame->ToolButtonStop},
        {"ToolButton1", Frame->ToolButton1},
        {"ToolButtonPause", Frame->ToolButtonPause},
        {"ToolButton3", Frame->ToolButton3},
        {"ToolButtonRecord", Frame->ToolButtonRecord},
        {"SpeedButtonLoadSound", Frame->SpeedButtonLoadSound},
        {"SpeedButtonSoundOnOff", Frame->SpeedButtonSoundOnOff},
        {"RadioGroupMonoStereo", Frame->RadioGroupMonoStereo},
        {"RadioGroupSamplesPerSec", Frame->RadioGroupSamplesPerSec},
        {"RadioGroupBitsPerSample", Frame->RadioGroupBitsPerSample},
        {"TrackBarLoudness", Frame->TrackBarLoudness},
        {"TrackBarBalance", Frame->TrackBarBalance},
        {"LabelLautstaerke", Frame->LabelLautstaerke},
        {"Label1", Frame->Label1},
    };
    for (const auto& [name, field] : fields) {
        ASSERT_NE(field, nullptr) << name;
        // Looks the component up by name and compares pointers, which proves that the field refers
        // to this frame's own component of that name.
        EXPECT_EQ(field, Frame->FindComponent(name)) << name;
    }
}

TEST_F(CoreFrameRecord, SettingsReachTheirComponents)
{
    using enum TStandInAlign;
    EXPECT_EQ(Frame->Get<int>("Width"), 295);
    EXPECT_EQ(Frame->Get<int>("Height"), 190);
    EXPECT_EQ(Frame->Get<int>("TabOrder"), 0);

    EXPECT_EQ(Value<TStandInAlign>(Frame->SoundFileInfo, "Align"), alTop);
    EXPECT_EQ(Value<AnsiString>(Frame->SoundFileInfo, "Caption"), "Geladene Sounddatei");

    TStandInScrollBox* box = Frame->ScrollBoxSoundFileName;
    EXPECT_EQ(box->GetHorzScrollBar()->Get<int>("Range"), 285);
    EXPECT_TRUE(box->GetHorzScrollBar()->Get<bool>("Tracking"));
    EXPECT_FALSE(box->GetVertScrollBar()->Get<bool>("Visible"));
    // The horizontal bar has a Range and the vertical one has none, so the dotted names went to
    // two different objects.
    EXPECT_FALSE(box->GetVertScrollBar()->Has("Range"));
    EXPECT_EQ(box->Get<TStandInAlign>("Align"), alBottom);
    EXPECT_FALSE(box->Get<bool>("AutoScroll"));
    EXPECT_EQ(box->Get<TStandInColor>("Color"), TStandInColor::clWhite);
    EXPECT_FALSE(box->Get<bool>("ParentColor"));
    EXPECT_TRUE(box->Get<bool>("ShowHint"));
    EXPECT_FALSE(box->Get<bool>("ParentShowHint"));
    EXPECT_EQ(box->Get<AnsiString>("Hint"), "Pfadname der Sounddatei");

    EXPECT_EQ(Frame->SoundFileName->Get<AnsiString>("Caption"), "");
    EXPECT_EQ(Frame->SoundFileName->Get<TStandInColor>("Color"), TStandInColor::clWhite);
    EXPECT_EQ(Frame->LabelLautstaerke->Get<AnsiString>("Caption"), "Wiedergabe");
    EXPECT_EQ(Frame->Label1->Get<AnsiString>("Caption"), "Balance");

    // Leaving Align out of the record must leave it out of the bag; loading fills in no default.
    EXPECT_FALSE(Frame->PanelTrackbars->Has("Align"));
    EXPECT_EQ(Frame->PanelTrackbars->Get<TStandInBevel>("BevelInner"), TStandInBevel::bvLowered);
    EXPECT_EQ(Frame->PanelModus->Get<TStandInAlign>("Align"), alLeft);
    EXPECT_EQ(Frame->PanelModus->Get<int>("TabOrder"), 2);

    // Lists what differs between the two track bars, while the settings they share are checked
    // directly in the loop. The hint spells its umlaut as UTF-8 bytes, so the test does not depend
    // on the encoding of the source file. A hex escape swallows every following hex digit, so the
    // next letter must not be one; here it is r.
    struct {
        TStandInTrackBar* Bar;
        TStandInOrientation Orientation;
        const char* Hint;
        int TabOrder;
    } const bars[] = {
        {Frame->TrackBarLoudness, TStandInOrientation::trVertical, "Wiedergabelautst\xC3\xA4rke", 0},
        {Frame->TrackBarBalance, TStandInOrientation::trHorizontal, "Balance", 1},
    };
    for (const auto& b : bars) {
        SCOPED_TRACE(b.Bar->GetName());
        EXPECT_EQ(b.Bar->Get<TStandInOrientation>("Orientation"), b.Orientation);
        EXPECT_EQ(b.Bar->Get<AnsiString>("Hint"), b.Hint);
        EXPECT_EQ(b.Bar->Get<int>("TabOrder"), b.TabOrder);
        EXPECT_EQ(b.Bar->Get<int>("Frequency"), 1);
        EXPECT_EQ(b.Bar->Get<int>("Position"), 0);
        EXPECT_EQ(b.Bar->Get<int>("SelStart"), 0);
        EXPECT_EQ(b.Bar->Get<int>("SelEnd"), 0);
        EXPECT_EQ(b.Bar->Get<TStandInTickMark>("TickMarks"), TStandInTickMark::tmBoth);
        EXPECT_EQ(b.Bar->Get<TStandInTickStyle>("TickStyle"), TStandInTickStyle::tsAuto);
        EXPECT_TRUE(b.Bar->Get<bool>("ShowHint"));
        EXPECT_FALSE(b.Bar->Get<bool>("ParentShowHint"));
    }

    TStandInToolBar* toolBar = Frame->ToolBar1;
    EXPECT_EQ(toolBar->Images, Frame->ImageListSoundbuttons);  // named before the image list exists
    EXPECT_EQ(toolBar->Get<TStandInAlign>("Align"), alBottom);
    EXPECT_EQ(toolBar->Get<int>("ButtonWidth"), 29);
    EXPECT_EQ(toolBar->Get<int>("ButtonHeight"), 28);
    EXPECT_EQ(toolBar->Get<AnsiString>("Caption"), "ToolBar1");

    EXPECT_EQ(Frame->ImageListSoundbuttons->Get<int>("Width"), 22);
    EXPECT_EQ(Frame->ImageListSoundbuttons->Get<int>("Height"), 22);
}

TEST_F(CoreFrameRecord, ToolButtonsCarryTheirStyles)
{
    using enum TStandInButtonStyle;
    // Down and AllowAllUp use false both for absent and for set to false, whereas Grouped
    // distinguishes the two cases with -1.
    struct {
        const char* Name;
        TStandInButtonStyle Style;
        int Grouped;  // -1: not in the record
        bool Down;
        int ImageIndex;
        bool AllowAllUp;
        const char* Hint;  // null: no hint
    } const buttons[] = {
        {"ToolButtonPlay", tbsCheck, 1, false, 0, false, "Play"},
        {"ToolButtonStop", tbsCheck, 1, true, 2, false, "Stop"},
        {"ToolButton1", tbsSeparator, -1, false, 9, false, nullptr},
        {"ToolButtonPause", tbsCheck, -1, false, 1, true, "Pause"},
        {"ToolButton3", tbsSeparator, -1, false, 11, false, nullptr},
        {"ToolButtonRecord", tbsCheck, 1, false, 7, false, "Record"},
    };
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.Name);
        const TComponent* button = Component(b.Name);
        EXPECT_EQ(Value<TStandInButtonStyle>(button, "Style"), b.Style);
        EXPECT_EQ(Value<AnsiString>(button, "Caption"), b.Name);
        EXPECT_EQ(Value<int>(button, "ImageIndex"), b.ImageIndex);
        // The cast is not checked for null because Value() above has already made the same cast on
        // this button and would have thrown.
        const auto* bag = dynamic_cast<const TPropertyBag*>(button);
        if (b.Grouped >= 0)
            EXPECT_TRUE(bag->Get<bool>("Grouped"));
        else
            EXPECT_FALSE(bag->Has("Grouped"));
        // The Has call on the left guards the Get on the right, which throws for an absent
        // property. Absence then counts as false.
        EXPECT_EQ(bag->Has("Down") && bag->Get<bool>("Down"), b.Down);
        EXPECT_EQ(bag->Has("AllowAllUp") && bag->Get<bool>("AllowAllUp"), b.AllowAllUp);
        // The two separators have no hint, and for them the test demands that the property be
        // missing and not merely empty.
        if (b.Hint != nullptr) {
            EXPECT_EQ(bag->Get<AnsiString>("Hint"), b.Hint);
            EXPECT_TRUE(bag->Get<bool>("ShowHint"));
            EXPECT_FALSE(bag->Get<bool>("ParentShowHint"));
        } else {
            EXPECT_FALSE(bag->Has("Hint"));
        }
    }
}

// A Windows bitmap file header: its size and the bits per pixel.
struct TBitmapHeader {
    std::uint32_t FileSize;
    std::int32_t Width, Height;
    std::uint16_t BitsPerPixel;
};

// Reads the fields at their fixed offsets in a bitmap file that starts at the given offset, so two
// files in one buffer can be read in turn. Data that is too short throws through at().
TBitmapHeader ReadBitmapHeader(const std::vector<Byte>& data, std::size_t offset)
{
    // Joins the bytes with the lowest first, so neither alignment nor the byte order of the
    // machine matters. The bytes 20 00 00 00 (hex) give 32, and C6 00 00 00 give 198.
    auto read = [&](std::size_t at, std::size_t size) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < size; ++i)
            value |= std::uint32_t{data.at(offset + at + i)} << (8 * i);
        return value;
    };
    EXPECT_EQ(data.at(offset), 'B');
    EXPECT_EQ(data.at(offset + 1), 'M');
    return {read(2, 4), static_cast<std::int32_t>(read(18, 4)), static_cast<std::int32_t>(read(22, 4)),
            static_cast<std::uint16_t>(read(28, 2))};
}

TEST_F(CoreFrameRecord, BinaryBlocksArriveWhole)
{
    for (TStandInSpeedButton* button : {Frame->SpeedButtonLoadSound, Frame->SpeedButtonSoundOnOff}) {
        SCOPED_TRACE(button->GetName());
        // The glyph: a 32-bit length, then one 32 by 16 bitmap of 16 colours with both glyphs.
        const auto& data = button->GetGlyph()->Get<std::vector<Byte>>("Data");
        // Must hold before the four length bytes are indexed below, as operator[] checks no
        // bounds.
        ASSERT_GE(data.size(), 4u);
        // The top byte is widened to an unsigned type before its shift. As a plain int, a value of
        // 0x80 or more shifted by 24 would reach the sign bit.
        const std::uint32_t length = data[0] | data[1] << 8 | data[2] << 16 | static_cast<std::uint32_t>(data[3]) << 24;
        // The length does not count its own four bytes, and for the same reason the bitmap header
        // is read at offset 4.
        EXPECT_EQ(length + 4, data.size());
        const TBitmapHeader glyph = ReadBitmapHeader(data, 4);
        EXPECT_EQ(glyph.FileSize, length);
        EXPECT_EQ(glyph.Width, 32);
        EXPECT_EQ(glyph.Height, 16);
        EXPECT_EQ(glyph.BitsPerPixel, 4);
        // Two glyphs side by side in a picture 32 pixels wide make each one 16 by 16.
        EXPECT_EQ(button->Get<int>("NumGlyphs"), 2);
    }
    EXPECT_EQ(Frame->SpeedButtonLoadSound->Get<int>("GroupIndex"), 0);
    EXPECT_EQ(Frame->SpeedButtonLoadSound->Get<AnsiString>("Hint"), "Eine Sounddatei laden");
    EXPECT_EQ(Frame->SpeedButtonSoundOnOff->Get<int>("GroupIndex"), 2);
    EXPECT_TRUE(Frame->SpeedButtonSoundOnOff->Get<bool>("AllowAllUp"));
    EXPECT_EQ(Frame->SpeedButtonSoundOnOff->Get<AnsiString>("Hint"), "Mute");

    // The images: nine 22 by 22 images in one 16-bit strip, then its monochrome mask.
    const auto& images = Frame->ImageListSoundbuttons->Get<std::vector<Byte>>("Bitmap");
    const TBitmapHeader colour = ReadBitmapHeader(images, 0);
    // Nine images of 22 pixels each make a strip 198 pixels wide.
    EXPECT_EQ(colour.Width, 9 * 22);
    EXPECT_EQ(colour.Height, 22);
    EXPECT_EQ(colour.BitsPerPixel, 16);
    // The mask follows the colour strip directly, so the first file's size is the offset of the
    // second header.
    const TBitmapHeader mask = ReadBitmapHeader(images, colour.FileSize);
    EXPECT_EQ(mask.Width, 9 * 22);
    EXPECT_EQ(mask.BitsPerPixel, 1);
    // The two file sizes together use up the whole block, so nothing was cut off and nothing
    // follows the mask.
    EXPECT_EQ(colour.FileSize + mask.FileSize, images.size());
}

TEST_F(CoreFrameRecord, RadioGroupsHoldTheirItems)
{
    // ItemIndex counts from zero: index 3 of the four sample rates selects "44100 Hz", and index 1
    // of the two modes selects "Stereo".
    struct {
        TStandInRadioGroup* Group;
        const char* Caption;
        std::vector<AnsiString> Items;
        int ItemIndex;
        const char* Hint;
        int TabOrder;
    } const groups[] = {
        {Frame->RadioGroupMonoStereo, "Modus", {"Mono", "Stereo"}, 1, "Aufnahmemodus", 1},
        {Frame->RadioGroupSamplesPerSec, "Abtastrate", {"8000 Hz", "11025 Hz", "22050 Hz", "44100 Hz"}, 3,
         "Abtastrate f\xC3\xBCr Aufnahme einstellen", 2},
        {Frame->RadioGroupBitsPerSample, "Aufl\xC3\xB6sung", {"8 Bit", "16 Bit"}, 1,
         "Abtastaufl\xC3\xB6sung f\xC3\xBCr Aufnahme", 3},
    };
    for (const auto& g : groups) {
        SCOPED_TRACE(g.Group->GetName());
        EXPECT_EQ(g.Group->Get<AnsiString>("Caption"), g.Caption);
        // The items are copied out so that one comparison covers their number, order and text. A
        // missing or extra line then fails as well.
        std::vector<AnsiString> items;
        for (int i = 0; i < g.Group->GetItems()->GetCount(); ++i)
            items.push_back(g.Group->GetItems()->GetString(i));
        EXPECT_EQ(items, g.Items);
        EXPECT_EQ(g.Group->Get<int>("ItemIndex"), g.ItemIndex);
        EXPECT_EQ(g.Group->Get<AnsiString>("Hint"), g.Hint);
        EXPECT_EQ(g.Group->Get<int>("TabOrder"), g.TabOrder);
    }
}

TEST_F(CoreFrameRecord, EventsReachTheFramesHandlers)
{
    // One row for each bound event. Several components may share a handler, as the three radio
    // groups do, so the loop also checks the sender to tell them apart.
    struct {
        const char* Component;
        const char* Event;
        const char* Handler;
    } const bindings[] = {
        {"SpeedButtonLoadSound", "OnClick", "SpeedButtonLoadSoundClick"},
        {"SpeedButtonSoundOnOff", "OnClick", "SpeedButtonSoundOnOffClick"},
        {"ToolButtonRecord", "OnClick", "ToolButtonRecordClick"},
        {"RadioGroupMonoStereo", "OnClick", "SetRecordFormat"},
        {"RadioGroupSamplesPerSec", "OnClick", "SetRecordFormat"},
        {"RadioGroupBitsPerSample", "OnClick", "SetRecordFormat"},
        {"ToolButtonPause", "OnClick", "ToolButtonPauseClick"},
        {"ToolButtonStop", "OnClick", "ToolButtonStopClick"},
        {"ToolButtonPlay", "OnClick", "ToolButtonPlayClick"},
        {"TrackBarLoudness", "OnChange", "TrackBarLoudnessChange"},
        {"TrackBarBalance", "OnChange", "TrackBarLoudnessChange"},
        {"TrackBarLoudness", "OnKeyDown", "TrackBarLoudnessKeyDown"},
        {"TrackBarBalance", "OnKeyDown", "TrackBarBalanceKeyDown"},
    };
    // Collects the controls whose OnClick is bound, so the last loop can demand that the others
    // have none. It is filled from the table, so a new OnClick row needs no second entry.
    std::vector<std::string> clickable;
    for (const auto& b : bindings) {
        SCOPED_TRACE(std::string(b.Component) + "." + b.Event);
        auto* control = dynamic_cast<TStandInControl*>(Component(b.Component));
        // Made a std::string so that the comparisons below look at the text and not at the
        // addresses of two literals.
        const std::string event = b.Event;
        // OnClick is a member of the control, while the other two events lie in the track bar's
        // bag. The calls differ for that reason.
        if (event == "OnClick") {
            clickable.push_back(b.Component);
            control->OnClick(control);
        } else if (event == "OnChange") {
            control->Get<TNotifyEvent>("OnChange")(control);
        } else {
            Word key = 0x26;  // up arrow
            control->Get<TKeyEvent>("OnKeyDown")(control, key, TShiftState{TShiftStateFlag::ssShift});
            EXPECT_EQ(key, 0);  // the handler's change reaches the caller
        }
        // Checked first because back() on an empty vector is undefined.
        ASSERT_FALSE(Frame->Calls.empty());
        EXPECT_EQ(Frame->Calls.back().Handler, b.Handler);
        EXPECT_EQ(Frame->Calls.back().Sender, control);
    }
    // Thirteen bindings must leave thirteen log entries, so no event ran two handlers or none.
    EXPECT_EQ(Frame->Calls.size(), std::size(bindings));
    // Compares against a closure built by hand from this frame and this method, which shows that a
    // loaded event is equal to one assigned in code.
    EXPECT_TRUE(Frame->ToolButtonPlay->OnClick ==
                TNotifyEvent(Frame, &TStandInTonwerkFrameKomp::ToolButtonPlayClick));

    // Nothing else is bound.
    for (int i = 0; i < Frame->GetComponentCount(); ++i) {
        auto* control = dynamic_cast<TStandInControl*>(Frame->GetComponent(i));
        if (control != nullptr &&
            std::find(clickable.begin(), clickable.end(), control->GetName()) == clickable.end()) {
            EXPECT_FALSE(control->OnClick.Assigned()) << control->GetName();
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Faults in the frame's record

struct TFrameFault {
    const char* Label;
    const char* Find;    // the first line holding this text ...
    const char* Change;  // ... gets it changed to this
    const char* LineOf;  // the fault is named at the first line holding this (null: Find)
    // Text that must occur somewhere in the message after the record name and line number. Class
    // names in it carry the TStandIn prefix, because the record is renamed before loading.
    const char* Reason;
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// TFrameFault. Failures then show the label in place of a dump of bytes.
void PrintTo(const TFrameFault& fault, std::ostream* out) { *out << fault.Label; }

// Each row turns the good record into one with a single fault. Find is replaced at its first
// occurrence alone, so the text must first occur at the intended place. LineOf is needed where the
// fault is noticed elsewhere: a bad list item is reported at the line that opens the list, and a
// field without a component at the root's line, since that is known after the components have been
// read.
const TFrameFault FrameFaults[] = {
    {"unknown class", "object ToolButtonPlay: TToolButton", "object ToolButtonPlay: TToolKnopf", nullptr,
     "unknown class TStandInToolKnopf"},
    {"unknown property", "TickMarks = tmBoth", "TickMark = tmBoth", nullptr,
     "unknown property TickMark of TStandInTrackBar"},
    {"unknown nested property", "HorzScrollBar.Range = 285", "HorzScrollBar.Rang = 285", nullptr,
     "unknown property Rang of TStandInScrollBar"},
    {"nested through a value", "HorzScrollBar.Range = 285", "AutoScroll.Range = 285", nullptr,
     "property AutoScroll has no properties of its own"},
    {"object given a value", "HorzScrollBar.Range = 285", "HorzScrollBar = 285", nullptr,
     "property HorzScrollBar: an object property takes no value"},
    {"unfitting enumeration", "Style = tbsCheck", "Style = tbsChekc", nullptr,
     "property Style: expected a value of"},
    {"string for an integer", "Width = 295", "Width = '295'", nullptr,
     "property Width: expected an integer, found string '295'"},
    {"identifier for a string", "Caption = 'Modus'", "Caption = Modus", nullptr,
     "property Caption: expected a string, found identifier Modus"},
    {"number among the items", "'Mono'", "1", "Items.Strings = (",
     "property Items.Strings: expected a string, found integer 1"},
    {"unknown method", "OnClick = ToolButtonPlayClick", "OnClick = ToolButtonPlayKlick", nullptr,
     "property OnClick: unknown method ToolButtonPlayKlick of TStandInTonwerkFrameKomp"},
    {"method of another form", "OnKeyDown = TrackBarLoudnessKeyDown", "OnKeyDown = TrackBarLoudnessChange", nullptr,
     "property OnKeyDown: method TrackBarLoudnessChange does not fit event OnKeyDown"},
    {"event given a string", "OnClick = SetRecordFormat", "OnClick = 'SetRecordFormat'", nullptr,
     "property OnClick: expected a method name, found string 'SetRecordFormat'"},
    {"unknown component", "Images = ImageListSoundbuttons", "Images = ImageListKnoepfe", nullptr,
     "property Images: unknown component ImageListKnoepfe"},
    {"component of another class", "Images = ImageListSoundbuttons", "Images = SoundOeffnenDialog", nullptr,
     "property Images = SoundOeffnenDialog: the component has the wrong class"},
    {"field of another class", "object SoundSpeichernDialog: TSaveDialog", "object SoundSpeichernDialog: TOpenDialog",
     nullptr, "field SoundSpeichernDialog does not fit the TStandInOpenDialog of that name"},
    {"component of a field missing", "object Label1: TLabel", "object Label2: TLabel",
     "object TonwerkFrameKomp: TTonwerkFrameKomp", "field Label1 has no component of that name"},
    {"name twice", "object Label1: TLabel", "object LabelLautstaerke: TLabel", nullptr,
     "a component named LabelLautstaerke exists already"},
    {"record of another class", "object TonwerkFrameKomp: TTonwerkFrameKomp",
     "object TonwerkFrameKomp: TFormSoundDlg", nullptr,
     "the record describes a TStandInFormSoundDlg, not a TStandInTonwerkFrameKomp"},
    {"syntax fault", "Caption = 'ToolBar1'", "Caption = 'ToolBar1", nullptr, "unterminated string"},
};

int LineOf(const std::string& text, const std::string& what)
{
    const std::size_t at = text.find(what);
    if (at == std::string::npos)
        throw std::runtime_error("the record holds no " + what);
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

class CoreFrameFaults : public testing::TestWithParam<TFrameFault> {};

// Runs once for each row. It checks that the message names the right place and reason, and that an
// aborted constructor releases what it had created by then.
TEST_P(CoreFrameFaults, NameTheRecordAndTheLineAndLeaveNothingBehind)
{
    const TFrameFault& fault = GetParam();
    std::string text = vcltest::ReadRecordFile(FRAME_RECORD_FILE);
    // Computed before the text is changed, while Find is still there. Neither Find nor Change
    // holds a line break in any row, so the number is also right for the altered text.
    const int line = LineOf(text, fault.LineOf != nullptr ? fault.LineOf : fault.Find);
    text.replace(text.find(fault.Find), std::strlen(fault.Find), fault.Change);

    TComponent owner(nullptr);
    // Taken as a baseline and not assumed to be zero, so the check at the end does not depend on
    // what else is alive.
    const int liveBefore = LiveStandIns;
    try {
        // The result is not kept because the constructor is expected to throw, in which case the
        // language frees the memory. If it does return, the next line fails the test and owner
        // still destroys the frame.
        new TStandInTonwerkFrameKomp(&owner, text);
        FAIL() << "the faulty record loaded";
    } catch (const EReadError& e) {
        EXPECT_THAT(e.Message(), StartsWith("TTONWERKFRAMEKOMP line " + std::to_string(line) + ": "));
        EXPECT_THAT(e.Message(), HasSubstr(fault.Reason));
    }
    // The half-built frame must have left its owner again, or owner would later destroy an object
    // that no longer exists.
    EXPECT_EQ(owner.GetComponentCount(), 0);
    // The first check sees just the frame, while this one also catches components, fonts and
    // glyphs that were created before the fault.
    EXPECT_EQ(LiveStandIns, liveBefore);
}

INSTANTIATE_TEST_SUITE_P(Table, CoreFrameFaults, testing::ValuesIn(FrameFaults), testcase::PrintedName());

// ---------------------------------------------------------------------------------------------
// The dialog form, holding the frame inline

TEST(CoreDialogRecord, HoldsTheFrameInlineUnderItsOwnName)
{
    TComponent application(nullptr);
    // Owned by application and destroyed with it, so the test has no delete of its own.
    auto* form = new TStandInFormSoundDlg(&application);

    EXPECT_EQ(form->GetName(), "FormSoundDlg");
    EXPECT_EQ(form->Get<int>("Left"), 623);
    EXPECT_EQ(form->Get<int>("Top"), 116);
    EXPECT_EQ(form->Get<int>("Width"), 298);
    EXPECT_EQ(form->Get<int>("Height"), 245);
    EXPECT_EQ(form->Get<AnsiString>("Caption"), "MCIPlayer");
    EXPECT_EQ(form->Get<TStandInColor>("Color"), TStandInColor::clBtnFace);
    EXPECT_EQ(form->GetFont()->Get<TStandInCharset>("Charset"), TStandInCharset::DEFAULT_CHARSET);
    EXPECT_EQ(form->GetFont()->Get<TStandInColor>("Color"), TStandInColor::clWindowText);
    // The font's Height lies in the font's bag and is separate from the form's Height of 245
    // checked above.
    EXPECT_EQ(form->GetFont()->Get<int>("Height"), -11);
    EXPECT_EQ(form->GetFont()->Get<AnsiString>("Name"), "MS Sans Serif");
    EXPECT_TRUE(form->GetFont()->Get<TStandInFontStyles>("Style").Empty());
    EXPECT_FALSE(form->Get<bool>("OldCreateOrder"));
    EXPECT_EQ(form->Get<int>("PixelsPerInch"), 96);
    EXPECT_EQ(form->Get<int>("TextHeight"), 13);

    // Three components and no more: the 24 parts inside the frame have the frame as owner. The
    // width of 290 comes from the form's record.
    const TComponentRow rows[] = {
        {"Button1", "TButton", "", 152, 192, 75, 25},
        {"Button2", "TButton", "", 64, 192, 75, 25},
        {"TonwerkFrameKomp1", "TTonwerkFrameKomp", "", 0, 0, 290, 190},
    };
    ExpectComponents(*form, rows);
    EXPECT_EQ(form->Button1, form->GetComponent(0));
    EXPECT_EQ(form->Button2, form->GetComponent(1));
    ASSERT_EQ(form->TonwerkFrameKomp1, form->GetComponent(2));

    struct {
        TStandInButton* Button;
        const char* Caption;
        int ModalResult;
        int TabOrder;
        const char* Handler;
    } const buttons[] = {
        {form->Button1, "OK", 1, 0, "Button1Click"},
        {form->Button2, "Abbrechen", 2, 1, "Button2Click"},
    };
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.Caption);
        EXPECT_EQ(b.Button->Get<AnsiString>("Caption"), b.Caption);
        EXPECT_EQ(b.Button->Get<int>("ModalResult"), b.ModalResult);
        EXPECT_EQ(b.Button->Get<int>("TabOrder"), b.TabOrder);
        // Calls the closure that the record bound, with the button as sender. The two clicks leave
        // two entries in the form's log, and the last check in this test counts on them.
        b.Button->OnClick(b.Button);
        EXPECT_EQ(form->Calls.back().Handler, b.Handler);
        EXPECT_EQ(form->Calls.back().Sender, b.Button);
    }

    // The frame: named by the form's record only, built from its own record, with the form's
    // settings over its own (its record says Width 295).
    TStandInTonwerkFrameKomp* frame = form->TonwerkFrameKomp1;
    EXPECT_THAT(frame->NamesGiven, ElementsAre("TonwerkFrameKomp1"));
    EXPECT_EQ(frame->Get<TStandInAlign>("Align"), TStandInAlign::alTop);
    EXPECT_EQ(frame->Get<int>("TabOrder"), 2);
    EXPECT_TRUE(frame->GetComponentState().Empty());
    // The same rows as for a frame on its own, so being placed inline must change neither the
    // frame's parts nor their owner.
    ExpectComponents(*frame, FrameComponents);
    // The reference is resolved inside this frame, to its own image list and not to a component of
    // the form.
    EXPECT_EQ(frame->ToolBar1->Images, frame->ImageListSoundbuttons);

    // Its events stay with the frame, not the form.
    frame->ToolButtonPlay->OnClick(frame->ToolButtonPlay);
    ASSERT_EQ(frame->Calls.size(), 1u);
    EXPECT_EQ(frame->Calls[0].Handler, "ToolButtonPlayClick");
    // Still the two button clicks from above, so the click on the frame added nothing to the
    // form's log.
    EXPECT_EQ(form->Calls.size(), 2u);
}

TEST(CoreDialogRecord, TwoFormsUnderOneOwnerGetDistinctNames)
{
    TComponent application(nullptr);
    const int before = LiveStandIns;
    auto* first = new TStandInFormSoundDlg(&application);
    const int perForm = LiveStandIns - before;
    auto* second = new TStandInFormSoundDlg(&application);

    EXPECT_EQ(first->GetName(), "FormSoundDlg");
    // The record gives both forms the same name, but names must be unique under one owner, so the
    // second form gets a suffix.
    EXPECT_EQ(second->GetName(), "FormSoundDlg_1");
    EXPECT_EQ(application.FindComponent("FormSoundDlg"), first);
    EXPECT_NE(second->TonwerkFrameKomp1, first->TonwerkFrameKomp1);
    // No suffix here, because each frame has its own form as owner and the names do not meet.
    EXPECT_EQ(second->TonwerkFrameKomp1->GetName(), "TonwerkFrameKomp1");
    EXPECT_EQ(second->TonwerkFrameKomp1->GetOwner(), second);

    delete first;  // with its frame and everything the frame holds
    // The deleted form has removed itself from its owner, so application will not destroy it a
    // second time.
    EXPECT_EQ(application.GetComponentCount(), 1);
    // Exactly the share of one form has gone, so the second form and its frame are untouched.
    EXPECT_EQ(LiveStandIns, before + perForm);
}

// ---------------------------------------------------------------------------------------------
// The test form

TEST(CoreTestFormRecord, BindsButtonsAndTheComponentsEndRecord)
{
    TComponent application(nullptr);
    auto* form = new TStandInTestForm(&application);

    EXPECT_EQ(form->GetName(), "TestForm");
    EXPECT_EQ(form->Get<int>("Left"), 4);
    EXPECT_EQ(form->Get<int>("Top"), 138);
    EXPECT_EQ(form->Get<int>("Width"), 418);
    EXPECT_EQ(form->Get<int>("Height"), 110);
    EXPECT_EQ(form->Get<AnsiString>("Caption"), "TestForm");
    EXPECT_EQ(form->GetFont()->Get<int>("Height"), -11);
    EXPECT_FALSE(form->OnClick.Assigned());  // the form binds none of its own events

    // The non-visual component comes last and has a null parent, so its 324 and 8 are compared
    // with the design position and the -1 sizes are not looked at.
    const TComponentRow rows[] = {
        {"TonwerkDialog", "TButton", "", 32, 16, 121, 25},
        {"ButtonPlay", "TButton", "", 124, 56, 75, 25},
        {"ButtonLoad", "TButton", "", 32, 56, 75, 25},
        {"ButtonRecord", "TButton", "", 312, 56, 75, 25},
        {"Button1", "TButton", "", 220, 56, 75, 25},
        {"TonwerkForm1", "TTonwerkForm", nullptr, 324, 8, -1, -1},
    };
    ExpectComponents(*form, rows);

    // Handler is listed separately because it cannot be derived from the button's name:
    // TonwerkDialog is bound to FormClick.
    struct {
        TStandInButton* Field;
        const char* Name;
        const char* Caption;
        int TabOrder;
        const char* Handler;
    } const buttons[] = {
        {form->TonwerkDialog, "TonwerkDialog", "TonwerkDialog", 0, "FormClick"},
        {form->ButtonPlay, "ButtonPlay", "Play", 1, "ButtonPlayClick"},
        {form->ButtonLoad, "ButtonLoad", "Load", 2, "ButtonLoadClick"},
        {form->ButtonRecord, "ButtonRecord", "Record", 3, "ButtonRecordClick"},
        {form->Button1, "Button1", "Stop", 4, "Button1Click"},
    };
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.Name);
        // Proves that the field was filled, and with the right component, before it is
        // dereferenced below.
        ASSERT_EQ(b.Field, form->FindComponent(b.Name));
        EXPECT_EQ(b.Field->Get<AnsiString>("Caption"), b.Caption);
        EXPECT_EQ(b.Field->Get<int>("TabOrder"), b.TabOrder);
        b.Field->OnClick(b.Field);
        EXPECT_EQ(form->Calls.back().Handler, b.Handler);
    }

    ASSERT_EQ(form->TonwerkForm1, form->FindComponent("TonwerkForm1"));
    const TEndRecordEvent endRecord = form->TonwerkForm1->GetEndRecordEvent();
    // Calling an unassigned event would tell nothing about the binding, so the test stops here if
    // the record bound none.
    ASSERT_TRUE(endRecord.Assigned());
    // Both variables start with values that the handler must change. If they still held them after
    // the call, the arguments would not have been passed by reference.
    bool doStandard = true;
    AnsiString soundName = "Unnamed.wav";
    endRecord(form->TonwerkForm1, doStandard, soundName);
    EXPECT_FALSE(doStandard);
    EXPECT_EQ(soundName, "Default.wav");
    EXPECT_EQ(form->Calls.back().Handler, "TonwerkForm1EndRecord");
    EXPECT_EQ(form->Calls.back().Sender, form->TonwerkForm1);
}

} // namespace
