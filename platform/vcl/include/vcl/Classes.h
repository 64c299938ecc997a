// The object model: objects, persistent objects, components with owners and names, class
// descriptors (published fields, methods and properties), the class registry, embedded resources,
// layout records and the component palette.
#pragma once

#include <algorithm>
#include <any>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <vcl/Closure.h>
#include <vcl/System.h>

class TObject;
class TPersistent;
class TComponent;
class TClassInfo;

using TNotifyEvent = TClosure<void(TObject* Sender)>;

// A small set over an enumeration whose values lie in 0..63, as the class library's set types.
template <class E>
class TSet {
public:
    TSet() = default;
    TSet(std::initializer_list<E> members)
    {
        for (E m : members)
            *this << m;
    }
    TSet& operator<<(E m)
    {
        FBits |= Bit(m);
        return *this;
    }
    TSet& operator>>(E m)
    {
        FBits &= ~Bit(m);
        return *this;
    }
    bool Contains(E m) const { return (FBits & Bit(m)) != 0; }
    bool Empty() const { return FBits == 0; }
    std::uint64_t Bits() const { return FBits; }
    friend bool operator==(const TSet& a, const TSet& b) { return a.FBits == b.FBits; }

private:
    static std::uint64_t Bit(E m) { return std::uint64_t{1} << static_cast<unsigned>(m); }
    std::uint64_t FBits = 0;
};

enum class TShiftStateFlag { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateFlag>;

// ---------------------------------------------------------------------------------------------
// Values of a layout record

// One property value as the layout reader found it.
struct TValue {
    enum class TKind { Integer, Float, String, Ident, Set, List, Binary };
    TKind Kind = TKind::Integer;
    long long Int = 0;
    double Float = 0;
    AnsiString Str;                      // the text of a String, the name of an Ident
    std::vector<AnsiString> SetMembers;  // the identifiers of a Set
    std::vector<TValue> Items;           // the elements of a List
    std::vector<Byte> Bytes;             // the data of a Binary block
};

// A fault in a layout record: unknown class, property or method, a malformed or unfitting value.
// The message names the record and the line.
class EReadError : public Exception {
public:
    using Exception::Exception;
};

// Identifier tables for enumerations used as property values. Specialise for every enumeration a
// property takes: `template <> struct TEnumIdents<TAlign> { static std::span<const TEnumIdent> Table(); };`
// Add `static constexpr bool AcceptsIntegers = true;` to also take plain numbers (colours).
struct TEnumIdent {
    const char* Name;
    long long Value;
};
template <class E>
struct TEnumIdents;

// Turns a layout value into a property's C++ type; throws EReadError with a short reason.
// Specialisations exist for integers, bool, double, AnsiString, enumerations with TEnumIdents,
// TSet of such enumerations and binary data (std::vector<Byte>).
template <class T, class Enable = void>
struct TValueConverter;

// The integers a layout record may give a property, both ends included.
struct TIntRange {
    long long Min;
    long long Max;
};

// Positions and sizes in a record (of a control, a font, a scroll bar): what a window's messages
// carry (16 bits), so that the sums and differences that layout forms of them stay exact.
constexpr TIntRange CoordinateRange{-32768, 32767};

// The values of an integer type that a layout value can hold.
template <class T>
constexpr TIntRange TypeRange()
{
    using L = std::numeric_limits<T>;
    constexpr auto top = std::numeric_limits<long long>::max();
    return {static_cast<long long>(L::min()),
            static_cast<unsigned long long>(L::max()) > static_cast<unsigned long long>(top) ? top
                                                                                              : static_cast<long long>(L::max())};
}

[[noreturn]] void ThrowValueError(const TValue& value, const char* expected);
// The integer of the value, refused unless it lies in the range.
long long IntegerIn(const TValue& value, TIntRange range);
// The value of an identifier of the table, or of a plain number within integers if the type
// takes those.
long long EnumValueOf(const TValue& value, std::span<const TEnumIdent> table, std::optional<TIntRange> integers,
                      const char* typeName);

template <class T>
struct TValueConverter<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static T Convert(const TValue& v) { return Convert(v, TypeRange<T>()); }
    // Within the range as well as the type.
    static T Convert(const TValue& v, TIntRange range)
    {
        constexpr TIntRange type = TypeRange<T>();
        return static_cast<T>(IntegerIn(v, {std::max(range.Min, type.Min), std::min(range.Max, type.Max)}));
    }
};
template <>
struct TValueConverter<bool> {
    static bool Convert(const TValue& v);
};
template <>
struct TValueConverter<double> {
    static double Convert(const TValue& v);
};
template <>
struct TValueConverter<AnsiString> {
    static AnsiString Convert(const TValue& v);
};
template <>
struct TValueConverter<std::vector<Byte>> {
    static std::vector<Byte> Convert(const TValue& v);
};
template <>
struct TValueConverter<std::vector<AnsiString>> {
    static std::vector<AnsiString> Convert(const TValue& v);  // a list of strings
};
template <class E>
struct TValueConverter<E, std::enable_if_t<std::is_enum_v<E>>> {
    static E Convert(const TValue& v)
    {
        return static_cast<E>(EnumValueOf(v, TEnumIdents<E>::Table(), Integers(), typeid(E).name()));
    }

private:
    // The numbers of the underlying type, for a type that takes plain numbers.
    static constexpr std::optional<TIntRange> Integers()
    {
        if constexpr (requires { TEnumIdents<E>::AcceptsIntegers; })
            if (TEnumIdents<E>::AcceptsIntegers)
                return TypeRange<std::underlying_type_t<E>>();
        return std::nullopt;
    }
};
template <class E>
struct TValueConverter<TSet<E>> {
    static TSet<E> Convert(const TValue& v)
    {
        if (v.Kind != TValue::TKind::Set)
            ThrowValueError(v, "a set");
        TSet<E> result;
        for (const AnsiString& member : v.SetMembers) {
            TValue ident;
            ident.Kind = TValue::TKind::Ident;
            ident.Str = member;
            result << TValueConverter<E>::Convert(ident);
        }
        return result;
    }
};

