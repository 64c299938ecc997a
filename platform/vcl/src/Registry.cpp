// The process-wide tables: registered classes, embedded resources and the component palette.
// They are filled while libraries load and read afterwards, all on one thread.
#include <vcl/Classes.h>
#include <vcl/SysUtils.h>

#include <algorithm>
#include <map>
#include <utility>

namespace {

// Function-local statics: registrations run from other libraries' static initialisers.
std::map<AnsiString, const TClassInfo*, std::less<>>& Classes()
{
    // The transparent comparator std::less<> lets FindClass search with a string_view directly.
    static std::map<AnsiString, const TClassInfo*, std::less<>> classes;
    return classes;
}

std::map<std::pair<TResourceType, AnsiString>, TResource>& Resources()
{
    // The type is part of the key, so two resources of different types may share a name.
    static std::map<std::pair<TResourceType, AnsiString>, TResource> resources;
    return resources;
}

std::vector<TPaletteEntry>& Palette()
{
    static std::vector<TPaletteEntry> palette;
    return palette;
}

} // namespace

void RegisterClass(const TClassInfo& info)
{
    // An existing entry is left as it is. Registering the same descriptor object again is
    // accepted, which RegisterComponents needs for classes already in the table; only a different
    // object under the same name is an error. The comparison is by address, not by content.
    const auto [it, inserted] = Classes().emplace(info.Name(), &info);
    if (!inserted && it->second != &info)
        throw EInvalidOperation("A class named " + info.Name() + " is registered already");
}

const TClassInfo* FindClass(std::string_view name)
{
    const auto it = Classes().find(name);
    return it == Classes().end() ? nullptr : it->second;
}

TComponent* CreateComponent(std::string_view className, TComponent* owner)
{
    const TClassInfo* info = FindClass(className);
    if (info == nullptr)
        throw EReadError("Class " + AnsiString(className) + " not found");
    // A class can be registered for lookup and still have no factory, so this case gets its own
    // message, apart from an unknown name.
    if (info->Factory() == nullptr)
        throw EReadError("Class " + info->Name() + " cannot be created by name");
    return info->Factory()(owner);
}

void RegisterResource(TResourceType type, const AnsiString& name, std::span<const Byte> data,
                      const AnsiString& sourceName)
{
    // Repeating a registration with the same data address changes nothing, and the first source
    // name is kept. Another address counts as a clash even if the bytes are equal.
    const auto [it, inserted] = Resources().emplace(std::pair(type, name), TResource{data, sourceName});
    if (!inserted && it->second.Data.data() != data.data())
        throw EInvalidOperation("Resource " + name + " from " + sourceName + " clashes with the one from " +
                                it->second.SourceName);
}

const TResource* FindResource(TResourceType type, std::string_view name)
{
    const auto it = Resources().find(std::pair(type, AnsiString(name)));
    // Map nodes do not move, so the returned pointer stays valid when further resources are
    // registered.
    return it == Resources().end() ? nullptr : &it->second;
}

void RegisterComponents(const AnsiString& page, std::initializer_list<TComponentClass> classes)
{
    for (TComponentClass info : classes) {
        if (info == nullptr)
            throw EInvalidOperation("Cannot register a null class on the palette page " + page);
        // Comes before the palette is touched, so a name clash throws without adding an entry for
        // that class. Classes earlier in the list keep their registration.
        RegisterClass(*info);
        TPaletteEntry entry{page, info, UpperCase(info->Name())};
        auto& palette = Palette();
        // A class has one place on the palette; registering it again moves it.
        const auto it = std::find_if(palette.begin(), palette.end(),
                                     [info](const TPaletteEntry& e) { return e.Class == info; });
        // Overwriting in place changes the page but keeps the position in the vector, so the order
        // remains that of first registration.
        if (it != palette.end())
            *it = std::move(entry);
        else
            palette.push_back(std::move(entry));
    }
}

// This is the live table, not a snapshot: a later RegisterComponents call may reallocate it and
// invalidate iterators into it.
const std::vector<TPaletteEntry>& PaletteEntries() { return Palette(); }
