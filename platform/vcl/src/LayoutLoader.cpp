// Loading a parsed layout record into a root component: children by class name, properties
// through the class descriptors, events bound to the root's published methods, component
// references resolved by name, published fields filled.
#include <vcl/Classes.h>
#include <vcl/SysUtils.h>

#include <algorithm>
#include <map>
#include <utility>

namespace {

// The inline frame that a record is creating on this thread. The frame's constructor loads its
// own record; that load names the frame as the outer record says, never by its own record.
struct TInlineCreation {
    const TComponent* Owner;
    const TClassInfo* Class;
    // Points into the outer record, which has to stay alive while the frame is constructed.
    const AnsiString* Name;
    // Set by the first root that takes the name, so that a second component of the same class and
    // owner, made during the same construction, does not get it too.
    bool Claimed = false;
};
thread_local TInlineCreation* tInlineCreation = nullptr;

// The classes whose records are loading on this thread, outermost first: a record that holds its
// own class, directly or through others, would construct without end.
thread_local std::vector<const TClassInfo*> tLoadingClasses;

// Publishes a creation for the length of one constructor call. The destructor puts the outer one
// back, also when the constructor throws, so inline frames can nest.
class TInlineCreationScope {
public:
    explicit TInlineCreationScope(TInlineCreation& creation) : FOuter(std::exchange(tInlineCreation, &creation)) {}
    ~TInlineCreationScope() { tInlineCreation = FOuter; }
    TInlineCreationScope(const TInlineCreationScope&) = delete;
    TInlineCreationScope& operator=(const TInlineCreationScope&) = delete;

private:
    TInlineCreation* FOuter;
};

// Walks from the class itself up through its parents, so a class counts as its own descendant.
bool DescendsFrom(const TClassInfo& info, std::string_view className)
{
    for (const TClassInfo* c = &info; c != nullptr; c = c->Parent())
        if (c->Name() == className)
            return true;
    return false;
}

class TLayoutLoader {
public:
    TLayoutLoader(TComponent* root, const AnsiString& recordName) : FRoot(root), FRecordName(recordName) {}

    // The order of the steps matters. The root is named before anything looks it up, children
    // exist before fields and references are resolved, and EndLoading runs only when the whole
    // tree is wired. A fault at any step deletes the created components and cancels the root's
    // loading state before the exception goes on.
    void Load(const TRecordObject& record)
    {
        try {
            FRoot->BeginLoading();
            FLoaded.push_back(FRoot);
            CheckRootClass(record);
            NameRoot(record);
            ApplyProperties(FRoot, record.Properties);
            CreateChildren(FRoot, record);
            FillFields(record);
            ResolveReferences();
            for (TComponent* component : FLoaded)
                component->EndLoading();
        } catch (...) {
            // What this load created leaves with it, the most recent first; the root stays.
            for (auto it = FCreated.rbegin(); it != FCreated.rend(); ++it)
                delete *it;
            FRoot->CancelLoading();
            throw;
        }
    }

private:
    struct TPendingReference {
        TObject* Target;
        const TPropInfo* Property;
        const TRecordProperty* Source;
    };

    // A record for a base class may be loaded into a root of a derived class, but not the other
    // way round.
    void CheckRootClass(const TRecordObject& record) const
    {
        if (!DescendsFrom(FRoot->ClassType(), record.ClassName))
            Fail(record.Line, "the record describes a " + record.ClassName + ", not a " + FRoot->ClassName());
    }

    // Names a root that has no name yet; one that has a name keeps it. If the outer record says
    // "inline Frame1: TMyFrame" and the frame's own record says "object MyFrame: TMyFrame", the
    // frame becomes Frame1. The owner and class tests keep other roots, loaded during that
    // construction, from taking the name.
    void NameRoot(const TRecordObject& record)
    {
        TInlineCreation* creation = tInlineCreation;
        if (creation != nullptr && !creation->Claimed && creation->Owner == FRoot->GetOwner() &&
            creation->Class == &FRoot->ClassType() && FRoot->GetName().empty()) {
            creation->Claimed = true;
            Rename(FRoot, *creation->Name, record.Line);
        } else if (FRoot->GetName().empty() && !record.Name.empty()) {
            Rename(FRoot, UniqueRootName(record.Name), record.Line);
        }
    }