// ---------------------------------------------------------------------------------------------
// Class descriptors

struct TPropInfo {
    enum class TKind {
        Value,      // set from a value
        Object,     // a nested object whose own properties the record sets ("Font.Height")
        Reference,  // names another component of the same root, resolved after loading
        Event       // bound to a published method of the root
    };
    AnsiString Name;
    TKind Kind = TKind::Value;
    std::function<void(TObject*, const TValue&)> SetValue;
    std::function<TPersistent*(TObject*)> GetObject;
    std::function<void(TObject*, TComponent*)> SetReference;  // throws EReadError for a wrong class
    std::type_index EventType = typeid(void);                 // the TClosure type of an Event
    std::function<void(TObject*, const std::any&)> SetEvent;  // the any holds that TClosure
};

// A published method that a layout record may bind to an event of the same closure type.
struct TMethodInfo {
    AnsiString Name;
    std::type_index EventType = typeid(void);
    std::function<std::any(TObject* instance)> Bind;  // the closure of this method on the instance
};

// A published component field that loading fills with the child of the same name.
struct TFieldInfo {
    AnsiString Name;
    std::function<bool(TObject* instance, TComponent* child)> Assign;  // false for a wrong class
};

using TComponentFactory = TComponent* (*)(TComponent* owner);

class TClassInfo {
public:
    TClassInfo(AnsiString name, const TClassInfo* parent) : FName(std::move(name)), FParent(parent) {}

    const AnsiString& Name() const { return FName; }
    const TClassInfo* Parent() const { return FParent; }
    bool InheritsFrom(const TClassInfo& other) const;
    // The virtual constructor with the owner; null for a class that cannot be created by name.
    TComponentFactory Factory() const { return FFactory; }

