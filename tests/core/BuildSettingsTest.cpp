/*
 * Compares the settings compiled into the test program with the settings file they came from, and
 * checks the shape of each key text. SettingsFile parses that file at run time, and the last test
 * also searches the bytes of the running executable, so it sees how a value is stored as well as
 * what it reads as.
 */
#include "resources/settings/BuildSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "crypto/CryptUtil.h"

namespace {

// A file that cannot be opened gives an empty string, not an error, so callers check for
// emptiness.
std::string FileText(const char* path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The NAME=VALUE lines of the settings file the build compiled in.
std::map<std::string, std::string> SettingsFile() {
    std::map<std::string, std::string> values;
    std::istringstream lines(FileText(ATM_BUILD_SETTINGS_FILE));
    for (std::string line; std::getline(lines, line);) {
        // Only the first "=" separates, so a value may itself hold "=", as Base64 padding does.
        const auto equals = line.find('=');
        if (!line.empty() && line[0] != '#' && equals != std::string::npos) {
            values[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    return values;
}

}  // namespace

TEST(BuildSettings, DevelopmentSettingsAreCompiledIn) {
    EXPECT_EQ(GetBuildSettings().PrivateKeyPassword, "3806");
}

TEST(BuildSettings, KeyMaterialHasTheFormsTheBankShares) {
    const BuildSettings& s = GetBuildSettings();
    EXPECT_EQ(s.BankPublicKeyText.size(), 392u);
    // Four values of 64 digits make 256, the tags with their colons 27 and the three semicolons 3:
    // 286.
    EXPECT_EQ(s.KeyTableText.size(), 286u);
    EXPECT_TRUE(
        std::regex_match(s.KeyTableText, std::regex("NEWAES:[0-9A-F]{64};NEWCR:[0-9A-F]{64};"
                                                    "NEWMAC:[0-9A-F]{64};NEWBHO:[0-9A-F]{64}")));
    EXPECT_TRUE(std::regex_match(s.KeyTableKey, std::regex("[0-9A-Fa-f]{64}")));
    EXPECT_EQ(s.FixedAesIV.size(), 16u);
    EXPECT_EQ(s.EnvelopeIV.size(), 8u);
    EXPECT_EQ(s.ChallengeToken.size(), 8u);
    EXPECT_EQ(s.ChallengeSuffix.size(), 36u);
    CCryptUtil crypt;
    EXPECT_EQ(crypt.LoadKeyTable(), 0);
}

// The envelope's IV and the challenge token are joined from pieces when they are read: the
// program holds neither whole, as it holds a setting kept in one text.
TEST(BuildSettings, EnvelopeIvAndChallengeTokenLieInTheProgramOnlyInPieces) {
    const BuildSettings& s = GetBuildSettings();
    std::map<std::string, std::string> file = SettingsFile();
    const std::string program = FileText("/proc/self/exe");
    ASSERT_FALSE(program.empty());
    const struct {
        const char* name;
        const std::string& value;
        bool whole;
    } cases[] = {
        {"EnvelopeIV", s.EnvelopeIV, false},
        {"ChallengeToken", s.ChallengeToken, false},
        {"ChallengeSuffix", s.ChallengeSuffix, true},
    };
    for (const auto& c : cases) {
        // An absent name reads as "" from the map, and find("") succeeds at 0 in any program, so
        // emptiness is ruled out before the search.
        ASSERT_FALSE(file[c.name].empty()) << c.name;
        EXPECT_EQ(c.value, file[c.name]) << c.name;
        EXPECT_EQ(program.find(file[c.name]) != std::string::npos, c.whole) << c.name;
    }
}
