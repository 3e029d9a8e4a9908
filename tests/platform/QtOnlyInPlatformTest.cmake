# The build refuses Qt outside platform/: the project's sources pass; in a small tree of its own,
# a source that includes a Qt header and a target that reaches Qt through its links are named,
# while the same inside platform/, or Qt linked PRIVATE there, pass.
#   cmake -DMODULE=cmake/QtOnlyInPlatform.cmake -DSOURCE_TREE=<source tree> -DWORK=<folder> -P this

# Runs the command; fails unless it ends as expected (0 or not) with every pattern in its output.
function(expect outcome)
    cmake_parse_arguments(ARG "" "" "COMMAND;MATCHES;NOT_MATCHES" ${ARGN})
    execute_process(COMMAND ${ARG_COMMAND} RESULT_VARIABLE status OUTPUT_VARIABLE output
        ERROR_VARIABLE output)
    if((outcome STREQUAL "passes" AND NOT status EQUAL 0) OR
       (outcome STREQUAL "fails" AND status EQUAL 0))
        message(FATAL_ERROR "expected the check to be ${outcome} (${status}): ${ARG_COMMAND}\n${output}")
    endif()
    foreach(pattern IN LISTS ARG_MATCHES)
        if(NOT output MATCHES "${pattern}")
            message(FATAL_ERROR "no \"${pattern}\" in:\n${output}")
        endif()
    endforeach()
    foreach(pattern IN LISTS ARG_NOT_MATCHES)
        if(output MATCHES "${pattern}")
            message(FATAL_ERROR "\"${pattern}\" in:\n${output}")
        endif()
    endforeach()
endfunction()

expect(passes COMMAND "${CMAKE_COMMAND}" -DSOURCE=${SOURCE_TREE} -P "${MODULE}")

# Sources: Qt inside platform/ and in a build tree is no finding; outside it is.
set(tree "${WORK}/sources")
set(include "#include")  # spelled apart, so that this file holds no include of Qt itself
file(REMOVE_RECURSE "${WORK}")
file(WRITE "${tree}/platform/qt/Host.cpp" "${include} <QWidget>\n")
file(WRITE "${tree}/build/default/moc.cpp" "${include} <QObject>\n")
file(WRITE "${tree}/tools/Quiet.cpp" "#include \"qt/HostProbe.h\"\n#include <queue>\n")
expect(passes COMMAND "${CMAKE_COMMAND}" -DSOURCE=${tree} -P "${MODULE}")
file(WRITE "${tree}/tools/gallery/Shot.cpp" "#include <cstdio>\n  #  include <QImage>\n")
file(WRITE "${tree}/tests/Shell.h" "${include} <QtWidgets/QMenu>\n")
expect(fails COMMAND "${CMAKE_COMMAND}" -DSOURCE=${tree} -P "${MODULE}"
    MATCHES "tools/gallery/Shot.cpp" "tests/Shell.h" NOT_MATCHES "Quiet.cpp" "Host.cpp" "moc.cpp")

# Targets: a stand-in for Qt, linked PRIVATE by one platform library and PUBLIC by another.
set(project "${WORK}/project")
file(WRITE "${project}/CMakeLists.txt" "cmake_minimum_required(VERSION 3.25)
project(check NONE)
add_library(Qt6::Gui INTERFACE IMPORTED)
add_subdirectory(platform)
add_subdirectory(tools)
include(\"${MODULE}\")
atm_refuse_qt_links(\"\${PROJECT_SOURCE_DIR}\")
")
file(WRITE "${project}/platform/CMakeLists.txt" "add_library(platform_gdi INTERFACE)
target_link_libraries(platform_gdi INTERFACE $<LINK_ONLY:Qt6::Gui>)
add_library(platform_gdi_qt INTERFACE)
target_link_libraries(platform_gdi_qt INTERFACE platform_gdi Qt6::Gui)
")
file(WRITE "${project}/tools/CMakeLists.txt" "add_library(tool INTERFACE)
target_link_libraries(tool INTERFACE platform_gdi \${EXTRA})
")
foreach(extra "" platform_gdi_qt Qt6::Gui)
    set(build "${WORK}/build-${extra}")
    string(REPLACE ":" "" build "${build}")
    set(command "${CMAKE_COMMAND}" -S "${project}" -B "${build}" "-DEXTRA=${extra}")
    if(extra STREQUAL "")
        expect(passes COMMAND ${command})
    else()
        expect(fails COMMAND ${command} MATCHES "reached by:" "tool -> (platform_gdi_qt -> )?Qt6::Gui")
    endif()
endforeach()
