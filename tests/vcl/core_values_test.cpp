// Turning layout values into the C++ types of property setters.
#include <vcl/Classes.h>

#include "core_value_builders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <typeinfo>

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

enum class TCoreAlign { alNone, alTop, alBottom };
// The fixed signed type lets the enumeration hold the negative clBtnFace, and it sets the span of
// plain numbers taken: -2147483648 to 2147483647.
enum class TCoreColor : std::int32_t { clWhite = 0xFFFFFF, clBtnFace = -16777201 };
enum class TCoreStrict { stOne = 1 };
enum class TCoreCharset : Byte { ANSI_CHARSET = 0 };
enum class TCoreFontStyle { fsBold, fsItalic, fsUnderline };

} // namespace

// A specialization has to stand in a namespace enclosing its template, so the unnamed namespace is
// closed before these and opened again after them. They also have to come before the first use of
// a converter for their enumeration. With no AcceptsIntegers here, a plain number is refused.
template <>
struct TEnumIdents<TCoreAlign> {
    static std::span<const TEnumIdent> Table()
    {
        // Static, because the returned span only points at the array; a local one would be gone
        // when the caller reads it.
        static const TEnumIdent table[] = {{"alNone", 0}, {"alTop", 1}, {"alBottom", 2}};
        return table;
    }
};
template <>
struct TEnumIdents<TCoreColor> {
    // Lets a number without an identifier through, such as 0x00FF00, which the table does not
    // list.
    static constexpr bool AcceptsIntegers = true;
    static std::span<const TEnumIdent> Table()
    {
        static const TEnumIdent table[] = {{"clWhite", 0xFFFFFF}, {"clBtnFace", -16777201}};
        return table;
    }
};
template <>
struct TEnumIdents<TCoreCharset> {
    static constexpr bool AcceptsIntegers = true;
    static std::span<const TEnumIdent> Table()
    {
        static const TEnumIdent table[] = {{"ANSI_CHARSET", 0}};
        return table;
    }
};
// Declares AcceptsIntegers, but false: plain numbers stay refused.
template <>
struct TEnumIdents<TCoreStrict> {
    static constexpr bool AcceptsIntegers = false;
    static std::span<const TEnumIdent> Table()
    {
        static const TEnumIdent table[] = {{"stOne", 1}};
        return table;
    }
};
template <>
struct TEnumIdents<TCoreFontStyle> {
    static std::span<const TEnumIdent> Table()
    {
        static const TEnumIdent table[] = {{"fsBold", 0}, {"fsItalic", 1}, {"fsUnderline", 2}};
        return table;
    }
};

