# Writes a C++ source that defines GetBuildSettings() from the NAME=VALUE lines of INPUT.
# REQUIRED, a comma-separated list of names, are the settings INPUT must give. PIECED, another,
# are settings that the source holds in pieces: their characters interleaved, one of each in
# turn, in one array read through volatile, and joined when the settings are first read, so
# that no such text lies whole in the program.
cmake_policy(SET CMP0057 NEW)
file(STRINGS "${INPUT}" lines ENCODING UTF-8)
string(REPLACE "," ";" required "${REQUIRED}")
string(REPLACE "," ";" pieced "${PIECED}")
set(assignments "")
set(given "")
foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
        continue()
    endif()
    if(NOT line MATCHES "^([A-Za-z][A-Za-z0-9]*)=(.*)$")
        message(FATAL_ERROR "${INPUT}: not a NAME=VALUE line: ${line}")
    endif()
    set(name "${CMAKE_MATCH_1}")
    set(value "${CMAKE_MATCH_2}")
    list(APPEND given "${name}")
    if(name IN_LIST pieced)
        string(HEX "${value}" "hex_${name}")
        continue()
    endif()
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\"" "\\\"" value "${value}")
    string(APPEND assignments "    settings.${name} = \"${value}\";\n")
endforeach()
foreach(name IN LISTS required)
    if(NOT name IN_LIST given)
        message(FATAL_ERROR "${INPUT}: the setting ${name} is missing")
    endif()
endforeach()

# The pieced texts: byte i of each in turn (0 where one is shorter than the longest).
list(LENGTH pieced stride)
set(longest 0)
foreach(name IN LISTS pieced)
    string(LENGTH "${hex_${name}}" digits)
    math(EXPR length "${digits} / 2")
    set("length_${name}" ${length})
    if(length GREATER longest)
        set(longest ${length})
    endif()
endforeach()
set(bytes "")
if(longest GREATER 0)
    math(EXPR last "${longest} - 1")
    foreach(position RANGE ${last})
        math(EXPR at "${position} * 2")
        foreach(name IN LISTS pieced)
            if(position LESS length_${name})
                string(SUBSTRING "${hex_${name}}" ${at} 2 byte)
                string(APPEND bytes "0x${byte}, ")
            else()
                string(APPEND bytes "0x00, ")
            endif()
        endforeach()
    endforeach()
endif()
set(which 0)
foreach(name IN LISTS pieced)
    string(APPEND assignments "    settings.${name} = Joined(${which}, ${length_${name}});\n")
    math(EXPR which "${which} + 1")
endforeach()

file(WRITE "${OUTPUT}.tmp"
"// Generated from the settings file of the build; do not edit.
#include <cstddef>
#include <string>

#include \"resources/settings/BuildSettings.h\"

namespace {

// The pieced settings, a character of each in turn.
volatile const unsigned char kPieces[] = {${bytes}0x00};
constexpr std::size_t kStride = ${stride};

// Joins the characters of the pieced setting `which`.
std::string Joined(std::size_t which, std::size_t length) {
    std::string text(length, '\\0');
    for (std::size_t i = 0; i < length; ++i) {
        text[i] = static_cast<char>(kPieces[i * kStride + which]);
    }
    return text;
}

BuildSettings Load() {
    BuildSettings settings;
${assignments}    return settings;
}

}  // namespace

const BuildSettings& GetBuildSettings() {
    static const BuildSettings settings = Load();
    return settings;
}
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
