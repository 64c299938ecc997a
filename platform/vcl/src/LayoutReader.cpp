// The text form of layout records:
//   object Name: TClass          (or "inline Name: TClass" for a frame inside a form)
//     Property = value           (dotted for nested objects: Font.Height = -11)
//     object Child: TClass ... end
//   end
#include <vcl/Classes.h>

#include <charconv>

namespace {

// Bounds the recursion of objects and lists, so that hostile input cannot exhaust the stack.
constexpr int MaxNesting = 100;

// These tests compare plain ASCII ranges, whatever the locale. They reject bytes above 0x7F and
// also the '\0' that Peek gives at the end, so loops built on them stop there.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || IsDigit(c); }

// The caller must have checked the character with IsHexDigit; 'B' and 'b' both give 11.
int HexValue(char c)
{
    if (IsDigit(c))
        return c - '0';
    return (c >= 'a' ? c - 'a' : c - 'A') + 10;
}

// Takes a code point that ReadCharCode has limited to 0x10FFFF and writes one to four bytes.
void AppendUtf8(AnsiString& out, unsigned code)
{
    auto put = [&out](unsigned byte) { out += static_cast<char>(byte); };
    if (code < 0x80) {
        put(code);
    } else if (code < 0x800) {
        // For 228 (0xE4) the upper bits are 3 and the lower six are 0x24, which gives the bytes C3
        // A4.
        put(0xC0 | (code >> 6));
        put(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        put(0xE0 | (code >> 12));
        put(0x80 | ((code >> 6) & 0x3F));
        put(0x80 | (code & 0x3F));
    } else {
        put(0xF0 | (code >> 18));
        put(0x80 | ((code >> 12) & 0x3F));
        put(0x80 | ((code >> 6) & 0x3F));
        put(0x80 | (code & 0x3F));
    }
}

// A recursive descent parser that reads the text once from front to back. FPos is the next
// character and FLine its line. SkipSpace is the one place that advances FLine, so whatever
// crosses a line end must go through it, or later messages would name the wrong line.
class TLayoutParser {
public:
    TLayoutParser(std::string_view text, const AnsiString& recordName) : FText(text), FRecordName(recordName) {}

    TRecordObject ParseRecord()
    {
        if (FText.substr(0, 3) == "\xEF\xBB\xBF")  // a byte-order mark that an editor may add
            FPos = 3;
        SkipSpace();
        if (AtEnd())
            Fail("the record is empty");
        // These two words can open objects elsewhere, so they get a clearer message than the
        // general one below.
        if (AtKeyword("inline") || AtKeyword("inherited"))
            Fail("a record starts with object");
        if (!AtKeyword("object"))
            Fail("expected object, found " + DescribeHere());
        TRecordObject root = ParseObject(0);
        SkipSpace();
        // A record has exactly one root object; only white space may follow its end.
        if (!AtEnd())
            Fail("unexpected " + DescribeHere() + " after the end of the record");
        return root;
    }

private:
    // At the keyword "object" or "inline".
    TRecordObject ParseObject(int depth)
    {
        // The root has depth 0, so depth 100 still passes and 101 fails.
        if (depth > MaxNesting)
            Fail("objects nested too deeply");
        TRecordObject object;
        // Taken before anything is read, so that a missing end is reported where the object starts
        // and not at the end of the text.
        object.Line = FLine;
        object.Inline = AtKeyword("inline");
        SkipWord();
        SkipBlanks();
        // Whether this is the name or the class is known only after looking for a colon: "object
        // A: B" has name A and class B, "object B" has class B and no name.
        AnsiString first = ReadIdent(false, "a component name");
        SkipBlanks();
        if (Peek() == ':') {
            ++FPos;
            SkipBlanks();
            object.Name = std::move(first);
            object.ClassName = ReadIdent(false, "a class name");
        } else {
            object.ClassName = std::move(first);  // an unnamed component: "object TClass"
        }
        ExpectLineEnd("after the class name");

        for (;;) {
            SkipSpace();
            if (AtEnd())
                FailAt(object.Line, "object " + Label(object) + " has no end");
            // Keywords are tested before properties because they look like identifiers too. A
            // longer word such as "ending", or a dotted one such as "end.X", is no keyword and is
            // read as a property name.
            if (AtKeyword("end")) {
                SkipWord();
                ExpectLineEnd("after end");
                return object;
            }
            if (AtKeyword("object") || AtKeyword("inline")) {
                object.Children.push_back(ParseObject(depth + 1));
            } else if (AtKeyword("inherited")) {
                Fail("inherited objects are not supported");
            } else if (IsIdentStart(Peek())) {
                TRecordProperty property = ParseProperty(depth);
                // Checked after parsing, so that the message can give the property's name and
                // line.
                if (!object.Children.empty())
                    FailAt(property.Line, "property " + property.Name + " after the child objects");
                object.Properties.push_back(std::move(property));
            } else {
                Fail("expected a property, an object or end, found " + DescribeHere());
            }
        }
    }

    TRecordProperty ParseProperty(int depth)
    {
        TRecordProperty property;
        property.Line = FLine;
        property.Name = ReadIdent(true, "a property name");
        SkipBlanks();
        if (Peek() != '=')
            Fail("expected = after " + property.Name + ", found " + DescribeHere());
        ++FPos;
        SkipBlanks();
        // A value must begin on the line of its property, though strings, sets, lists and binary
        // data may run on to later lines.
        if (AtLineEnd())
            Fail("property " + property.Name + " has no value");
        // Values go on counting from the object's depth, so objects and lists together stay within
        // one limit. In an object at depth 3 a value starts at 4 and the items of a list at 5.
        property.Value = ParseValue(depth + 1);
        ExpectLineEnd("after the value of " + property.Name);
        return property;
    }

    // The first character decides the form. Each branch consumes at least one character or throws,
    // which is why the loop in ParseList moves on.
    TValue ParseValue(int depth)
    {
        if (depth > MaxNesting)
            Fail("values nested too deeply");
        const char c = Peek();
        if (c == '\'' || c == '#')
            return ParseString();
        if (IsDigit(c) || c == '-' || c == '$')
            return ParseNumber();
        if (IsIdentStart(c)) {
            // Words are kept as text; what one means depends on the property it is assigned to,
            // such as a component or method name.
            TValue value;
            value.Kind = TValue::TKind::Ident;
            value.Str = ReadIdent(true, "an identifier");
            return value;
        }
        if (c == '[')
            return ParseSet();
        if (c == '(')
            return ParseList(depth);
        if (c == '{')
            return ParseBinary();
        Fail("expected a value, found " + DescribeHere());
    }

    // Decimal or $hex integers, with an optional minus; floats with a fraction or an exponent.
    TValue ParseNumber()
    {
        // Includes the minus, so that from_chars and the messages see the whole number.
        const std::size_t start = FPos;
        const bool negative = Peek() == '-';
        if (negative)
            ++FPos;
        TValue value;
        if (Peek() == '$') {
            ++FPos;
            const std::string_view digits = TakeWhile(IsHexDigit);
            if (digits.empty())
                Fail("expected hex digits after $");
            // Sixteen digits fill 64 bits, so the conversion below cannot overflow. Leading zeros
            // count as digits too.
            if (digits.size() > 16)
                Fail("the number " + AnsiString(FText.substr(start, FPos - start)) + " is out of range");
            unsigned long long bits = 0;
            std::from_chars(digits.data(), digits.data() + digits.size(), bits, 16);
            // Sixteen hex digits give the full 64-bit pattern, as the class library writes them.
            value.Int = static_cast<long long>(negative ? 0 - bits : bits);
        } else {
            if (!IsDigit(Peek()))
                Fail("expected a number, found " + DescribeHere());
            TakeWhile(IsDigit);
            bool isFloat = false;
            // A dot counts as a fraction only before a digit. In "1." it is left unread, and the
            // check after the number reports it.
            if (Peek() == '.' && IsDigit(PeekAt(1))) {
                isFloat = true;
                ++FPos;
                TakeWhile(IsDigit);
            }
            if (Peek() == 'e' || Peek() == 'E') {
                isFloat = true;
                ++FPos;
                if (Peek() == '+' || Peek() == '-')
                    ++FPos;
                // An e without digits is a fault, so "1e" is not read as 1.
                if (TakeWhile(IsDigit).empty())
                    Fail("expected the digits of an exponent, found " + DescribeHere());
            }
            const std::string_view text = FText.substr(start, FPos - start);
            const char* first = text.data();
            const char* last = text.data() + text.size();
            // from_chars takes no leading plus, and an exponent's plus is inside; both parse whole.
            std::from_chars_result result;
            if (isFloat) {
                value.Kind = TValue::TKind::Float;
                result = std::from_chars(first, last, value.Float);
            } else {
                result = std::from_chars(first, last, value.Int);
            }
            // Decimal integers must fit the signed range: 9223372036854775808 fails here, although
            // $8000000000000000 is accepted above as a bit pattern.
            if (result.ec != std::errc() || result.ptr != last)
                Fail("the number " + AnsiString(text) + " is out of range");
        }
        // Without this, a list would take "12abc" as two items, a number and a word.
        if (IsIdentChar(Peek()) || Peek() == '.')
            Fail("unexpected " + DescribeHere() + " after the number " +
                 AnsiString(FText.substr(start, FPos - start)));
        return value;
    }

    // Quoted parts and #NNN character codes, joined; "+" at the end of a line continues the string.
    TValue ParseString()
    {
        TValue value;
        value.Kind = TValue::TKind::String;
        for (;;) {
            ReadStringParts(value.Str);
            SkipBlanks();
            // 'abc' + 'def' gives abcdef, and the second part may stand on a later line. Without a
            // plus the string ends, so 'a' 'b' in a list are two strings.
            if (Peek() != '+')
                return value;
            ++FPos;
            SkipSpace();
            if (Peek() != '\'' && Peek() != '#')
                Fail("expected a string after +, found " + DescribeHere());
        }
    }

    void ReadStringParts(AnsiString& out)
    {
        // Parts join only when they touch, as in 'a'#13'b'; a blank ends the run.
        while (!AtEnd() && (Peek() == '\'' || Peek() == '#')) {
            if (Peek() == '\'')
                ReadQuoted(out);
            else
                ReadCharCode(out);
        }
    }

    void ReadQuoted(AnsiString& out)
    {
        ++FPos;
        for (;;) {
            // A quoted part cannot cross a line end, so a missing quote is reported on its own
            // line.
            if (AtEnd() || Peek() == '\n' || Peek() == '\r')
                Fail("unterminated string");
            const char c = Peek();
            ++FPos;
            if (c != '\'') {
                // The closing quote is recognised by what follows it: in 'It''s' the doubled quote
                // stands for one, and the result is It's.
                out += c;  // taken as UTF-8 bytes as it stands
            } else if (Peek() == '\'') {
                out += '\'';
                ++FPos;
            } else {
                return;
            }
        }
    }

    // #228 or #$E4: a Unicode code point, stored as UTF-8.
    void ReadCharCode(AnsiString& out)
    {
        const std::size_t start = FPos;
        ++FPos;
        const bool hex = Peek() == '$';
        if (hex)
            ++FPos;
        const std::string_view digits = hex ? TakeWhile(IsHexDigit) : TakeWhile(IsDigit);
        const AnsiString text(FText.substr(start, FPos - start));
        if (digits.empty())
            Fail("expected a character code after #");
        unsigned code = 0;
        const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
        // from_chars reports values too large for unsigned. The range 0xD800 to 0xDFFF holds
        // surrogates, which are no characters and have no valid UTF-8 form.
        if (result.ec != std::errc() || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            Fail("invalid character code " + text);
        AppendUtf8(out, code);
    }

    TValue ParseSet()
    {
        ++FPos;
        TValue value;
        value.Kind = TValue::TKind::Set;
        SkipSpace();
        // The empty set needs its own exit, since the loop below demands a member first. That also
        // makes a trailing comma, as in [a,], a fault.
        if (Peek() == ']') {
            ++FPos;
            return value;
        }
        for (;;) {
            SkipSpace();
            value.SetMembers.push_back(ReadIdent(false, "a set member"));
            SkipSpace();
            if (Peek() == ']') {
                ++FPos;
                return value;
            }
            if (Peek() != ',')
                Fail("expected , or ] in the set, found " + DescribeHere());
            ++FPos;
        }
    }

    // Values separated by white space, over any number of lines.
    TValue ParseList(int depth)
    {
        // Kept because FLine will be at the end of the text when a missing bracket is noticed.
        const int line = FLine;
        ++FPos;
        TValue value;
        value.Kind = TValue::TKind::List;
        for (;;) {
            SkipSpace();
            if (AtEnd())
                FailAt(line, "the list has no closing )");
            if (Peek() == ')') {
                ++FPos;
                return value;
            }
            value.Items.push_back(ParseValue(depth + 1));
        }
    }

    // Pairs of hex digits in runs separated by white space, over any number of lines.
    TValue ParseBinary()
    {
        const int line = FLine;
        ++FPos;
        TValue value;
        value.Kind = TValue::TKind::Binary;
        for (;;) {
            SkipSpace();
            if (AtEnd())
                FailAt(line, "the binary data has no closing }");
            if (Peek() == '}') {
                ++FPos;
                return value;
            }
            if (!IsHexDigit(Peek()))
                Fail("unexpected " + DescribeHere() + " in binary data");
            // Both digits of a byte must touch: "4D5A" and "4D 5A" give the same two bytes, but "4
            // D" is a fault.
            while (IsHexDigit(Peek())) {
                if (!IsHexDigit(PeekAt(1)))
                    Fail("odd number of hex digits in binary data");
                // "4D" becomes 4 * 16 + 13 = 77.
                value.Bytes.push_back(static_cast<Byte>(HexValue(Peek()) * 16 + HexValue(PeekAt(1))));
                FPos += 2;
            }
        }
    }

    // An identifier, with dots between parts if allowed ("Font.Height", "Form1.Button1").
    AnsiString ReadIdent(bool dotted, const char* what)
    {
        if (!IsIdentStart(Peek()))
            Fail(AnsiString("expected ") + what + ", found " + DescribeHere());
        const std::size_t start = FPos;
        for (;;) {
            TakeWhile(IsIdentChar);
            // If dots are not allowed, the name ends before the dot and the caller finds it as an
            // unexpected character.
            if (!dotted || Peek() != '.')
                break;
            ++FPos;
            // Each dot needs another part, so "Font." and "Font..Height" fail.
            if (!IsIdentStart(Peek()))
                Fail("expected an identifier after " + AnsiString(FText.substr(start, FPos - start)) + ", found " +
                     DescribeHere());
        }
        return AnsiString(FText.substr(start, FPos - start));
    }

    static AnsiString Label(const TRecordObject& object)
    {
        return object.Name.empty() ? object.ClassName : object.Name;
    }

    // ---- characters and lines

    bool AtEnd() const { return FPos >= FText.size(); }
    char Peek() const { return PeekAt(0); }
    // Reading past the end gives '\0' and not a fault, so callers can look ahead freely. A '\0' in
    // the text looks the same; AtEnd tells the two apart.
    char PeekAt(std::size_t offset) const { return FPos + offset < FText.size() ? FText[FPos + offset] : '\0'; }
    bool AtLineEnd() const { return AtEnd() || Peek() == '\n' || Peek() == '\r'; }

    // The match is case-sensitive and must be a whole word: "objects" and "object.Name" do not
    // count as "object".
    bool AtKeyword(std::string_view word) const
    {
        return FText.substr(FPos, word.size()) == word && !IsIdentChar(PeekAt(word.size())) &&
               PeekAt(word.size()) != '.';
    }

    void SkipWord() { TakeWhile(IsIdentChar); }

    // Returns a view into the text, empty if the first character is not accepted.
    std::string_view TakeWhile(bool (*accept)(char))
    {
        const std::size_t start = FPos;
        while (!AtEnd() && accept(Peek()))
            ++FPos;
        return FText.substr(start, FPos - start);
    }

    // Spaces and tabs on the current line.
    void SkipBlanks()
    {
        while (Peek() == ' ' || Peek() == '\t')
            ++FPos;
    }

    // White space including line ends (LF, CR LF or a lone CR).
    void SkipSpace()
    {
        for (; !AtEnd(); ++FPos) {
            const char c = Peek();
            // In CR LF only the LF is counted, so the pair makes one line; a CR without LF counts
            // by itself.
            if (c == '\n' || (c == '\r' && PeekAt(1) != '\n'))
                ++FLine;
            else if (c != ' ' && c != '\t' && c != '\r')
                return;
        }
    }

    // Leaves the line end unread, so that the next SkipSpace counts it.
    void ExpectLineEnd(const AnsiString& context)
    {
        SkipBlanks();
        if (!AtLineEnd())
            Fail("unexpected " + DescribeHere() + " " + context);
    }

    AnsiString DescribeHere() const
    {
        if (AtEnd())
            return "the end of the record";
        // Unsigned, so that a byte such as 0xC3 is shown as "character #195" and not as a negative
        // number.
        const auto c = static_cast<unsigned char>(Peek());
        if (c == '\n' || c == '\r')
            return "the end of the line";
        if (c == ' ')
            return "a space";
        if (c > ' ' && c < 0x7F)
            return AnsiString("'") + static_cast<char>(c) + "'";
        return "character #" + std::to_string(c);
    }

    [[noreturn]] void Fail(const AnsiString& reason) const { FailAt(FLine, reason); }

    [[noreturn]] void FailAt(int line, const AnsiString& reason) const
    {
        throw EReadError(FRecordName + " line " + std::to_string(line) + ": " + reason);
    }

    // A view, not a copy: the text, like the record name below, must outlive the parser.
    std::string_view FText;
    const AnsiString& FRecordName;
    std::size_t FPos = 0;
    int FLine = 1;
};

} // namespace

// Throws EReadError at the first fault, so a caller gets a complete record or none.
TRecordObject ParseLayoutRecord(std::string_view text, const AnsiString& recordName)
{
    return TLayoutParser(text, recordName).ParseRecord();
}
