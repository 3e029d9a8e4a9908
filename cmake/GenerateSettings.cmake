# Writes a C++ source that defines GetBuildSettings() from the NAME=VALUE lines of INPUT.
# REQUIRED, a comma-separated list of names, are the settings INPUT must give.
cmake_policy(SET CMP0057 NEW)
file(STRINGS "${INPUT}" lines ENCODING UTF-8)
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
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\"" "\\\"" value "${value}")
    string(APPEND assignments "    settings.${name} = \"${value}\";\n")
    list(APPEND given "${name}")
endforeach()
string(REPLACE "," ";" required "${REQUIRED}")
foreach(name IN LISTS required)
    if(NOT name IN_LIST given)
        message(FATAL_ERROR "${INPUT}: the setting ${name} is missing")
    endif()
endforeach()
file(WRITE "${OUTPUT}.tmp"
"// Generated from the settings file of the build; do not edit.
#include \"resources/settings/BuildSettings.h\"

namespace {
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