    // Look-ups walk from this class up through its ancestors.
    const TPropInfo* FindProperty(std::string_view name) const;
    const TMethodInfo* FindMethod(std::string_view name) const;
    const TFieldInfo* FindField(std::string_view name) const;

    std::vector<TPropInfo> Properties;
    std::vector<TMethodInfo> Methods;
    std::vector<TFieldInfo> Fields;

private:
    template <class C, class B>
    friend class TClassBuilder;
    AnsiString FName;
    const TClassInfo* FParent;
    TComponentFactory FFactory = nullptr;
};

template <class T>
struct TIsClosure : std::false_type {};
template <class... A>
struct TIsClosure<TClosure<void(A...)>> : std::true_type {};

// Builds the descriptor of class C (derived from Base): in C's StaticClass(),
//   static const TClassInfo info = TClassBuilder<C, Base>("C")
//       .Property("Caption", &C::SetCaption)        // value, or a reference for a component pointer
//       .Object("Font", &C::GetFont)                // nested object
//       .Event("OnClick", &C::OnClick)              // event: a closure field or its setter
//       .Field("Button1", &C::Button1)              // published component field
//       .Method("Button1Click", &C::Button1Click);  // published method
// Setters, getters, fields and methods may also be members of a base class of C.
template <class C, class Base = void>
class TClassBuilder {
public:
    explicit TClassBuilder(AnsiString name);

    template <class B, class T>
    TClassBuilder& Property(const char* name, void (B::*setter)(T))
    {
        static_assert(std::is_base_of_v<B, C>, "the setter must belong to the class or a base");
        using V = std::remove_cvref_t<T>;
        TPropInfo p;
        p.Name = name;
        if constexpr (TIsClosure<V>::value) {
            return Event(name, setter);
        } else if constexpr (std::is_pointer_v<V> && std::is_base_of_v<TComponent, std::remove_pointer_t<V>>) {
            p.Kind = TPropInfo::TKind::Reference;
            p.SetReference = [setter](TObject* o, TComponent* c) {
                V target = nullptr;
                if (c != nullptr) {
                    target = dynamic_cast<V>(c);
                    if (target == nullptr)
                        throw EReadError("the component has the wrong class");
                }
                (static_cast<C*>(o)->*setter)(target);
            };
        } else {
            p.SetValue = [setter](TObject* o, const TValue& v) {
                (static_cast<C*>(o)->*setter)(TValueConverter<V>::Convert(v));
            };
        }
        FInfo.Properties.push_back(std::move(p));
        return *this;
    }

    // An integer property that a record may set only within the range: the values for which the
    // class's own arithmetic stays exact.
    template <class B, class T>
    TClassBuilder& Property(const char* name, void (B::*setter)(T), TIntRange range)
    {
        static_assert(std::is_base_of_v<B, C>, "the setter must belong to the class or a base");
        using V = std::remove_cvref_t<T>;
        static_assert(std::is_integral_v<V> && !std::is_same_v<V, bool>, "a range bounds an integer property");
        TPropInfo p;
        p.Name = name;
        p.SetValue = [setter, range](TObject* o, const TValue& v) {
            (static_cast<C*>(o)->*setter)(TValueConverter<V>::Convert(v, range));
        };
        FInfo.Properties.push_back(std::move(p));
        return *this;
    }

    template <class B, class Sub>
    TClassBuilder& Object(const char* name, Sub* (B::*getter)() const)
    {
        static_assert(std::is_base_of_v<B, C>, "the getter must belong to the class or a base");
        static_assert(std::is_base_of_v<TPersistent, Sub>, "a nested object is persistent");
        TPropInfo p;
        p.Name = name;
        p.Kind = TPropInfo::TKind::Object;
        p.GetObject = [getter](TObject* o) -> TPersistent* { return (static_cast<C*>(o)->*getter)(); };
        FInfo.Properties.push_back(std::move(p));
        return *this;
    }

