# The platform and its tests use no dialog template of the program: no source under platform/
# includes one, and no CMakeLists.txt there links the program's templates. The platform's tests
# bring templates of their own.
#   cmake -DSOURCE_TREE=<source tree> -P this
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${SOURCE_TREE}"
    "${SOURCE_TREE}/platform/*.h" "${SOURCE_TREE}/platform/*.cpp"
    "${SOURCE_TREE}/platform/*CMakeLists.txt")
set(offenders "")
foreach(file IN LISTS files)
    file(STRINGS "${SOURCE_TREE}/${file}" uses
        REGEX "resources/templates/|program_templates|dialog_templates")
    if(uses)
        list(APPEND offenders "${file}")
    endif()
endforeach()
if(offenders)
    list(JOIN offenders "\n  " listed)
    message(FATAL_ERROR "the program's dialog templates are used under platform/ by:\n  ${listed}")
endif()
