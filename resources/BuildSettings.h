#pragma once

#include <string>

// Settings compiled into the executable from the settings file of the build. They are secrets:
// nothing writes them to the debug output.
struct BuildSettings {
    std::string PrivateKeyPassword;
};

const BuildSettings& GetBuildSettings();
