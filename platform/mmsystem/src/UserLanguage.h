// The language of the user's messages, as the locale variables of the environment name it.
#pragma once

enum class TUserLanguage { English, German };

// Read from the environment at each call, so that a change of the locale variables counts at once:
// LC_ALL when set and not empty, else LC_MESSAGES, else LANG, as the C library reads them for
// messages. German for "de" and every "de_..." / "de.<codeset>" / "de@<modifier>" value; English
// for everything else, "C" and "POSIX" included.
TUserLanguage UserLanguage();
