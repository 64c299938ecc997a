// The texts of the error codes, as a message box shows them.
#include "MmTestSupport.h"

#include <cctype>
#include <cstring>
#include <set>

namespace mmtest {
namespace {

TEST(ErrorText, EveryCodeHasASentenceOfItsOwn)
{
    std::set<std::string> texts;
    for (MCIERROR code = MCIERR_BASE + 1; code <= MCIERR_RECORDING_TOO_LONG; ++code) {
        SCOPED_TRACE(code);
        char buffer[1024];
        EXPECT_TRUE(mciGetErrorStringA(code, buffer, sizeof buffer));
        const std::string text = buffer;
        ASSERT_GT(text.size(), 10u);
        EXPECT_TRUE(std::isupper(static_cast<unsigned char>(text.front())));
        EXPECT_EQ(text.back(), '.');
        EXPECT_TRUE(texts.insert(text).second) << "the same text as another code: " << text;
    }
}

TEST(ErrorText, UnknownCodeSaysSo)
{
    char buffer[1024];
    EXPECT_FALSE(mciGetErrorStringA(99999, buffer, sizeof buffer));
    const std::string text = buffer;
    EXPECT_NE(text.find("99999"), std::string::npos) << text;
    EXPECT_NE(text.find("unknown"), std::string::npos) << text;
}

TEST(ErrorText, IsCutToTheBufferAndAlwaysZeroTerminated)
{
    const std::string whole = ErrorText(MCIERR_FILE_NOT_FOUND);
    EXPECT_EQ(whole, "The file could not be opened: it does not exist.");
    for (UINT length : {1u, 2u, 10u, static_cast<UINT>(whole.size())}) {
        SCOPED_TRACE(length);
        std::vector<char> buffer(length + 1, '#');
        EXPECT_FALSE(mciGetErrorStringA(MCIERR_FILE_NOT_FOUND, buffer.data(), length)) << "the text did not fit";
        EXPECT_EQ(std::string(buffer.data()), whole.substr(0, length - 1));
        EXPECT_EQ(buffer[length], '#') << "written beyond the length";
    }
    char untouched = '#';
    EXPECT_FALSE(mciGetErrorStringA(MCIERR_FILE_NOT_FOUND, &untouched, 0));
    EXPECT_EQ(untouched, '#');
    EXPECT_FALSE(mciGetErrorStringA(MCIERR_FILE_NOT_FOUND, nullptr, 100));
}

} // namespace
} // namespace mmtest