    // A second form of the same class under the same owner gets "Name_1", "Name_2", ...
    AnsiString UniqueRootName(const AnsiString& name) const
    {
        const TComponent* owner = FRoot->GetOwner();
        AnsiString candidate = name;
        // With Form1 and Form1_1 already under the owner, the candidates Form1 and Form1_1 fail
        // and Form1_2 is returned. A root without an owner keeps the plain name.
        for (int i = 1; owner != nullptr && owner->FindComponent(candidate) != nullptr; ++i)
            candidate = name + "_" + IntToStr(i);
        return candidate;
    }

    // Works depth first. A component gets its parent before its properties, and its properties
    // before its own children. The nesting sets just the parent: CreateChild makes FRoot the owner
    // at every depth.
    void CreateChildren(TComponent* parent, const TRecordObject& record)
    {
        for (const TRecordObject& child : record.Children) {
            TComponent* component = CreateChild(child);
            const AnsiString label = child.Name.empty() ? child.ClassName : child.Name;
            Guard(child.Line, "object " + label, [&] { component->SetParentComponent(parent); });
            ApplyProperties(component, child.Properties);
            CreateChildren(component, child);
        }
    }

    TComponent* CreateChild(const TRecordObject& child)
    {
        const TClassInfo* info = FindClass(child.ClassName);
        if (info == nullptr)
            Fail(child.Line, "unknown class " + child.ClassName);
        if (info->Factory() == nullptr)
            Fail(child.Line, "class " + child.ClassName + " cannot be created by name");
        // The root owns the components of all levels, so a name must be unique in the whole record
        // and not just among siblings.
        if (FRoot->FindComponent(child.Name) != nullptr)
            Fail(child.Line, "a component named " + child.Name + " exists already");
        // InitInheritedComponent keeps a class on this list while its record loads. If the record
        // of A holds a B and the record of B holds an A, the list is A, B when the inner A turns
        // up, and the load stops here. Two B siblings are fine, since the first has left the list
        // by then.
        if (std::find(tLoadingClasses.begin(), tLoadingClasses.end(), info) != tLoadingClasses.end())
            Fail(child.Line, "a " + child.ClassName + " inside its own record");

        TComponent* component;
        if (child.Inline) {
            // Lives just for the constructor call, in which the frame's own load finds it through
            // tInlineCreation and NameRoot.
            TInlineCreation creation{FRoot, info, &child.Name};
            TInlineCreationScope scope(creation);
            component = Construct(*info, child.Line);
        } else {
            component = Construct(*info, child.Line);
        }
        // Recorded at once, so that a fault in any later step deletes the component.
        FCreated.push_back(component);
        component->BeginLoading();
        FLoaded.push_back(component);
        // An inline frame that loaded a record of its own carries the name already; other
        // components get it here.
        if (component->GetName() != child.Name)
            Rename(component, child.Name, child.Line);
        // Kept for FillFields, which reports a field of the wrong type at the line of its object.
        // emplace leaves an existing entry alone, so unnamed objects share the first one's line.
        FObjectLines.emplace(child.Name, child.Line);
        return component;
    }

    TComponent* Construct(const TClassInfo& info, int line) const
    {
        try {
            return info.Factory()(FRoot);
        } catch (const EReadError&) {
            throw;  // a record that the constructor loaded names its own place
        } catch (const Exception& e) {
            Fail(line, "creating a " + info.Name() + ": " + e.Message());
        }
    }

    // Applies the properties in record order, which matters where one setter affects another: a
    // changed Width of a TImageList drops the images that Bitmap loaded.
    void ApplyProperties(TObject* target, const std::vector<TRecordProperty>& properties)
    {
        for (const TRecordProperty& property : properties)
            ApplyProperty(target, property);
    }

