# Runs the dispatch tool on a few requests and checks its replies, one a line.
set(input "GetAPIVersion\nConnectReader||x\nNoSuchCommand\n\nMimaHash||abc\n")
file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/dispatch-input.txt" "${input}")
execute_process(
    COMMAND "${TOOL}"
    INPUT_FILE "${CMAKE_CURRENT_BINARY_DIR}/dispatch-input.txt"
    OUTPUT_VARIABLE output
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "dispatch exited with ${status}")
endif()
set(expected "^GetAPIVersion\\|\\|0\\|\\|1\\.2603\\.30\\.1\\|\\|Microsoft Windows \\[[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+\\]\n"
             "ConnectReader\\|\\|1\\|\\|Incorrect Parameters\n"
             "NoSuchCommand\\|\\|99\\|\\|func_not_support\n"
             "\\|\\|function not supported\n"
             "MimaHash\\|\\|[0-9]+\\|\\|")
string(JOIN "" expected ${expected})
if(NOT output MATCHES "${expected}")
    message(FATAL_ERROR "unexpected replies:\n${output}")
endif()
