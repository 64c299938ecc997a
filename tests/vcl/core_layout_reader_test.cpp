// The text form of layout records: values, structure and the faults the reader names.
#include <vcl/Classes.h>

#include "core_value_builders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include <CaseNames.h>

using testing::HasSubstr;
using testing::StartsWith;

// Readable values in failure messages.
static void PrintTo(const TValue& value, std::ostream* out)
{
    // The kinds print in different shapes, so a failure message can tell the string 'alTop' from
    // the identifier alTop, and the integer 100 from the float 100.
    switch (value.Kind) {
    case TValue::TKind::Integer:
        *out << value.Int;
        break;
    case TValue::TKind::Float:
        *out << value.Float << " (float)";
        break;
    case TValue::TKind::String:
        *out << "'" << value.Str << "' (" << value.Str.size() << " bytes)";
        break;
    case TValue::TKind::Ident:
        *out << value.Str << " (identifier)";
        break;
    case TValue::TKind::Set:
        *out << "[";
        for (const AnsiString& m : value.SetMembers)
            *out << m << " ";
        *out << "]";
        break;
    case TValue::TKind::List:
        *out << "(";
        // Nested lists recurse, and a space follows each item: ((1 2) (3)) comes out as ((1 2 ) (3
        // ) ).
        for (const TValue& item : value.Items) {
            PrintTo(item, out);
            *out << " ";
        }
        *out << ")";
        break;
    case TValue::TKind::Binary:
        *out << "{" << value.Bytes.size() << " bytes}";
        break;
    }
}

static bool operator==(const TValue& a, const TValue& b)
{
    // Compares the fields whatever the kind, so a value with data left over in a field of another
    // kind is unequal. Floats are compared exactly: 2e-3 has to give the same number as the
    // literal 0.002. Comparing Items brings nested lists back to this operator.
    return a.Kind == b.Kind && a.Int == b.Int && a.Float == b.Float && a.Str == b.Str &&
           a.SetMembers == b.SetMembers && a.Items == b.Items && a.Bytes == b.Bytes;
}

