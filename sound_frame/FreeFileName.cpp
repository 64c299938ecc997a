#include "FreeFileName.h"

#include <filesystem>
#include <system_error>

#include <vcl/SysUtils.h>

namespace {

bool NameTaken(const AnsiString& fileName)
{
    std::error_code error;
    // The link itself, not what it names: a dangling link takes its name too.
    return std::filesystem::exists(std::filesystem::symlink_status(fileName, error));
}

}  // namespace

AnsiString FirstFreeFileName(const AnsiString& fileName)
{
    if (!NameTaken(fileName))
        return fileName;
    const AnsiString extension = ExtractFileExt(fileName);
    const AnsiString stem = fileName.substr(0, fileName.size() - extension.size());
    for (long long number = 2;; ++number) {
        const AnsiString candidate = stem + " (" + IntToStr(number) + ")" + extension;
        if (!NameTaken(candidate))
            return candidate;
    }
}