    template <class B, class T>
    TClassBuilder& Event(const char* name, void (B::*setter)(T))
    {
        static_assert(std::is_base_of_v<B, C>, "the setter must belong to the class or a base");
        using V = std::remove_cvref_t<T>;
        static_assert(TIsClosure<V>::value, "an event takes a TClosure");
        TPropInfo p;
        p.Name = name;
        p.Kind = TPropInfo::TKind::Event;
        p.EventType = typeid(V);
        p.SetEvent = [setter](TObject* o, const std::any& closure) {
            (static_cast<C*>(o)->*setter)(std::any_cast<const V&>(closure));
        };
        FInfo.Properties.push_back(std::move(p));
        return *this;
    }

    // An event held in a public closure field (OnClick).
    template <class B, class... A>
    TClassBuilder& Event(const char* name, TClosure<void(A...)> B::*field)
    {
        static_assert(std::is_base_of_v<B, C>, "the field must belong to the class or a base");
        using V = TClosure<void(A...)>;
        TPropInfo p;
        p.Name = name;
        p.Kind = TPropInfo::TKind::Event;
        p.EventType = typeid(V);
        p.SetEvent = [field](TObject* o, const std::any& closure) {
            static_cast<C*>(o)->*field = std::any_cast<const V&>(closure);
        };
        FInfo.Properties.push_back(std::move(p));
        return *this;
    }

    template <class B, class T>
    TClassBuilder& Field(const char* name, T* B::*field)
    {
        static_assert(std::is_base_of_v<B, C>, "the field must belong to the class or a base");
        static_assert(std::is_base_of_v<TComponent, T>, "a published field holds a component");
        FInfo.Fields.push_back({name, [field](TObject* o, TComponent* child) {
                                    T* typed = dynamic_cast<T*>(child);
                                    if (typed == nullptr)
                                        return false;
                                    static_cast<C*>(o)->*field = typed;
                                    return true;
                                }});
        return *this;
    }

    template <class B, class... A>
    TClassBuilder& Method(const char* name, void (B::*method)(A...))
    {
        static_assert(std::is_base_of_v<B, C>, "the method must belong to the class or a base");
        using V = TClosure<void(A...)>;
        FInfo.Methods.push_back({name, typeid(V), [method](TObject* o) -> std::any {
                                     return V(static_cast<C*>(o), method);
                                 }});
        return *this;
    }

    operator TClassInfo() const { return FInfo; }

private:
    TClassInfo FInfo;
};

// Declares the descriptor of a class; put it in the public part of every described class.
#define VCL_DESCRIBED_CLASS                     \
    static const TClassInfo& StaticClass();     \
    const TClassInfo& ClassType() const override \
    {                                           \
        return StaticClass();                   \
    }

// The class registry: creation by class name. Registering the same descriptor again does
// nothing; another class under a name already taken is an EInvalidOperation.
void RegisterClass(const TClassInfo& info);
const TClassInfo* FindClass(std::string_view name);
// Registers a class while the library that holds it is loaded.
struct TClassRegistration {
    explicit TClassRegistration(const TClassInfo& info) { RegisterClass(info); }
};
#define VCL_REGISTER_CLASS(C) static const TClassRegistration C##Registration_(C::StaticClass())

// ---------------------------------------------------------------------------------------------
// Objects and components

class TObject {
public:
    virtual ~TObject() = default;
    static const TClassInfo& StaticClass();
    virtual const TClassInfo& ClassType() const { return StaticClass(); }
    const AnsiString& ClassName() const;
    bool InheritsFrom(const TClassInfo& info) const;
};

class TPersistent : public TObject {
public:
    VCL_DESCRIBED_CLASS
    // Copies the state of another object of a fitting class; the base refuses (EInvalidOperation).
    virtual void Assign(const TPersistent* source);
};