namespace {

const AnsiString RecordName = "TCORERECORD";

struct TValueCase {
    const char* Label;
    const char* Text;  // the value as written after "Property = "
    // A whole TValue, kind included, so 1E2 must come back as a float and not as the integer 100.
    TValue Expected;
};

// Prints the case's label in test names and messages.
void PrintTo(const TValueCase& c, std::ostream* out) { *out << c.Label; }

// Integers are signed 64-bit. Hex may fill all 64 bits, so $FFFFFFFFFFFFFFFF is -1, and a minus in
// front negates that to 1. The smallest value is written as -9223372036854775807LL - 1 because
// 9223372036854775808 does not fit a long long. Character codes are Unicode code points that come
// out as UTF-8: #228 is U+00E4 and gives C3 A4, #8364 is U+20AC and gives E2 82 AC. An exponent
// makes a float even without a dot.
const TValueCase ValueCases[] = {
    {"decimal", "295", Int(295)},
    {"negative", "-11", Int(-11)},
    {"zero", "0", Int(0)},
    {"largest", "9223372036854775807", Int(9223372036854775807LL)},
    {"smallest", "-9223372036854775808", Int(-9223372036854775807LL - 1)},
    {"hex", "$FF", Int(255)},
    {"hex colour", "$00FFFFFF", Int(0xFFFFFF)},
    {"hex lower case", "$ff", Int(255)},
    {"hex full width", "$FFFFFFFFFFFFFFFF", Int(-1)},
    {"negative hex", "-$10", Int(-16)},
    {"smallest as negative hex", "-$8000000000000000", Int(-9223372036854775807LL - 1)},
    {"negative full-width hex", "-$FFFFFFFFFFFFFFFF", Int(1)},
    {"float", "1.5", Float(1.5)},
    {"negative float", "-0.25", Float(-0.25)},
    {"float exponent", "1.5E3", Float(1500)},
    {"float negative exponent", "2e-3", Float(0.002)},
    {"integer exponent", "1E2", Float(100)},
    {"string", "'MCIPlayer'", Str("MCIPlayer")},
    {"empty string", "''", Str("")},
    {"doubled quote", "'It''s'", Str("It's")},
    {"only a quote", "''''", Str("'")},
    {"character code", "'Wiedergabelautst'#228'rke'", Str("Wiedergabelautst\xC3\xA4rke")},
    {"hex character code", "'f'#$FC'r'", Str("f\xC3\xBCr")},
    {"codes only", "#13#10", Str("\r\n")},
    {"three-byte code", "#8364", Str("\xE2\x82\xAC")},
    {"four-byte code", "#128266", Str("\xF0\x9F\x94\x8A")},
    {"quote by code", "'x'#39'y'", Str("x'y")},
    {"text in UTF-8", "'Aufl\xC3\xB6sung'", Str("Aufl\xC3\xB6sung")},
    {"continued", "'Abtastrate f'#252'r ' +\n    'Aufnahme einstellen'", Str("Abtastrate f\xC3\xBCr Aufnahme einstellen")},
    {"continued twice", "'a' + \n 'b' +\n'c'", Str("abc")},
    {"identifier", "alTop", Ident("alTop")},
    {"boolean", "True", Ident("True")},
    {"dotted identifier", "Form1.Button1", Ident("Form1.Button1")},
    {"underscore identifier", "DEFAULT_CHARSET", Ident("DEFAULT_CHARSET")},
    {"empty set", "[]", Set({})},
    {"one member", "[fsBold]", Set({"fsBold"})},
    {"two members", "[fsBold, fsItalic]", Set({"fsBold", "fsItalic"})},
    {"set over lines", "[\n  akLeft,\n  akTop ]", Set({"akLeft", "akTop"})},
    {"string list", "(\n  'Mono'\n  'Stereo')", List({Str("Mono"), Str("Stereo")})},
    {"empty list", "()", List({})},
    {"mixed list", "(1 'a' clRed -2.5)", List({Int(1), Str("a"), Ident("clRed"), Float(-2.5)})},
    {"nested list", "((1 2)\n (3))", List({List({Int(1), Int(2)}), List({Int(3)})})},
    {"binary", "{0102FF}", Binary({0x01, 0x02, 0xFF})},
    {"binary over lines", "{\n  424D\n  0a0b}", Binary({0x42, 0x4D, 0x0A, 0x0B})},
    {"empty binary", "{}", Binary({})},
};

class CoreLayoutValues : public testing::TestWithParam<TValueCase> {};

TEST_P(CoreLayoutValues, ReadsTheValue)
{
    const TValueCase& c = GetParam();
    // Puts the value between a header line and a second property. Next shows that the reader
    // stopped at the end of the value and went on from there.
    const std::string text = std::string("object Sample: TSample\n  Value = ") + c.Text + "\n  Next = 1\nend\n";
    const TRecordObject record = ParseLayoutRecord(text, RecordName);
    ASSERT_EQ(record.Properties.size(), 2u);
    EXPECT_EQ(record.Properties[0].Name, "Value");
    EXPECT_EQ(record.Properties[0].Value, c.Expected);
    EXPECT_EQ(record.Properties[0].Line, 2);
    // The line count goes on correctly after a value over several lines.
    const int valueLines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) - 4;
    EXPECT_EQ(record.Properties[1].Line, 3 + valueLines);
}

// The labels go into the test names, which GoogleTest requires to be distinct, so a new case needs
// a label of its own.
INSTANTIATE_TEST_SUITE_P(Table, CoreLayoutValues, testing::ValuesIn(ValueCases), testcase::PrintedName());

TEST(CoreLayoutReader, ReadsObjectsPropertiesAndLines)
{
    const TRecordObject record = ParseLayoutRecord("object FormSoundDlg: TFormSoundDlg\n"
                                                   "  Font.Height = -11\n"
                                                   "  HorzScrollBar.Range = 285\n"
                                                   "  object Button1: TButton\n"
                                                   "    Caption = 'OK'\n"
                                                   "  end\n"
                                                   "  inline TonwerkFrameKomp1: TTonwerkFrameKomp\n"
                                                   "    object Inner: TPanel\n"
                                                   "      object TLabel\n"
                                                   "      end\n"
                                                   "    end\n"
                                                   "  end\n"
                                                   "end\n",
                                                   RecordName);
    EXPECT_EQ(record.Name, "FormSoundDlg");
    EXPECT_EQ(record.ClassName, "TFormSoundDlg");
    EXPECT_FALSE(record.Inline);
    EXPECT_EQ(record.Line, 1);
    ASSERT_EQ(record.Properties.size(), 2u);
    // A dotted name stays one string; the reader does not split it into the object and its
    // property.
    EXPECT_EQ(record.Properties[0].Name, "Font.Height");
    EXPECT_EQ(record.Properties[1].Name, "HorzScrollBar.Range");
    EXPECT_EQ(record.Properties[1].Line, 3);

    ASSERT_EQ(record.Children.size(), 2u);
    const TRecordObject& button = record.Children[0];
    EXPECT_EQ(button.Name, "Button1");
    EXPECT_EQ(button.ClassName, "TButton");
    EXPECT_FALSE(button.Inline);
    EXPECT_EQ(button.Line, 4);
    EXPECT_EQ(button.Properties[0].Line, 5);

    const TRecordObject& frame = record.Children[1];
    EXPECT_TRUE(frame.Inline);
    EXPECT_EQ(frame.Name, "TonwerkFrameKomp1");
    EXPECT_EQ(frame.Line, 7);
    ASSERT_EQ(frame.Children.size(), 1u);
    ASSERT_EQ(frame.Children[0].Children.size(), 1u);
    // With a single identifier after object and no colon, that identifier is the class and the
    // name stays empty.
    const TRecordObject& unnamed = frame.Children[0].Children[0];
    EXPECT_EQ(unnamed.Name, "");
    EXPECT_EQ(unnamed.ClassName, "TLabel");
    EXPECT_EQ(unnamed.Line, 9);
}