    void ApplyProperty(TObject* target, const TRecordProperty& property)
    {
        // "Font.Height": walk the nested objects to the last part.
        TObject* object = target;
        const std::string_view path = property.Name;
        std::string_view part;
        const TPropInfo* info = nullptr;
        // For "Font.Height" the first round finds the dot at 4, takes "Font" and steps into that
        // object with start = 5. The second finds no dot, so part is "Height" and info describes
        // it on the nested object.
        for (std::size_t start = 0;;) {
            const std::size_t dot = path.find('.', start);
            part = path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
            info = object->ClassType().FindProperty(part);
            if (info == nullptr)
                Fail(property.Line, "unknown property " + AnsiString(part) + " of " + object->ClassName());
            if (dot == std::string_view::npos)
                break;
            if (info->Kind != TPropInfo::TKind::Object)
                Fail(property.Line, "property " + AnsiString(part) + " has no properties of its own");
            object = info->GetObject(object);
            if (object == nullptr)
                Fail(property.Line, "property " + AnsiString(part) + " holds no object");
            start = dot + 1;
        }

        const TValue& value = property.Value;
        // Setters and the cases below throw without a place; Guard adds the line and the full
        // dotted name.
        Guard(property.Line, "property " + property.Name, [&] {
            switch (info->Kind) {
            case TPropInfo::TKind::Value:
                info->SetValue(object, value);
                break;
            case TPropInfo::TKind::Object:
                throw EReadError("an object property takes no value; set its own properties");
            case TPropInfo::TKind::Reference:
                if (value.Kind != TValue::TKind::Ident)
                    ThrowValueError(value, "a component name");
                // The named component may come later in the record, so the reference waits for
                // ResolveReferences. It points to the property in the record, which must therefore
                // outlive the load.
                FReferences.push_back({object, info, &property});
                break;
            case TPropInfo::TKind::Event:
                BindEvent(object, *info, part, value);
                break;
            }
        });
    }

    // The handler is looked up in the root's class and bound to the root, even if the event
    // belongs to a deeply nested object.
    void BindEvent(TObject* object, const TPropInfo& event, std::string_view eventName, const TValue& value) const
    {
        if (value.Kind != TValue::TKind::Ident)
            ThrowValueError(value, "a method name");
        const TMethodInfo* method = FRoot->ClassType().FindMethod(value.Str);
        if (method == nullptr)
            throw EReadError("unknown method " + value.Str + " of " + FRoot->ClassName());
        // SetEvent is reached only when both event types are equal.
        if (method->EventType != event.EventType)
            throw EReadError("method " + value.Str + " does not fit event " + AnsiString(eventName));
        event.SetEvent(object, method->Bind(FRoot));
    }

    // Every published field of the root, its ancestors' included, gets the component of its name.
    void FillFields(const TRecordObject& record) const
    {
        for (const TClassInfo* info = &FRoot->ClassType(); info != nullptr; info = info->Parent()) {
            for (const TFieldInfo& field : info->Fields) {
                TComponent* component = FRoot->FindComponent(field.Name);
                if (component == nullptr)
                    Fail(record.Line, "field " + field.Name + " has no component of that name");
                // Assign returns false when the component does not fit the field. The message
                // gives the line of the object; a component that this record did not create has no
                // entry, so the record's own line stands in.
                if (!field.Assign(FRoot, component)) {
                    const auto line = FObjectLines.find(field.Name);
                    Fail(line != FObjectLines.end() ? line->second : record.Line,
                         "field " + field.Name + " does not fit the " + component->ClassName() + " of that name");
                }
            }
        }
    }

