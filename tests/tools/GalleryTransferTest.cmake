# Runs the gallery on the keypad transfer input templates and checks that each state gives its
# picture.
set(folder "${CMAKE_CURRENT_BINARY_DIR}/gallery-transfer")
file(REMOVE_RECURSE "${folder}")
foreach(id 194 195 196 197 199)
    execute_process(COMMAND "${TOOL}" ${id} "${folder}" OUTPUT_VARIABLE output
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "gallery ${id} exited with ${status}: ${output}")
    endif()
    foreach(state open filled pin-pad)
        if(NOT EXISTS "${folder}/${id}-${state}.png")
            message(FATAL_ERROR "no picture of ${id}-${state}: ${output}")
        endif()
    endforeach()
endforeach()
if(NOT EXISTS "${folder}/194-empty-lists.png")
    message(FATAL_ERROR "no picture of 194-empty-lists")
endif()
