// The texts of the error codes, as a message box shows them, in the user's language.
#include "MmTestSupport.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

namespace mmtest {
namespace {

// The locale variables for the time of a test; the run's own values come back afterwards.
class TLocaleVariables {
public:
    // Remembers each variable before anything is changed. An unset variable is stored as nullopt
    // and not as an empty string, so the destructor can unset it again instead of setting it to
    // "".
    TLocaleVariables()
    {
        for (const char* name : Names) {
            const char* value = std::getenv(name);
            FSaved[name] = value != nullptr ? std::optional<std::string>(value) : std::nullopt;
        }
        // LANGUAGE is not one of the three that decide; it must not mislead either.
        ::setenv("LANGUAGE", "de", 1);
    }
    ~TLocaleVariables()
    {
        for (const auto& [name, value] : FSaved)
            Put(name.c_str(), value ? value->c_str() : nullptr);
    }
    // A copy would restore the variables a second time, at the end of its own life, and could undo
    // what a test had set since.
    TLocaleVariables(const TLocaleVariables&) = delete;
    TLocaleVariables& operator=(const TLocaleVariables&) = delete;

    // nullptr unsets the variable.
    void Set(const char* all, const char* messages, const char* lang)
    {
        // All three are written on each call, so nothing from an earlier call or from the user's
        // environment takes part in the choice.
        Put("LC_ALL", all);
        Put("LC_MESSAGES", messages);
        Put("LANG", lang);
    }

private:
    static constexpr const char* Names[] = {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"};
    static void Put(const char* name, const char* value)
    {
        if (value != nullptr)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    std::map<std::string, std::optional<std::string>> FSaved;
};

// The error codes the public header declares, by name, read from the header itself so that a code
// added there without a text fails here.
std::map<std::string, MCIERROR> DeclaredCodes()
{
    // If the header cannot be opened, the text and the map stay empty, and the loops over the
    // codes would pass without checking anything. TheHeaderDeclaresTheCodesOneAfterAnother fails
    // on an empty map for that reason.
    std::ifstream header(MMSYSTEM_HEADER);
    std::stringstream text;
    text << header.rdbuf();
    // Has to be a named string that outlives the loop, as the regex iterators point into it.
    const std::string source = text.str();
    // Matches just one form of declaration: "constexpr MCIERROR MCIERR_X = MCIERR_BASE + 7;"
    // yields "MCIERR_X" with MCIERR_BASE + 7. A code written differently, for example in
    // hexadecimal, would be passed over.
    const std::regex declaration(R"(constexpr\s+MCIERROR\s+(MCIERR_\w+)\s*=\s*MCIERR_BASE\s*\+\s*(\d+)\s*;)");
    std::map<std::string, MCIERROR> codes;
    for (auto it = std::sregex_iterator(source.begin(), source.end(), declaration); it != std::sregex_iterator(); ++it)
        codes[(*it)[1]] = MCIERR_BASE + static_cast<MCIERROR>(std::stoul((*it)[2]));
    return codes;
}

// The length of the UTF-8 character that starts with this byte; 0 for a byte that starts none.
std::size_t CharacterLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    // The high bits of the first byte give the length. The "ö" in the German text starts with
    // 0xC3, and 0xC3 & 0xE0 is 0xC0, so it takes two bytes.
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    // Continuation bytes, 0x80 to 0xBF, end up here, as do values from 0xF8 on.
    return 0;
}

// Steps from one first byte to the next and requires each byte between them to be a continuation
// byte. An empty text passes.
bool IsUtf8(const std::string& text)
{
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = CharacterLength(static_cast<unsigned char>(text[at]));
        // Refusing length 0 keeps the loop from standing still, and the second condition finds a
        // character cut off at the end before the inner loop could read past it.
        if (length == 0 || at + length > text.size())
            return false;
        for (std::size_t next = at + 1; next < at + length; ++next) {
            if ((static_cast<unsigned char>(text[next]) & 0xC0) != 0x80)
                return false;
        }
        at += length;
    }
    return true;
}

const std::string EnglishNotFound = "The file could not be opened: it does not exist.";
const std::string GermanNotFound = "Die Datei konnte nicht geöffnet werden: Sie existiert nicht.";

// The values are distinct, so a first value of base + 1 and a last value of base + count leave no
// room for a gap. With the offsets 1, 2 and 4 the last is 4 but the count is 3, and the test
// fails.
TEST(ErrorText, TheHeaderDeclaresTheCodesOneAfterAnother)
{
    const auto codes = DeclaredCodes();
    ASSERT_FALSE(codes.empty()) << "no error code found in " << MMSYSTEM_HEADER;
    std::set<MCIERROR> values;
    for (const auto& [name, code] : codes)
        EXPECT_TRUE(values.insert(code).second) << name << " has the value of another code";
    EXPECT_EQ(*values.begin(), MCIERR_BASE + 1);
    EXPECT_EQ(*values.rbegin(), MCIERR_BASE + values.size()) << "a gap among the codes";
    // Compares a value parsed from the text with the compiled constant, which shows that the
    // header read here agrees with the one included.
    EXPECT_EQ(codes.at("MCIERR_FILE_NOT_FOUND"), MCIERR_FILE_NOT_FOUND);
}

struct TLanguageCase {
    const char* Name;
    const char* Locale;
    const char* UnknownWord;
    const std::string* NotFound;  // the text of MCIERR_FILE_NOT_FOUND
};
void PrintTo(const TLanguageCase& c, std::ostream* out) { *out << c.Name; }

// The locale object is a member, so it has saved the variables before SetUp changes them and
// restores them when the test object is destroyed, even after a failed assertion.
class ErrorTextIn : public testing::TestWithParam<TLanguageCase> {
protected:
    void SetUp() override { FLocale.Set(GetParam().Locale, nullptr, nullptr); }
    TLocaleVariables FLocale;
};

TEST_P(ErrorTextIn, EveryCodeHasASentenceOfItsOwn)
{
    std::set<std::string> texts;
    for (const auto& [name, code] : DeclaredCodes()) {
        SCOPED_TRACE(name);
        char buffer[1024];
        EXPECT_TRUE(mciGetErrorStringA(code, buffer, sizeof buffer)) << "no text";
        const std::string text = buffer;
        // Also protects the lines below: front() and back() must not be called on an empty string.
        ASSERT_GT(text.size(), 10u);
        EXPECT_TRUE(IsUtf8(text)) << text;
        // Asks for "not lower case" rather than "upper case", so a text beginning with a digit or
        // a non-ASCII letter is not rejected. The cast is needed because islower is undefined for
        // negative char values.
        EXPECT_FALSE(std::islower(static_cast<unsigned char>(text.front()))) << text;
        EXPECT_EQ(text.back(), '.') << text;
        EXPECT_TRUE(texts.insert(text).second) << "the same text as another code: " << text;
    }
}

// The call returns false for an unknown code but still fills the buffer with a text that contains
// the number.
TEST_P(ErrorTextIn, UnknownCodeSaysSo)
{
    char buffer[1024];
    EXPECT_FALSE(mciGetErrorStringA(99999, buffer, sizeof buffer));
    const std::string text = buffer;
    EXPECT_NE(text.find("99999"), std::string::npos) << text;
    EXPECT_NE(text.find(GetParam().UnknownWord), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Languages, ErrorTextIn,
                         testing::Values(TLanguageCase{"English", "C", "unknown", &EnglishNotFound},
                                         TLanguageCase{"German", "de_DE.UTF-8", "unbekannt", &GermanNotFound}),
                         [](const testing::TestParamInfo<TLanguageCase>& info) { return info.param.Name; });

// Finds a code whose German text is missing and falls back to the English one; the tests per
// language would not notice that.
TEST(ErrorText, EveryCodeIsTranslated)
{
    TLocaleVariables locale;
    for (const auto& [name, code] : DeclaredCodes()) {
        SCOPED_TRACE(name);
        locale.Set("C", nullptr, nullptr);
        const std::string english = ErrorText(code);
        locale.Set("de_DE.UTF-8", nullptr, nullptr);
        const std::string german = ErrorText(code);
        EXPECT_NE(german, english);
    }
}

// LC_ALL goes before LC_MESSAGES, and that before LANG; an empty value counts as unset and passes
// the choice on. The language is the part before "_", "." or "@", so "de_CH@euro" is German, while
// "dsb_DE" and "nl_DE" are not, although both name Germany. "C" and "POSIX" are real choices: in
// LC_ALL they give English even when LANG is German.
TEST(ErrorText, TheLocaleVariablesChooseTheLanguage)
{
    struct TCase {
        const char* All;
        const char* Messages;
        const char* Lang;
        bool German;
    };
    const TCase cases[] = {
        {nullptr, nullptr, "de", true},
        {nullptr, nullptr, "de_DE.UTF-8", true},
        {nullptr, nullptr, "de_AT", true},
        {nullptr, nullptr, "de_CH@euro", true},
        {nullptr, nullptr, "de.UTF-8", true},
        {nullptr, nullptr, nullptr, false},
        {nullptr, nullptr, "", false},
        {nullptr, nullptr, "C", false},
        {nullptr, nullptr, "POSIX", false},
        {nullptr, nullptr, "C.UTF-8", false},
        {nullptr, nullptr, "en_US.UTF-8", false},
        {nullptr, nullptr, "dsb_DE.UTF-8", false},  // Lower Sorbian, spoken in Germany
        {nullptr, nullptr, "nl_DE", false},
        {nullptr, "de_DE.UTF-8", "en_US.UTF-8", true},
        {nullptr, "C", "de_DE.UTF-8", false},
        {nullptr, "", "de_DE.UTF-8", true},
        {"de_DE.UTF-8", "C", "C", true},
        {"C", "de_DE.UTF-8", "de_DE.UTF-8", false},
        {"POSIX", nullptr, "de_DE.UTF-8", false},
        {"", "de_AT", "C", true},
        {"", nullptr, "de_CH@euro", true},
    };
    TLocaleVariables locale;
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "LC_ALL=" << (c.All ? c.All : "(unset)") << " LC_MESSAGES="
                                        << (c.Messages ? c.Messages : "(unset)")
                                        << " LANG=" << (c.Lang ? c.Lang : "(unset)"));
        locale.Set(c.All, c.Messages, c.Lang);
        EXPECT_EQ(ErrorText(MCIERR_FILE_NOT_FOUND), c.German ? GermanNotFound : EnglishNotFound);
    }
}

// Cut to the buffer: the longest whole-character prefix that leaves room for the terminating zero.
TEST_P(ErrorTextIn, IsCutToTheBufferAtACharacterAndAlwaysZeroTerminated)
{
    const std::string whole = ErrorText(MCIERR_FILE_NOT_FOUND);
    ASSERT_EQ(whole, *GetParam().NotFound);
    // Tries each length from room for the zero alone up to size + 1, the first at which the whole
    // text fits.
    for (UINT length = 1; length <= whole.size() + 1; ++length) {
        SCOPED_TRACE(length);
        // One byte more than the call is told about; the '#' in it must survive.
        std::vector<char> buffer(length + 1, '#');
        const bool fit = mciGetErrorStringA(MCIERR_FILE_NOT_FOUND, buffer.data(), length);
        EXPECT_EQ(buffer[length], '#') << "written beyond the length";
        const std::string cut = buffer.data();
        EXPECT_EQ(fit, cut == whole);
        EXPECT_EQ(fit, length > whole.size());
        // An assertion that ends the test, as the checks below index the text by the size of the
        // cut.
        ASSERT_LT(cut.size(), length);
        EXPECT_EQ(whole.compare(0, cut.size(), cut), 0) << "not the text's beginning: " << cut;
        EXPECT_TRUE(IsUtf8(cut)) << "a character was split at " << cut.size();
        if (!fit) {
            const std::size_t next = CharacterLength(static_cast<unsigned char>(whole[cut.size()]));
            // The cut must not be shorter than necessary. With 25 bytes shown, a two-byte
            // character next and a length of 27, 25 + 2 reaches 27 and leaves no room for the
            // zero, so stopping there is right.
            EXPECT_GE(cut.size() + next, length) << "the next character would have fit";
        }
    }
    // With length 0 there is no room even for the zero, so the byte must stay untouched.
    char untouched = '#';
    EXPECT_FALSE(mciGetErrorStringA(MCIERR_FILE_NOT_FOUND, &untouched, 0));
    EXPECT_EQ(untouched, '#');
    EXPECT_FALSE(mciGetErrorStringA(MCIERR_FILE_NOT_FOUND, nullptr, 100));
}

// The "ö" begins at byte 25. Lengths 26 and 27 both show 25 bytes, since the second has room for
// only half of the character; 28 shows 27 bytes, with the "ö" complete.
TEST(ErrorText, ACutStopsBeforeATwoByteCharacter)
{
    TLocaleVariables locale;
    locale.Set("de_DE.UTF-8", nullptr, nullptr);
    const std::size_t umlaut = GermanNotFound.find("ö");
    ASSERT_NE(umlaut, std::string::npos);
    struct TCase {
        UINT Length;
        std::string Shown;
    };
    const TCase cases[] = {
        {static_cast<UINT>(umlaut + 1), GermanNotFound.substr(0, umlaut)},
        {static_cast<UINT>(umlaut + 2), GermanNotFound.substr(0, umlaut)},  // one byte of two would fit
        {static_cast<UINT>(umlaut + 3), GermanNotFound.substr(0, umlaut + 2)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Length);
        char buffer[128];
        EXPECT_FALSE(mciGetErrorStringA(MCIERR_FILE_NOT_FOUND, buffer, c.Length));
        EXPECT_EQ(std::string(buffer), c.Shown);
    }
}

} // namespace
} // namespace mmtest
