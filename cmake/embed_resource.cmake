# Script mode: writes a C++ file that registers INPUT as resource NAME of TYPE.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" hexlen)
math(EXPR size "${hexlen} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){24})" "\\1\n    " bytes "${bytes}")
if(TYPE STREQUAL "RCDATA")
    set(kind RCData)
elseif(TYPE STREQUAL "BITMAP")
    set(kind Bitmap)
elseif(TYPE STREQUAL "ICON")
    set(kind Icon)
else()
    message(FATAL_ERROR "unknown resource type ${TYPE}")
endif()
get_filename_component(source ${INPUT} NAME)
string(MAKE_C_IDENTIFIER "${TYPE}_${NAME}" id)
file(WRITE ${OUTPUT} "// Generated from ${source}; do not edit.
#include <vcl/Classes.h>

namespace {
const unsigned char data_${id}[] = {
    ${bytes} 0x00};
const bool registered_${id} = (RegisterResource(TResourceType::${kind}, \"${NAME}\",
    std::span<const Byte>(data_${id}, ${size}), \"${source}\"), true);
}
")
