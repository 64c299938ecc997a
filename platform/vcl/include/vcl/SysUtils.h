// File-name and directory helpers with the platform's delimiters.
#pragma once

#include <vcl/System.h>

// "/" on POSIX, "\" on Windows.
extern const char PathDelim;
// ":" on Windows; on POSIX there is no drive part and this is 0.
extern const char DriveDelim;

// Drive and directory up to and including the last path (or, on Windows, drive) delimiter;
// empty when the name has neither.
AnsiString ExtractFilePath(const AnsiString& fileName);
// The name after the last delimiter.
AnsiString ExtractFileName(const AnsiString& fileName);
// The extension with its dot ("a.wav" -> ".wav"); empty when the last part of the name has no dot.
// A dot inside a directory name does not count.
AnsiString ExtractFileExt(const AnsiString& fileName);
// The process's current directory, without a trailing delimiter (except for the root).
AnsiString GetCurrentDir();
// True when the name names an existing directory.
bool DirectoryExists(const AnsiString& name);
bool FileExists(const AnsiString& name);
AnsiString UpperCase(const AnsiString& s);
AnsiString IntToStr(long long value);