TEST(CoreLayoutReader, TakesWindowsLineEndsAndAByteOrderMark)
{
    // The bytes EF BB BF are the UTF-8 byte order mark, which must not be taken for part of the
    // first word.
    const TRecordObject record =
        ParseLayoutRecord("\xEF\xBB\xBFobject A: TA\r\n  Width = 1\r\n\r\n  Caption = 'x'\r\nend\r\n", RecordName);
    ASSERT_EQ(record.Properties.size(), 2u);
    EXPECT_EQ(record.Properties[1].Line, 4);
    EXPECT_EQ(record.Properties[1].Value, Str("x"));
}

// Reason is a fragment that the message has to contain, while Line must match exactly. Some faults
// are reported where the construct opened: a list without its closing bracket gives the line of
// the opening one, not the end of the text.
struct TFaultCase {
    const char* Label;
    const char* Text;
    int Line;
    const char* Reason;
};

void PrintTo(const TFaultCase& c, std::ostream* out) { *out << c.Label; }

// Kept as a named string because the table stores just its c_str(); it must be defined before
// FaultCases and live as long. The 400 digits are beyond the range of a double as well as of a
// 64-bit integer.
const std::string HugeNumberRecord = "object A: TA\n  Width = -" + std::string(400, '9') + "\nend\n";

