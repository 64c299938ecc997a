/*
 * Splits file names, asks the file system simple questions and converts strings. The three Extract
 * functions share NameStart, so path and name joined together give back the original. File system
 * errors come back as an empty string or false.
 */
#include <vcl/SysUtils.h>

#include <filesystem>
#include <system_error>

#ifdef _WIN32
const char PathDelim = '\\';
const char DriveDelim = ':';
#else
const char PathDelim = '/';
// Zero marks a platform without drive letters; NameStart then skips the drive test.
const char DriveDelim = 0;
#endif

namespace {

// Where the name's directory part ends: one past the last path or drive delimiter, 0 for none.
std::size_t NameStart(const AnsiString& fileName)
{
    // Counting from one past the character lets the unsigned index stop at 0. For "/a/b.txt" with
    // '/' as delimiter it returns 3, giving "/a/" and "b.txt".
    for (std::size_t i = fileName.size(); i > 0; --i) {
        const char c = fileName[i - 1];
        if (c == PathDelim || (DriveDelim != 0 && c == DriveDelim))
            return i;
    }
    return 0;
}

} // namespace

AnsiString ExtractFilePath(const AnsiString& fileName) { return fileName.substr(0, NameStart(fileName)); }

AnsiString ExtractFileName(const AnsiString& fileName) { return fileName.substr(NameStart(fileName)); }

AnsiString ExtractFileExt(const AnsiString& fileName)
{
    const std::size_t dot = fileName.rfind('.');
    // A dot in the directory part does not count: "/a.d/f" has its dot at 2 and its name at 5, so
    // there is no extension. A found extension includes the dot.
    if (dot == AnsiString::npos || dot < NameStart(fileName))
        return {};
    return fileName.substr(dot);
}

AnsiString GetCurrentDir()
{
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    return error ? AnsiString() : current.string();
}

bool DirectoryExists(const AnsiString& name)
{
    std::error_code error;
    return !name.empty() && std::filesystem::is_directory(name, error);
}

bool FileExists(const AnsiString& name)
{
    std::error_code error;
    return !name.empty() && std::filesystem::exists(name, error) && !std::filesystem::is_directory(name, error);
}

AnsiString UpperCase(const AnsiString& s)
{
    AnsiString result = s;
    for (char& c : result)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return result;
}

AnsiString IntToStr(long long value) { return std::to_string(value); }
