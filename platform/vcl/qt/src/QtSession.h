// What the user's session gives Qt, asked before Qt is: a display server that answers, and a
// runtime folder.
#pragma once

#include <string>

// Why no platform that Qt would try can show windows here, in one line; empty when one can.
// Qt itself aborts the program when none of them connects.
std::string DisplayProblem();

// Where XDG_RUNTIME_DIR is unset (no login session: a container, ssh as root, CI), sets it to
// the folder that Qt falls back to, made private to the user, so that Qt takes it without its
// warning. A set one stays.
void ProvideRuntimeFolder();