    void ResolveReferences() const
    {
        for (const TPendingReference& reference : FReferences) {
            const TRecordProperty& property = *reference.Source;
            const AnsiString& name = property.Value.Str;
            // The root's own name is tested first, so that a component can refer to the root
            // itself as well as to what it owns.
            TComponent* component = name == FRoot->GetName() ? FRoot : FRoot->FindComponent(name);
            if (component == nullptr)
                Fail(property.Line, "property " + property.Name + ": unknown component " + name);
            Guard(property.Line, "property " + property.Name + " = " + name,
                  [&] { reference.Property->SetReference(reference.Target, component); });
        }
    }

    void Rename(TComponent* component, const AnsiString& name, int line) const
    {
        Guard(line, "name " + name, [&] { component->SetName(name); });
    }

    // Runs a step whose faults carry no place, and gives them the record's name and the line.
    template <class Step>
    void Guard(int line, const AnsiString& context, Step&& step) const
    {
        try {
            step();
        } catch (const Exception& e) {
            Fail(line, context + ": " + e.Message());
        }
    }

    [[noreturn]] void Fail(int line, const AnsiString& reason) const
    {
        throw EReadError(FRecordName + " line " + IntToStr(line) + ": " + reason);
    }

    // Not owned: a failed load leaves it to the caller.
    TComponent* FRoot;
    const AnsiString& FRecordName;
    std::vector<TComponent*> FCreated;  // in creation order
    std::vector<TComponent*> FLoaded;   // the root, then the created components
    std::vector<TPendingReference> FReferences;
    std::map<AnsiString, int, std::less<>> FObjectLines;
};

} // namespace

// The record and its name are used by pointer and reference during the load, so both must last
// until this returns.
void LoadLayoutRecord(TComponent* root, const TRecordObject& record, const AnsiString& recordName)
{
    if (root == nullptr)
        throw EInvalidOperation("A layout record needs a root component");
    TLayoutLoader(root, recordName).Load(record);
}

namespace {

// The innermost substitute on this thread; the others follow through Outer().
thread_local TLayoutRecordSubstitute* tSubstitute = nullptr;

class TLoadingClassScope {
public:
    explicit TLoadingClassScope(const TClassInfo& info) { tLoadingClasses.push_back(&info); }
    ~TLoadingClassScope() { tLoadingClasses.pop_back(); }
    TLoadingClassScope(const TLoadingClassScope&) = delete;
    TLoadingClassScope& operator=(const TLoadingClassScope&) = delete;
};

// Substitutes are searched from the innermost outwards and matched by the address of the class
// descriptor. Without a match the text comes from the resource, as a view of its data and not a
// copy.
std::string_view RecordText(const TClassInfo& info, const AnsiString& name)
{
    for (TLayoutRecordSubstitute* substitute = tSubstitute; substitute != nullptr; substitute = substitute->Outer())
        if (&substitute->Class() == &info)
            return substitute->Take();
    const TResource* resource = FindResource(TResourceType::RCData, name);
    if (resource == nullptr)
        throw EReadError("No layout record for class " + info.Name() + " (resource " + name + ")");
    return {reinterpret_cast<const char*>(resource->Data.data()), resource->Data.size()};
}

} // namespace

TLayoutRecordSubstitute::TLayoutRecordSubstitute(const TClassInfo& info, std::string_view text)
    : FClass(info), FText(text), FOuter(std::exchange(tSubstitute, this))
{
}

// Restores the one that was current at construction, so substitutes must end in the reverse order
// of their creation, on the same thread.
TLayoutRecordSubstitute::~TLayoutRecordSubstitute() { tSubstitute = FOuter; }

// Text is parsed in full before the loader starts, so a syntax fault leaves the instance
// unchanged. The scope keeps the class listed until loading ends, which is what CreateChild's
// check for self-containing records relies on. The upper-case class name is both the resource name
// and the prefix of messages.
void InitInheritedComponent(TComponent* instance, const TClassInfo& info)
{
    const AnsiString name = UpperCase(info.Name());
    const TLoadingClassScope scope(info);
    LoadLayoutRecord(instance, ParseLayoutRecord(RecordText(info, name), name), name);
}
