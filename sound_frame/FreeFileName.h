// The first name formed from a file name that no file system entry takes yet.
#pragma once

#include <vcl/System.h>

// The name itself when nothing by that name exists (relative names count from the current
// directory); otherwise the first of "stem (2).ext", "stem (3).ext", ... in the same folder that
// is free. A folder, a file or a symbolic link takes a name alike. An entry that cannot be looked
// at counts as free: saving there then reports why.
AnsiString FirstFreeFileName(const AnsiString& fileName);