// An ordered list of strings with a change event, as the class library's string lists.
// In a layout record its strings are the list value of "Strings" (Items.Strings = ('a' 'b')).
class TStrings : public TPersistent {
public:
    VCL_DESCRIBED_CLASS
    int GetCount() const { return static_cast<int>(FItems.size()); }
    const AnsiString& GetString(int index) const;  // EInvalidOperation when out of range
    void SetString(int index, const AnsiString& value);
    int Add(const AnsiString& value);
    void Clear();
    int IndexOf(const AnsiString& value) const;
    void SetStrings(const std::vector<AnsiString>& items);
    void Assign(const TPersistent* source) override;
    TNotifyEvent OnChange;

private:
    void Changed();
    std::vector<AnsiString> FItems;
};

enum class TComponentStateFlag { csLoading, csReading, csDestroying, csDesigning };
using TComponentState = TSet<TComponentStateFlag>;
enum class TOperation { opInsert, opRemove };

class TComponent : public TPersistent {
public:
    VCL_DESCRIBED_CLASS
    explicit TComponent(TComponent* AOwner);
    // Destroys the owned components, the most recently inserted first, and leaves the owner.
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* GetOwner() const { return FOwner; }
    const AnsiString& GetName() const { return FName; }
    // EInvalidOperation when another component of the same owner has the name already (names
    // compare exactly) or the name is not an identifier. Any number of components may be unnamed.
    virtual void SetName(const AnsiString& name);
    int GetComponentCount() const { return static_cast<int>(FComponents.size()); }
    TComponent* GetComponent(int index) const;
    TComponent* FindComponent(std::string_view name) const;
    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);
    const TComponentState& GetComponentState() const { return FComponentState; }

    // Asks to be told (Notification with opRemove) when the component is destroyed.
    void FreeNotification(TComponent* component);
    void RemoveFreeNotification(TComponent* component);

    // Design-time position of a non-visual component ("Left", "Top" in a layout record).
    int GetDesignLeft() const { return FDesignLeft; }
    int GetDesignTop() const { return FDesignTop; }
    void SetDesignLeft(int value) { FDesignLeft = value; }
    void SetDesignTop(int value) { FDesignTop = value; }

    // Called by the layout loader with the object that encloses this one in the record. Non-visual
    // components ignore it; controls become child controls of a windowed parent (and refuse any
    // other parent with EReadError).
    virtual void SetParentComponent(TComponent* parent);

    // Loading a layout record brackets its work with these: BeginLoading enters csLoading and
    // csReading; EndLoading leaves them and calls Loaded(); CancelLoading leaves them after a
    // failed load without calling Loaded().
    void BeginLoading();
    void EndLoading();
    void CancelLoading();

    // Marks the component and everything it owns, recursively, with csDestroying. The destructor
    // does it first; a derived destructor that must know earlier may call it itself.
    void Destroying();

protected:
    // Runs after a layout record has set all properties and references of the component.
    virtual void Loaded() {}
    // Told when a component this one owns or watches is inserted or removed. The default passes
    // the notice on to every other owned component, so a component also learns of the insertion
    // and removal of its siblings; overrides call it.
    virtual void Notification(TComponent* component, TOperation operation);

private:
    TComponent* FOwner = nullptr;
    AnsiString FName;
    std::vector<TComponent*> FComponents;
    std::vector<TComponent*> FFreeNotifies;
    TComponentState FComponentState;
    int FDesignLeft = 0;
    int FDesignTop = 0;
};

using TComponentClass = const TClassInfo*;

// Creates a component by class name with the owner; EReadError for an unknown class and for a
// class without a factory (abstract, or without the owner constructor).
TComponent* CreateComponent(std::string_view className, TComponent* owner);

// ---------------------------------------------------------------------------------------------
// Resources embedded at build time

enum class TResourceType { RCData, Bitmap, Icon };

struct TResource {
    std::span<const Byte> Data;
    AnsiString SourceName;  // the file it was built from, for messages
};

// Other data under a type and name already registered is an EInvalidOperation.
void RegisterResource(TResourceType type, const AnsiString& name, std::span<const Byte> data,
                      const AnsiString& sourceName);
const TResource* FindResource(TResourceType type, std::string_view name);

