/*
 * Converts a TValue into the C++ type that a caller wants, or throws an EReadError that names both
 * what was expected and what was found. Each converter checks the value's kind before it reads the
 * matching member, and hands a mismatch to ThrowValueError, which words the found value through
 * Describe. Integers and enumerations share IntegerIn for the range check, and lists convert item
 * by item through the string converter.
 */
#include <vcl/Classes.h>

#include <sstream>

#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#endif

namespace {

// At most this many bytes of a string in a message, cut at a character boundary.
constexpr std::size_t QuotedLength = 60;

// Looks at the first byte to be dropped: if a two-byte character fills bytes 59 and 60, text[60]
// is a continuation byte, so end steps back to 59 and the whole character goes. The dots come on
// top of the limit.
AnsiString Shortened(const AnsiString& text)
{
    if (text.size() <= QuotedLength)
        return text;
    std::size_t end = QuotedLength;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;  // not inside a UTF-8 sequence
    return text.substr(0, end) + "...";
}

// A short description of a value for messages: "identifier alTop", "integer -11".
AnsiString Describe(const TValue& value)
{
    std::ostringstream out;
    switch (value.Kind) {
    case TValue::TKind::Integer:
        out << "integer " << value.Int;
        break;
    case TValue::TKind::Float:
        out << "float " << value.Float;
        break;
    case TValue::TKind::String:
        out << "string '" << Shortened(value.Str) << "'";
        break;
    case TValue::TKind::Ident:
        out << "identifier " << value.Str;
        break;
    case TValue::TKind::Set:
        out << "set [";
        for (std::size_t i = 0; i < value.SetMembers.size(); ++i)
            out << (i > 0 ? ", " : "") << value.SetMembers[i];
        out << "]";
        break;
    case TValue::TKind::List:
        out << "list of " << value.Items.size() << (value.Items.size() == 1 ? " item" : " items");
        break;
    case TValue::TKind::Binary:
        out << "binary data of " << value.Bytes.size() << (value.Bytes.size() == 1 ? " byte" : " bytes");
        break;
    }
    return out.str();
}

// The readable name of a type from typeid: "TAlign" rather than a mangled symbol.
AnsiString TypeName(const char* name)
{
#if __has_include(<cxxabi.h>)
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free as the deleter. If it fails,
    // the raw name is returned.
    const std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                                &std::free);
    if (status == 0 && demangled)
        return demangled.get();
#endif
    return name;
}

} // namespace

// Never returns: the converters below end in this call without a return statement of their own.
void ThrowValueError(const TValue& value, const char* expected)
{
    throw EReadError(AnsiString("expected ") + expected + ", found " + Describe(value));
}

long long IntegerIn(const TValue& value, TIntRange range)
{
    if (value.Kind != TValue::TKind::Integer)
        ThrowValueError(value, "an integer");
    // Both ends of the range are allowed.
    if (value.Int < range.Min || value.Int > range.Max) {
        const AnsiString expected = "an integer from " + std::to_string(range.Min) + " to " + std::to_string(range.Max);
        ThrowValueError(value, expected.c_str());
    }
    return value.Int;
}

// Identifiers must match a table name exactly, including case. An integer is accepted only if the
// caller gives a range, and is then checked against that range, not against the table. Everything
// else, an unknown identifier included, ends in the error.
long long EnumValueOf(const TValue& value, std::span<const TEnumIdent> table, std::optional<TIntRange> integers,
                      const char* typeName)
{
    if (value.Kind == TValue::TKind::Ident) {
        for (const TEnumIdent& ident : table)
            if (value.Str == ident.Name)
                return ident.Value;
    } else if (integers && value.Kind == TValue::TKind::Integer) {
        return IntegerIn(value, *integers);
    }
    const AnsiString expected = "a value of " + TypeName(typeName);
    ThrowValueError(value, expected.c_str());
}

bool TValueConverter<bool>::Convert(const TValue& v)
{
    if (v.Kind == TValue::TKind::Ident) {
        if (v.Str == "True")
            return true;
        if (v.Str == "False")
            return false;
    }
    ThrowValueError(v, "True or False");
}

double TValueConverter<double>::Convert(const TValue& v)
{
    if (v.Kind == TValue::TKind::Float)
        return v.Float;
    // Whole numbers may stand for floats; beyond 2^53 the result may be rounded.
    if (v.Kind == TValue::TKind::Integer)
        return static_cast<double>(v.Int);
    ThrowValueError(v, "a number");
}

AnsiString TValueConverter<AnsiString>::Convert(const TValue& v)
{
    if (v.Kind != TValue::TKind::String)
        ThrowValueError(v, "a string");
    return v.Str;
}

std::vector<Byte> TValueConverter<std::vector<Byte>>::Convert(const TValue& v)
{
    if (v.Kind != TValue::TKind::Binary)
        ThrowValueError(v, "binary data");
    return v.Bytes;
}

std::vector<AnsiString> TValueConverter<std::vector<AnsiString>>::Convert(const TValue& v)
{
    if (v.Kind != TValue::TKind::List)
        ThrowValueError(v, "a list of strings");
    std::vector<AnsiString> strings;
    strings.reserve(v.Items.size());
    // One item that is not a string fails the whole list, and the message then describes that
    // item.
    for (const TValue& item : v.Items)
        strings.push_back(TValueConverter<AnsiString>::Convert(item));
    return strings;
}
