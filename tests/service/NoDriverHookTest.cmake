# A build without the test hooks has no driver in its executable: not even the name of the
# driver's variable.
# -DEXECUTABLE=<the service's executable>
cmake_minimum_required(VERSION 3.25)
file(STRINGS "${EXECUTABLE}" found REGEX "ATM_DRIVER_SOCKET")
if(found)
    message(FATAL_ERROR "the executable holds the driver hook: ${found}")
endif()
