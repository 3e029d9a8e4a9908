# Runs the gallery on the frequent transferee account templates and checks that each state gives
# its picture.
set(folder "${CMAKE_CURRENT_BINARY_DIR}/gallery-accounts")
file(REMOVE_RECURSE "${folder}")
foreach(state 200-entries 200-empty 201-add 201-change)
    string(REGEX MATCH "^[0-9]+" id "${state}")
    execute_process(COMMAND "${TOOL}" ${id} "${folder}" OUTPUT_VARIABLE output
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR NOT EXISTS "${folder}/${state}.png")
        message(FATAL_ERROR "no picture of ${state}: ${status} ${output}")
    endif()
endforeach()
