/*
 * Provides the base of the component library: class descriptors that can be searched by name,
 * string lists that report changes, and components that own one another. Owner and owned component
 * point to each other, and InsertComponent and RemoveComponent keep both sides in step. Deleting a
 * component deletes what it owns. Notification carries insertions and removals down the tree of
 * owned components, while FreeNotification links components outside that tree, so that neither
 * keeps a pointer to one that is gone.
 */
#include <vcl/Classes.h>

#include <algorithm>

namespace {

// The result points into the vector and is valid only as long as the vector is not changed. Names
// must match exactly, including case.
template <class Item>
const Item* FindByName(const std::vector<Item>& items, std::string_view name)
{
    for (const Item& item : items)
        if (item.Name == name)
            return &item;
    return nullptr;
}

// Walks from the class up through its ancestors; the most-derived declaration wins.
template <class Item>
const Item* FindInHierarchy(const TClassInfo* info, std::vector<Item> TClassInfo::*items, std::string_view name)
{
    // The search stops at the first class that has the name, so a property declared again in a
    // derived class hides the one of its ancestor.
    for (; info != nullptr; info = info->Parent())
        if (const Item* item = FindByName(info->*items, name))
            return item;
    return nullptr;
}

bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }

// Only ASCII letters, digits and the underscore count, whatever the locale: "Item1" is valid,
// "1Item" is not. An empty name fails here, so SetName lets it through separately.
bool IsValidIdent(const AnsiString& name)
{
    return !name.empty() && IsIdentStart(name.front()) && std::all_of(name.begin(), name.end(), IsIdentChar);
}