namespace {

// The reason an unfitting value gives.
template <class T>
std::string Refusal(const TValue& value)
{
    // The converted value is dropped; the outcome is what counts. Just EReadError is caught, so
    // another exception escapes and fails the test. An accepted value gives "(accepted)", which
    // matches no expected message and so shows up in the comparison.
    try {
        TValueConverter<T>::Convert(value);
    } catch (const EReadError& e) {
        return e.Message();
    }
    return "(accepted)";
}

TEST(CoreValues, IntegersCheckKindAndRange)
{
    EXPECT_EQ(TValueConverter<int>::Convert(Int(-11)), -11);
    EXPECT_EQ(Refusal<int>(Ident("alTop")), "expected an integer, found identifier alTop");
    EXPECT_EQ(Refusal<int>(Float(1.5)), "expected an integer, found float 1.5");
}

// Each end of each type's range, and one past it.
template <class T>
void ExpectTypeEdges(long long min, long long max)
{
    // The checks sit in one shared function, so a failure needs the type's name to tell which call
    // it came from.
    SCOPED_TRACE(typeid(T).name());
    const std::string range = "expected an integer from " + std::to_string(min) + " to " + std::to_string(max);
    // Widened to long long so that unsigned results compare with the signed bounds without a sign
    // mismatch.
    EXPECT_EQ(static_cast<long long>(TValueConverter<T>::Convert(Int(min))), min);
    EXPECT_EQ(static_cast<long long>(TValueConverter<T>::Convert(Int(max))), max);
    // For long long itself no value lies past the end, and min - 1 would overflow, which is
    // undefined for signed integers.
    if (min > std::numeric_limits<long long>::min()) {
        EXPECT_EQ(Refusal<T>(Int(min - 1)), range + ", found integer " + std::to_string(min - 1));
    }
    // Skipped for long long and for unsigned long long, whose upper bound in this test is long
    // long's as well.
    if (max < std::numeric_limits<long long>::max()) {
        EXPECT_EQ(Refusal<T>(Int(max + 1)), range + ", found integer " + std::to_string(max + 1));
    }
}

TEST(CoreValues, IntegersOfEachTypeReachExactlyItsEnds)
{
    ExpectTypeEdges<Byte>(0, 255);
    ExpectTypeEdges<Word>(0, 65535);
    ExpectTypeEdges<short>(-32768, 32767);
    ExpectTypeEdges<int>(-2147483648LL, 2147483647LL);
    ExpectTypeEdges<unsigned>(0, 4294967295LL);
    ExpectTypeEdges<long long>(std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max());
    // Beyond what a record's integer holds, the record's own range is the limit.
    ExpectTypeEdges<unsigned long long>(0, std::numeric_limits<long long>::max());
}

TEST(CoreValues, ARangeNarrowsTheType)
{
    EXPECT_EQ(TValueConverter<int>::Convert(Int(-32768), CoordinateRange), -32768);
    EXPECT_EQ(TValueConverter<int>::Convert(Int(32767), CoordinateRange), 32767);
    // Refusal takes no range, so this local form passes one on. The range 0 to 100000 and short's
    // -32768 to 32767 overlap in 0 to 32767, so 40000 is refused though the range alone would
    // admit it.
    const auto refusal = [](long long value, TIntRange range) {
        try {
            TValueConverter<short>::Convert(Int(value), range);
        } catch (const EReadError& e) {
            return e.Message();
        }
        // Wrapped because a lambda's deduced result needs the same type from both returns.
        return AnsiString("(accepted)");
    };
    EXPECT_EQ(refusal(32768, CoordinateRange), "expected an integer from -32768 to 32767, found integer 32768");
    EXPECT_EQ(refusal(-32769, CoordinateRange), "expected an integer from -32768 to 32767, found integer -32769");
    // A range wider than the type is cut to the type.
    EXPECT_EQ(refusal(40000, {0, 100000}), "expected an integer from 0 to 32767, found integer 40000");
}

TEST(CoreValues, BooleansAreTheIdentifiersTrueAndFalse)
{
    EXPECT_TRUE(TValueConverter<bool>::Convert(Ident("True")));
    EXPECT_FALSE(TValueConverter<bool>::Convert(Ident("False")));
    // The spelling is exact: lower-case true is refused, and so is the string 'True', because the
    // kind has to be identifier.
    EXPECT_EQ(Refusal<bool>(Ident("true")), "expected True or False, found identifier true");
    EXPECT_EQ(Refusal<bool>(Int(1)), "expected True or False, found integer 1");
    EXPECT_EQ(Refusal<bool>(Str("True")), "expected True or False, found string 'True'");
}

TEST(CoreValues, FloatsAcceptIntegers)
{
    EXPECT_DOUBLE_EQ(TValueConverter<double>::Convert(Float(0.25)), 0.25);
    EXPECT_DOUBLE_EQ(TValueConverter<double>::Convert(Int(-3)), -3.0);
    EXPECT_EQ(Refusal<double>(Str("1.5")), "expected a number, found string '1.5'");
}

TEST(CoreValues, StringsBinaryAndStringLists)
{
    EXPECT_EQ(TValueConverter<AnsiString>::Convert(Str("MCIPlayer")), "MCIPlayer");
    EXPECT_EQ(Refusal<AnsiString>(Ident("clWhite")), "expected a string, found identifier clWhite");

    EXPECT_THAT(TValueConverter<std::vector<Byte>>::Convert(Binary({0x42, 0x4D})), ElementsAre(0x42, 0x4D));
    EXPECT_EQ(Refusal<std::vector<Byte>>(Str("BM")), "expected binary data, found string 'BM'");

    EXPECT_THAT(TValueConverter<std::vector<AnsiString>>::Convert(List({Str("Mono"), Str("Stereo")})),
                ElementsAre("Mono", "Stereo"));
    EXPECT_TRUE(TValueConverter<std::vector<AnsiString>>::Convert(List({})).empty());
    // A bad item is reported by itself, as integer 16, while a value that is no list at all is
    // reported against "a list of strings".
    EXPECT_EQ(Refusal<std::vector<AnsiString>>(List({Str("8 Bit"), Int(16)})), "expected a string, found integer 16");
    EXPECT_EQ(Refusal<std::vector<AnsiString>>(Str("Mono")), "expected a list of strings, found string 'Mono'");
    // The message gives the size of a list or of binary data instead of its contents, with the
    // singular for one; a set is spelled out.
    EXPECT_EQ(Refusal<AnsiString>(List({Str("a")})), "expected a string, found list of 1 item");
    EXPECT_EQ(Refusal<AnsiString>(Binary({1, 2})), "expected a string, found binary data of 2 bytes");
    EXPECT_EQ(Refusal<AnsiString>(Set({"fsBold", "fsItalic"})), "expected a string, found set [fsBold, fsItalic]");
    // A long string is cut short in the message, never inside a character: here an "ä" would
    // straddle the cut.
    const std::string text = std::string(59, 'x') + "\xC3\xA4 and more";
    // The two bytes of "ä" are bytes 60 and 61, so a cut after 60 would split them; the text ends
    // after 59 instead.
    EXPECT_EQ(Refusal<int>(Str(text.c_str())), "expected an integer, found string '" + std::string(59, 'x') + "...'");
}

TEST(CoreValues, EnumerationsByIdentifier)
{
    EXPECT_EQ(TValueConverter<TCoreAlign>::Convert(Ident("alBottom")), TCoreAlign::alBottom);
    const std::string unknown = Refusal<TCoreAlign>(Ident("alTopp"));
    // The type's name is matched by its end alone, which leaves open what the message puts before
    // TCoreAlign.
    EXPECT_THAT(unknown, HasSubstr("expected a value of "));
    EXPECT_THAT(unknown, HasSubstr("TCoreAlign, found identifier alTopp"));
    EXPECT_THAT(Refusal<TCoreAlign>(Int(1)), HasSubstr("found integer 1"));
}

TEST(CoreValues, EnumerationsTakeNumbersOnlyWhenTheyAcceptIntegers)
{
    EXPECT_EQ(TValueConverter<TCoreColor>::Convert(Ident("clBtnFace")), TCoreColor::clBtnFace);
    // No enumerator has this value; the cast is still defined because an enum class has a fixed
    // underlying type.
    EXPECT_EQ(static_cast<int>(TValueConverter<TCoreColor>::Convert(Int(0x00FF00))), 0x00FF00);
    EXPECT_THAT(Refusal<TCoreColor>(Str("clWhite")), HasSubstr("found string 'clWhite'"));
    EXPECT_THAT(Refusal<TCoreStrict>(Int(1)), HasSubstr("found integer 1"));
    EXPECT_EQ(TValueConverter<TCoreStrict>::Convert(Ident("stOne")), TCoreStrict::stOne);
}

TEST(CoreValues, NumbersOfAnEnumerationFitItsUnderlyingType)
{
    // Written as -2147483647 - 1 because 2147483648 does not fit an int, so its negation would
    // have a wider type.
    EXPECT_EQ(static_cast<int>(TValueConverter<TCoreColor>::Convert(Int(-2147483648LL))), -2147483647 - 1);
    EXPECT_EQ(static_cast<int>(TValueConverter<TCoreColor>::Convert(Int(2147483647))), 2147483647);
    EXPECT_EQ(Refusal<TCoreColor>(Int(2147483648LL)),
              "expected an integer from -2147483648 to 2147483647, found integer 2147483648");
    EXPECT_EQ(Refusal<TCoreColor>(Int(-2147483649LL)),
              "expected an integer from -2147483648 to 2147483647, found integer -2147483649");
    EXPECT_EQ(static_cast<int>(TValueConverter<TCoreCharset>::Convert(Int(255))), 255);
    EXPECT_EQ(Refusal<TCoreCharset>(Int(256)), "expected an integer from 0 to 255, found integer 256");
    EXPECT_EQ(Refusal<TCoreCharset>(Int(-1)), "expected an integer from 0 to 255, found integer -1");
}

TEST(CoreValues, SetsOfEnumerations)
{
    using TStyles = TSet<TCoreFontStyle>;
    const TStyles styles = TValueConverter<TStyles>::Convert(Set({"fsBold", "fsUnderline"}));
    EXPECT_TRUE(styles.Contains(TCoreFontStyle::fsBold));
    EXPECT_FALSE(styles.Contains(TCoreFontStyle::fsItalic));
    EXPECT_TRUE(styles.Contains(TCoreFontStyle::fsUnderline));
    EXPECT_TRUE(TValueConverter<TStyles>::Convert(Set({})).Empty());
    // One unknown member refuses the whole set, and the message names that member as an
    // identifier.
    EXPECT_THAT(Refusal<TStyles>(Set({"fsBold", "fsBlink"})), HasSubstr("found identifier fsBlink"));
    EXPECT_EQ(Refusal<TStyles>(Ident("fsBold")), "expected a set, found identifier fsBold");
}

} // namespace