const TFaultCase FaultCases[] = {
    {"empty record", "", 1, "the record is empty"},
    {"blank record", "\n\n  \n", 4, "the record is empty"},
    {"inherited root", "inherited A: TA\nend\n", 1, "a record starts with object"},
    {"inline root", "inline A: TA\nend\n", 1, "a record starts with object"},
    {"no object", "Width = 1\n", 1, "expected object, found 'W'"},
    {"inherited child", "object A: TA\n  inherited B: TB\n  end\nend\n", 2, "inherited objects are not supported"},
    {"missing end", "object A: TA\n  Width = 1\n", 1, "object A has no end"},
    {"missing inner end", "object A: TA\n  object B: TB\n    Width = 1\nend\n", 1, "object A has no end"},
    {"text after the record", "object A: TA\nend\nobject B: TB\nend\n", 3, "after the end of the record"},
    {"no component name", "object : TA\nend\n", 1, "expected a component name, found ':'"},
    {"no class name", "object A:\nend\n", 1, "expected a class name, found the end of the line"},
    {"index after the class", "object A: TA [0]\nend\n", 1, "unexpected '[' after the class name"},
    {"text after end", "object A: TA\nend;\n", 2, "unexpected ';' after end"},
    {"missing equals", "object A: TA\n  Width 1\nend\n", 2, "expected = after Width, found '1'"},
    {"missing value", "object A: TA\n  Width =\nend\n", 2, "property Width has no value"},
    {"property after children", "object A: TA\n  object B: TB\n  end\n  Width = 1\nend\n", 4,
     "property Width after the child objects"},
    {"comment", "object A: TA\n  // a comment\nend\n", 2, "expected a property, an object or end, found '/'"},
    {"control character", "object A: TA\n  \x01\nend\n", 2, "found character #1"},
    {"trailing dot", "object A: TA\n  Font. = 1\nend\n", 2, "expected an identifier after Font., found a space"},
    {"two values", "object A: TA\n  Width = 1 2\nend\n", 2, "unexpected '2' after the value of Width"},
    {"unit after number", "object A: TA\n  Width = 12px\nend\n", 2, "unexpected 'p' after the number 12"},
    {"dot after number", "object A: TA\n  Width = 1.\nend\n", 2, "unexpected '.' after the number 1"},
    {"lone minus", "object A: TA\n  Width = -\nend\n", 2, "expected a number, found the end of the line"},
    {"decimal overflow", "object A: TA\n  Width = 9223372036854775808\nend\n", 2,
     "the number 9223372036854775808 is out of range"},
    {"negative decimal overflow", "object A: TA\n  Width = -9223372036854775809\nend\n", 2,
     "the number -9223372036854775809 is out of range"},
    {"huge digit string", HugeNumberRecord.c_str(), 2, "is out of range"},
    {"two minus signs", "object A: TA\n  Width = --1\nend\n", 2, "expected a number, found '-'"},
    {"plus sign", "object A: TA\n  Width = +1\nend\n", 2, "expected a value, found '+'"},
    {"minus plus", "object A: TA\n  Width = -+1\nend\n", 2, "expected a number, found '+'"},
    {"minus before a minus hex", "object A: TA\n  Width = --$1\nend\n", 2, "expected a number, found '-'"},
    {"sign inside hex", "object A: TA\n  Width = $-1\nend\n", 2, "expected hex digits after $"},
    {"hex overflow", "object A: TA\n  Color = $1FFFFFFFFFFFFFFFF\nend\n", 2, "is out of range"},
    {"hex without digits", "object A: TA\n  Color = $\nend\n", 2, "expected hex digits after $"},
    {"float overflow", "object A: TA\n  Ratio = 1e999\nend\n", 2, "the number 1e999 is out of range"},
    {"exponent without digits", "object A: TA\n  Ratio = 1e\nend\n", 2, "expected the digits of an exponent"},
    {"unterminated string", "object A: TA\n  Caption = 'abc\nend\n", 2, "unterminated string"},
    {"code without digits", "object A: TA\n  Caption = #\nend\n", 2, "expected a character code after #"},
    {"code beyond Unicode", "object A: TA\n  Caption = #1114112\nend\n", 2, "invalid character code #1114112"},
    {"surrogate code", "object A: TA\n  Caption = #$D800\nend\n", 2, "invalid character code #$D800"},
    {"plus without string", "object A: TA\n  Caption = 'a' +\n  Width = 3\nend\n", 3,
     "expected a string after +, found 'W'"},
    {"set without comma", "object A: TA\n  Style = [fsBold fsItalic]\nend\n", 2,
     "expected , or ] in the set, found 'f'"},
    {"set with trailing comma", "object A: TA\n  Style = [fsBold,]\nend\n", 2, "expected a set member, found ']'"},
    {"set of numbers", "object A: TA\n  Style = [1]\nend\n", 2, "expected a set member, found '1'"},
    {"open list", "object A: TA\n  Items.Strings = (\n    'a'\n", 2, "the list has no closing )"},
    {"odd hex digits", "object A: TA\n  Data = {\n    0A0\n  }\nend\n", 3, "odd number of hex digits"},
    {"not hex", "object A: TA\n  Data = {0AZZ}\nend\n", 2, "unexpected 'Z' in binary data"},
    {"open binary", "object A: TA\n  Data = {0A0B\n", 2, "the binary data has no closing }"},
    {"unknown value", "object A: TA\n  Width = <1>\nend\n", 2, "expected a value, found '<'"},
};

class CoreLayoutFaults : public testing::TestWithParam<TFaultCase> {};

TEST_P(CoreLayoutFaults, NameTheRecordAndTheLine)
{
    const TFaultCase& c = GetParam();
    try {
        // The returned record is ignored, as the call has to throw. FAIL reports and returns
        // without raising an EReadError, so the catch below cannot hide it. An exception of
        // another type fails the test as well.
        ParseLayoutRecord(c.Text, RecordName);
        FAIL() << "accepted";
    } catch (const EReadError& e) {
        EXPECT_THAT(e.Message(), StartsWith(RecordName + " line " + std::to_string(c.Line) + ": "));
        EXPECT_THAT(e.Message(), HasSubstr(c.Reason));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CoreLayoutFaults, testing::ValuesIn(FaultCases), testcase::PrintedName());

TEST(CoreLayoutReader, RefusesDeepNestingWithoutExhaustingTheStack)
{
    // A reader that recursed without a limit would need a nested call for each of the 100000
    // brackets. The list is never closed either, so the test checks the exception's type and not
    // which fault is named.
    const std::string lists = "object A: TA\n  Value = " + std::string(100000, '(') + "\nend\n";
    EXPECT_THROW(ParseLayoutRecord(lists, RecordName), EReadError);

    // The same depth made of objects: there are no end lines, so each object after the first is a
    // child of the one before.
    std::string objects;
    for (int i = 0; i < 100000; ++i)
        objects += "object A: TA\n";
    EXPECT_THROW(ParseLayoutRecord(objects, RecordName), EReadError);
}

} // namespace