void Erase(std::vector<TComponent*>& list, TComponent* component)
{
    list.erase(std::remove(list.begin(), list.end(), component), list.end());
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Class descriptors

bool TClassInfo::InheritsFrom(const TClassInfo& other) const
{
    // Descriptors are compared by address, which works because StaticClass returns the same static
    // object on each call. A class counts as inheriting from itself.
    for (const TClassInfo* info = this; info != nullptr; info = info->Parent())
        if (info == &other)
            return true;
    return false;
}

const TPropInfo* TClassInfo::FindProperty(std::string_view name) const
{
    return FindInHierarchy(this, &TClassInfo::Properties, name);
}

const TMethodInfo* TClassInfo::FindMethod(std::string_view name) const
{
    return FindInHierarchy(this, &TClassInfo::Methods, name);
}

const TFieldInfo* TClassInfo::FindField(std::string_view name) const
{
    return FindInHierarchy(this, &TClassInfo::Fields, name);
}

// ---------------------------------------------------------------------------------------------
// TObject, TPersistent, TStrings

const TClassInfo& TObject::StaticClass()
{
    // A static inside the function is built on first use, so descriptors can be requested during
    // static initialization whatever the order of the source files.
    static const TClassInfo info = TClassBuilder<TObject>("TObject");
    return info;
}

const AnsiString& TObject::ClassName() const { return ClassType().Name(); }

bool TObject::InheritsFrom(const TClassInfo& info) const { return ClassType().InheritsFrom(info); }

const TClassInfo& TPersistent::StaticClass()
{
    static const TClassInfo info = TClassBuilder<TPersistent, TObject>("TPersistent");
    return info;
}

// The last resort for types that cannot copy from the source: it always throws, so an override
// calls it for sources it does not know.
void TPersistent::Assign(const TPersistent* source)
{
    const AnsiString what = source != nullptr ? "a " + source->ClassName() : AnsiString("nothing");
    throw EInvalidOperation("Cannot assign " + what + " to a " + ClassName());
}

const TClassInfo& TStrings::StaticClass()
{
    static const TClassInfo info =
        TClassBuilder<TStrings, TPersistent>("TStrings").Property("Strings", &TStrings::SetStrings);
    return info;
}

const AnsiString& TStrings::GetString(int index) const
{
    if (index < 0 || index >= GetCount())
        throw EInvalidOperation("List index " + std::to_string(index) + " out of bounds (" +
                                std::to_string(GetCount()) + " strings)");
    return FItems[static_cast<std::size_t>(index)];
}

void TStrings::SetString(int index, const AnsiString& value)
{
    GetString(index);  // range check
    FItems[static_cast<std::size_t>(index)] = value;
    Changed();
}

int TStrings::Add(const AnsiString& value)
{
    FItems.push_back(value);
    Changed();
    return GetCount() - 1;
}

void TStrings::Clear()
{
    FItems.clear();
    Changed();
}

int TStrings::IndexOf(const AnsiString& value) const
{
    const auto it = std::find(FItems.begin(), FItems.end(), value);
    return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

void TStrings::SetStrings(const std::vector<AnsiString>& items)
{
    FItems = items;
    Changed();
}

void TStrings::Assign(const TPersistent* source)
{
    // Copies the strings only; the OnChange handler of this list stays. Null and sources of other
    // types fail the cast and end in the exception of TPersistent::Assign.
    if (const auto* strings = dynamic_cast<const TStrings*>(source)) {
        SetStrings(strings->FItems);
        return;
    }
    TPersistent::Assign(source);
}

// SetString, Add, Clear and SetStrings all end here after the list has changed, so a handler sees
// the new contents. It is called even if they equal the old ones.
void TStrings::Changed() { OnChange(this); }

// ---------------------------------------------------------------------------------------------
// TComponent

const TClassInfo& TComponent::StaticClass()
{
    static const TClassInfo info = TClassBuilder<TComponent, TPersistent>("TComponent")
                                       .Property("Name", &TComponent::SetName)
                                       .Property("Left", &TComponent::SetDesignLeft, CoordinateRange)
                                       .Property("Top", &TComponent::SetDesignTop, CoordinateRange);
    return info;
}

// The owner sends opInsert while only the TComponent part of the new object exists. Whoever
// receives it may keep the pointer but must not yet use the object as its derived class.
TComponent::TComponent(TComponent* AOwner)
{
    if (AOwner != nullptr)
        AOwner->InsertComponent(this);
}

TComponent::~TComponent()
{
    // The whole owned tree is marked before anyone is notified, so a watcher can tell from
    // csDestroying that the component is going. The derived destructors have already finished by
    // now, so the pointer passed on is good for comparing, not for use as the derived class.
    Destroying();
    while (!FFreeNotifies.empty()) {
        // The link is removed on both sides before the watcher is called, and the loop looks at
        // the list afresh each time, so a watcher may change its links while it is being told.
        TComponent* watcher = FFreeNotifies.back();
        FFreeNotifies.pop_back();
        Erase(watcher->FFreeNotifies, this);
        watcher->Notification(this, TOperation::opRemove);
    }
    // Each owned component leaves this list in its own destructor.
    while (!FComponents.empty())
        delete FComponents.back();
    // For a component deleted by its owner, this call is what shortens the owner's list and lets
    // the owner's loop come to an end.
    if (FOwner != nullptr)
        FOwner->RemoveComponent(this);
}

void TComponent::SetName(const AnsiString& name)
{
    if (name == FName)
        return;
    if (!name.empty() && !IsValidIdent(name))
        throw EInvalidOperation("\"" + name + "\" is not a valid component name");
    // Names have to be unique only among the components of one owner. The early return for an
    // unchanged name means that a component cannot collide with itself here.
    if (FOwner != nullptr && FOwner->FindComponent(name) != nullptr)
        throw EInvalidOperation("A component named " + name + " already exists");
    FName = name;
}

TComponent* TComponent::GetComponent(int index) const
{
    if (index < 0 || index >= GetComponentCount())
        throw EInvalidOperation("Component index " + std::to_string(index) + " out of bounds (" +
                                std::to_string(GetComponentCount()) + " components)");
    return FComponents[static_cast<std::size_t>(index)];
}

TComponent* TComponent::FindComponent(std::string_view name) const
{
    // An empty name finds nothing, so any number of unnamed components can share an owner.
    if (name.empty())
        return nullptr;
    for (TComponent* component : FComponents)
        if (component->FName == name)
            return component;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* component)
{
    if (component == nullptr)
        throw EInvalidOperation("Cannot insert a null component");
    if (component->FOwner == this)
        return;
    // Walks up from this component to the outermost owner. If A owns B and B owns C, inserting A
    // into C meets C, B and then A, and throws; a cycle would make this walk and the destruction
    // endless.
    for (const TComponent* owner = this; owner != nullptr; owner = owner->FOwner)
        if (owner == component)
            throw EInvalidOperation("A component cannot own itself or its owner");
    if (FindComponent(component->FName) != nullptr)
        throw EInvalidOperation("A component named " + component->FName + " already exists");
    // All checks are done by now, so a refused insertion leaves the component with its old owner.
    // When it moves, the old owner's components hear of the removal before the new owner's hear of
    // the insertion.
    if (component->FOwner != nullptr)
        component->FOwner->RemoveComponent(component);
    FComponents.push_back(component);
    component->FOwner = this;
    Notification(component, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent* component)
{
    const auto it = std::find(FComponents.begin(), FComponents.end(), component);
    if (it == FComponents.end())
        return;
    // This ends the ownership but does not delete the component, so someone else has to delete it
    // or give it a new owner. It is told nothing itself, since it has already left the list.
    FComponents.erase(it);
    component->FOwner = nullptr;
    Notification(component, TOperation::opRemove);
}

void TComponent::FreeNotification(TComponent* component)
{
    // Repeating a call adds no second entry, so a watcher is notified once per link.
    if (component == nullptr || component == this)
        return;
    // Linked both ways, so that whichever goes first unlinks itself from the other.
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), component) == FFreeNotifies.end())
        FFreeNotifies.push_back(component);
    if (std::find(component->FFreeNotifies.begin(), component->FFreeNotifies.end(), this) ==
        component->FFreeNotifies.end())
        component->FFreeNotifies.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* component)
{
    if (component == nullptr)
        return;
    // The link has no direction, so one call ends it for both, even if each had asked to be told
    // about the other.
    Erase(FFreeNotifies, component);
    Erase(component->FFreeNotifies, this);
}

void TComponent::SetParentComponent(TComponent*) {}

void TComponent::BeginLoading() { FComponentState << TComponentStateFlag::csLoading << TComponentStateFlag::csReading; }

void TComponent::EndLoading()
{
    // The flags are cleared first, so that code run from Loaded no longer sees the component as
    // loading. CancelLoading by itself clears them without calling Loaded.
    CancelLoading();
    Loaded();
}

void TComponent::CancelLoading() { FComponentState >> TComponentStateFlag::csLoading >> TComponentStateFlag::csReading; }

void TComponent::Destroying()
{
    // Each owned component calls this again from its own destructor; the flag makes that second
    // call return without walking the tree again.
    if (FComponentState.Contains(TComponentStateFlag::csDestroying))
        return;
    FComponentState << TComponentStateFlag::csDestroying;
    for (TComponent* component : FComponents)
        component->Destroying();
}

// Each component passes the message on to those it owns, so it reaches the whole tree below. An
// override has to call this version, or the components below it hear nothing.
void TComponent::Notification(TComponent* component, TOperation operation)
{
    // By index: a component told of the change may add or remove components of its own owner.
    for (std::size_t i = 0; i < FComponents.size(); ++i)
        if (FComponents[i] != component)
            FComponents[i]->Notification(component, operation);
}
