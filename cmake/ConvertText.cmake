# Converts the UTF-8 text INPUT to code page ENCODING with carriage return and line feed line ends.
find_program(ICONV iconv REQUIRED)
file(READ "${INPUT}" text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUTPUT}.utf8" "${text}")
execute_process(
    COMMAND "${ICONV}" -f UTF-8 -t "${ENCODING}" "${OUTPUT}.utf8"
    OUTPUT_FILE "${OUTPUT}"
    RESULT_VARIABLE status)
file(REMOVE "${OUTPUT}.utf8")
if(NOT status EQUAL 0)
    file(REMOVE "${OUTPUT}")
    message(FATAL_ERROR "${INPUT} does not convert to ${ENCODING}")
endif()
