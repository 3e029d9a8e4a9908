# Runs the gallery on the small dialogs' and the confirmations' templates and the keypad widgets
# and checks that each state gives its picture.
set(folder "${CMAKE_CURRENT_BINARY_DIR}/gallery-toolkit")
file(REMOVE_RECURSE "${folder}")
set(states 190-initial 212-other-party 212-yourself 222-default 222-watch-text 9100-keypad
    207-pin-on-reader 207-pin-on-screen 208-initial)
foreach(id 193 214 215 216 218 219 223 224 225 226)
    list(APPEND states ${id}-pin-on-reader ${id}-pin-on-screen)
endforeach()
foreach(state ${states})
    string(REGEX MATCH "^[0-9]+" id "${state}")
    execute_process(COMMAND "${TOOL}" ${id} "${folder}" OUTPUT_VARIABLE output
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR NOT EXISTS "${folder}/${state}.png")
        message(FATAL_ERROR "no picture of ${state}: ${status} ${output}")
    endif()
endforeach()
