/*
 * Picks the message language by matching the language part of the first locale variable that has a
 * value.
 */
#include "UserLanguage.h"

#include <cstdlib>
#include <string_view>

namespace {

// The result may point into the environment itself, so use it before a variable changes.
const char* MessagesLocale()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0')
            return value;
    }
    return "";
}

// A locale name is language[_territory][.codeset][@modifier].
bool NamesLanguage(std::string_view locale, std::string_view language)
{
    if (locale.substr(0, language.size()) != language)
        return false;
    // The language part must end here: "de_AT.UTF-8" matches, "den_CA" does not.
    const std::string_view rest = locale.substr(language.size());
    return rest.empty() || rest.front() == '_' || rest.front() == '.' || rest.front() == '@';
}

} // namespace

TUserLanguage UserLanguage()
{
    return NamesLanguage(MessagesLocale(), "de") ? TUserLanguage::German : TUserLanguage::English;
}
