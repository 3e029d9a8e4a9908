# Runs the gallery on the small dialogs' templates and the keypad widgets and checks that each
# state gives its picture.
set(folder "${CMAKE_CURRENT_BINARY_DIR}/gallery-toolkit")
file(REMOVE_RECURSE "${folder}")
foreach(state 190-initial 212-other-party 212-yourself 222-default 222-watch-text 9100-keypad)
    string(REGEX MATCH "^[0-9]+" id "${state}")
    execute_process(COMMAND "${TOOL}" ${id} "${folder}" OUTPUT_VARIABLE output
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR NOT EXISTS "${folder}/${state}.png")
        message(FATAL_ERROR "no picture of ${state}: ${status} ${output}")
    endif()
endforeach()
