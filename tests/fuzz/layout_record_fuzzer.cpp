// A layout record's text, read and loaded into the registered class its root names: the sound
// panel and the dialog form construct themselves from it in place of their own records (their
// published fields, methods and behaviour included); a class without a record of its own gets it
// loaded after construction. The class library runs without a widget set.
#include <MCIFrameKomp.h>
#include <vcl/Classes.h>
#include <vcl/Forms.h>

#include <cstdint>
#include <memory>
#include <string_view>

namespace {

const TClassInfo* RootClass(std::string_view text)
{
    try {
        const TRecordObject record = ParseLayoutRecord(text, "FUZZ");
        const TClassInfo* info = FindClass(record.ClassName);
        return info != nullptr && info->Factory() != nullptr ? info : nullptr;
    } catch (const EReadError&) {
        return nullptr;  // refused with a reason: what the reader is for
    }
}

void Load(const TClassInfo& info, std::string_view text)
{
    TComponent owner(nullptr);
    try {
        TLayoutRecordSubstitute substitute(info, text);
        TComponent* component = info.Factory()(&owner);
        if (!substitute.Used())
            LoadLayoutRecord(component, ParseLayoutRecord(text, "FUZZ"), "FUZZ");
    } catch (const Exception&) {
        // A record that does not fit its classes is refused; the owner frees what was made.
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The sound panel's own class, linked in so that its registration runs.
    static_cast<void>(TTonwerkFrameKomp::StaticClass());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const TClassInfo* info = RootClass(text))
        Load(*info, text);
    return 0;
}