// ---------------------------------------------------------------------------------------------
// Layout records (the form-file text format)

struct TRecordProperty {
    AnsiString Name;  // dotted for nested objects: "Font.Height"
    TValue Value;
    int Line = 0;
};

struct TRecordObject {
    bool Inline = false;  // "inline": a frame inside a form
    AnsiString Name;
    AnsiString ClassName;
    int Line = 0;
    std::vector<TRecordProperty> Properties;
    std::vector<TRecordObject> Children;
};

// Parses a layout record; EReadError names recordName and the line of a syntax fault.
TRecordObject ParseLayoutRecord(std::string_view text, const AnsiString& recordName);

// Loads a parsed record into an existing root instance: sets the root's properties, creates the
// children in record order by class name (owned by the root, parented by the enclosing object),
// sets their properties, fills the root's published fields, binds events to the root's published
// methods and resolves component references; then Loaded() runs on the root and on every
// created component, in that order. EReadError names the record and the line.
// Names: the root takes the record's name unless it has one; when its owner holds that name
// already it becomes "Name_1", "Name_2", ... An "inline" child (a frame) is created by its
// class's factory, whose constructor loads the frame's own record; the frame is named by the
// enclosing record only, and that record's properties, events and children then apply to it.
// On a fault, the components created by this load are destroyed again and the root leaves the
// loading state; properties already set on the root stay.
void LoadLayoutRecord(TComponent* root, const TRecordObject& record, const AnsiString& recordName);

// Loads the record embedded under the upper-case class name (RCData) into the instance.
// Every class with a layout record calls it first in its constructor's body:
//   TFoo::TFoo(TComponent* owner) : TForm(owner) { InitInheritedComponent(this, StaticClass()); }
void InitInheritedComponent(TComponent* instance, const TClassInfo& info);

// While it lives, InitInheritedComponent loads the given text instead of the embedded record into
// the components of the class constructed on this thread: an edited or generated record tried on
// the real class, its fields, methods and behaviour included. The text must outlive the scope.
class TLayoutRecordSubstitute {
public:
    TLayoutRecordSubstitute(const TClassInfo& info, std::string_view text);
    ~TLayoutRecordSubstitute();
    TLayoutRecordSubstitute(const TLayoutRecordSubstitute&) = delete;
    TLayoutRecordSubstitute& operator=(const TLayoutRecordSubstitute&) = delete;

    // Whether a constructor has read the text (a class without a record of its own never does).
    bool Used() const { return FUsed; }

    // For InitInheritedComponent.
    const TClassInfo& Class() const { return FClass; }
    TLayoutRecordSubstitute* Outer() const { return FOuter; }
    std::string_view Take()
    {
        FUsed = true;
        return FText;
    }

private:
    const TClassInfo& FClass;
    std::string_view FText;
    TLayoutRecordSubstitute* FOuter;
    bool FUsed = false;
};

// ---------------------------------------------------------------------------------------------
// The component palette

struct TPaletteEntry {
    AnsiString Page;
    TComponentClass Class = nullptr;
    AnsiString PictureResource;  // Bitmap resource named by the upper-case class name
};

// Puts the classes on the palette page (a class has one place; registering it again moves it)
// and registers them for creation by name.
void RegisterComponents(const AnsiString& page, std::initializer_list<TComponentClass> classes);
const std::vector<TPaletteEntry>& PaletteEntries();

// ---------------------------------------------------------------------------------------------

template <class C, class Base>
TClassBuilder<C, Base>::TClassBuilder(AnsiString name) : FInfo(std::move(name), nullptr)
{
    if constexpr (!std::is_void_v<Base>) {
        static_assert(std::is_base_of_v<Base, C>);
        FInfo.FParent = &Base::StaticClass();
    }
    if constexpr (std::is_base_of_v<TComponent, C> && !std::is_abstract_v<C> &&
                  std::is_constructible_v<C, TComponent*>)
        FInfo.FFactory = [](TComponent* owner) -> TComponent* { return new C(owner); };
}
