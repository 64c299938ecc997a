// Names of parameterised test cases, taken from how a case prints itself (its PrintTo), so that
// a test's name says which case it is: "unknown class" -> UnknownClass, "loudness 0, balance
// 16384" -> Loudness0Balance16384, "device 65535, 0" -> Device65535_0.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace testcase {

// Words joined in CamelCase; a '_' only where two numbers would run together. GoogleTest refuses
// an empty or repeated name when the cases are registered.
inline std::string NameOf(const std::string& printed)
{
    std::string name;
    bool wordStart = true;
    for (const char c : printed) {
        const auto byte = static_cast<unsigned char>(c);
        if (!std::isalnum(byte)) {
            wordStart = true;
            continue;
        }
        if (wordStart && !name.empty() && std::isdigit(byte) && std::isdigit(static_cast<unsigned char>(name.back())))
            name += '_';
        name += wordStart ? static_cast<char>(std::toupper(byte)) : c;
        wordStart = false;
    }
    return name;
}

// The name generator for INSTANTIATE_TEST_SUITE_P.
struct PrintedName {
    template <class Case>
    std::string operator()(const testing::TestParamInfo<Case>& info) const
    {
        return NameOf(testing::PrintToString(info.param));
    }
};

}  // namespace testcase
