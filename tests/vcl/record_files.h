// The system's own layout records, read from the source tree (their paths come from the build:
// FRAME_RECORD_FILE, DIALOG_RECORD_FILE, TEST_FORM_RECORD_FILE).
#pragma once

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace vcltest {

inline std::string ReadRecordFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error(std::string("cannot read ") + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace vcltest
