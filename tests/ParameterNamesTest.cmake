# Each parameterised test of the programs given says which case it is: gtest prints every
# parameter through a printer, none as the bytes of an object, so that a failing line names its
# case.
# cmake -P ParameterNamesTest.cmake PROGRAM...
cmake_minimum_required(VERSION 3.25)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(index RANGE 3 ${last})
    set(program "${CMAKE_ARGV${index}}")
    execute_process(COMMAND "${program}" --gtest_list_tests
        OUTPUT_VARIABLE listing ERROR_VARIABLE listing RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${program} does not list its tests (${status}):\n${listing}")
    endif()
    if(NOT listing MATCHES "# GetParam\\(\\) = ")
        message(FATAL_ERROR "${program} has no parameterised test")
    endif()
    string(REGEX MATCHALL "[^\n]*# GetParam\\(\\) = [0-9]+-byte object[^\n]*" unreadable
        "${listing}")
    if(unreadable)
        list(JOIN unreadable "\n" lines)
        message(FATAL_ERROR "${program} prints parameters as bytes:\n${lines}")
    endif()
endforeach()
