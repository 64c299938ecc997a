// Layout values built by hand, for the tests of the reader and the converters.
#pragma once

#include <vcl/Classes.h>

#include <string>
#include <utility>
#include <vector>

// Every builder starts from a default-constructed TValue and fills the one member that belongs to
// its kind, so a test can hand a converter a value without parsing text. Int sets no Kind and
// relies on a default TValue being an integer. The containers nest, as in List({Str("8 Bit"),
// Int(16)}).
inline TValue Int(long long v)
{
    TValue value;
    value.Int = v;
    return value;
}
inline TValue Float(double v)
{
    TValue value;
    value.Kind = TValue::TKind::Float;
    value.Float = v;
    return value;
}
inline TValue Str(std::string s)
{
    TValue value;
    value.Kind = TValue::TKind::String;
    value.Str = std::move(s);
    return value;
}
inline TValue Ident(const char* s)
{
    TValue value;
    value.Kind = TValue::TKind::Ident;
    value.Str = s;
    return value;
}
inline TValue Set(std::vector<AnsiString> members)
{
    TValue value;
    value.Kind = TValue::TKind::Set;
    value.SetMembers = std::move(members);
    return value;
}
inline TValue List(std::vector<TValue> items)
{
    TValue value;
    value.Kind = TValue::TKind::List;
    value.Items = std::move(items);
    return value;
}
inline TValue Binary(std::vector<Byte> bytes)
{
    TValue value;
    value.Kind = TValue::TKind::Binary;
    value.Bytes = std::move(bytes);
    return value;
}
