# Part of the install: the command's link to the service and the autostart entry, for the prefix
# the install runs with. Set before it: ATM_INSTALL_FOLDER and ATM_INSTALL_BINDIR (relative to
# the prefix), ATM_AUTOSTART_DIR (empty: from the prefix), ATM_ENTRY_TEMPLATE, ATM_ENTRY_STAGED.
cmake_path(ABSOLUTE_PATH ATM_INSTALL_FOLDER BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}"
    OUTPUT_VARIABLE folder)
set(ATM_INSTALLED_EXECUTABLE "${folder}/atm-companion")

cmake_path(ABSOLUTE_PATH ATM_INSTALL_BINDIR BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}"
    OUTPUT_VARIABLE bin)
file(RELATIVE_PATH linkTarget "${bin}" "${ATM_INSTALLED_EXECUTABLE}")
set(stagedBin "$ENV{DESTDIR}${bin}")
file(MAKE_DIRECTORY "${stagedBin}")
file(CREATE_LINK "${linkTarget}" "${stagedBin}/atm-companion" SYMBOLIC)
message(STATUS "Installing: ${stagedBin}/atm-companion -> ${linkTarget}")

set(autostart "${ATM_AUTOSTART_DIR}")
if(autostart STREQUAL "")
    if(CMAKE_INSTALL_PREFIX MATCHES "^/usr(/local)?/?$")
        set(autostart "/etc/xdg/autostart")
    else()
        set(autostart "${CMAKE_INSTALL_PREFIX}/etc/xdg/autostart")
    endif()
endif()
configure_file("${ATM_ENTRY_TEMPLATE}" "${ATM_ENTRY_STAGED}" @ONLY)
file(INSTALL DESTINATION "${autostart}" TYPE FILE PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ
    WORLD_READ FILES "${ATM_ENTRY_STAGED}")
