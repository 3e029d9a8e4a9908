// The dispatch tool, as a person uses it, asked every command word of the command table: each is
// built, none answers as an unknown word or with the 99 of a command that could not run. Its card
// commands work the rig's pcscd, whose readers are empty.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "protocol/CommandTable.h"
#include "support/CardStackTest.h"

namespace {

// The fewest pieces the row accepts.
int FewestPieces(const PieceRule& rule) {
    for (int pieces = 1;; ++pieces) {
        if (rule.Accepts(pieces)) {
            return pieces;
        }
    }
}

std::vector<std::string> RunDispatch(const std::vector<std::string>& requests) {
    const std::filesystem::path input = std::filesystem::temp_directory_path() /
                                        ("dispatch-every-word-" + std::to_string(getpid()));
    {
        std::ofstream file(input);
        for (const std::string& request : requests) {
            file << request << '\n';
        }
    }
    const std::string command = std::string(ATM_DISPATCH) + " < " + input.string();
    std::vector<std::string> replies;
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (pipe) {
        std::string line;
        for (int c = std::fgetc(pipe.get()); c != EOF; c = std::fgetc(pipe.get())) {
            if (c == '\n') {
                replies.push_back(line);
                line.clear();
            } else {
                line.push_back(static_cast<char>(c));
            }
        }
    }
    std::filesystem::remove(input);
    return replies;
}

class DispatchEveryWord : public card_rig::StackTest<> {};

TEST_F(DispatchEveryWord, EachWordOfTheTableRunsItsHandler) {
    std::vector<std::string> requests;
    for (const CommandRow& row : CommandTable()) {
        std::string request(row.word);
        for (int piece = 1; piece < FewestPieces(row.pieces); ++piece) {
            request += "||0";
        }
        requests.push_back(request);
    }
    ASSERT_EQ(requests.size(), 39u);
    const std::vector<std::string> replies = RunDispatch(requests);
    ASSERT_EQ(replies.size(), requests.size());
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const std::string word(CommandTable()[i].word);
        EXPECT_THAT(replies[i], testing::StartsWith(word + "||")) << requests[i];
        EXPECT_THAT(replies[i], testing::Not(testing::HasSubstr("||99||"))) << requests[i];
        EXPECT_THAT(replies[i], testing::Not(testing::EndsWith("||99"))) << requests[i];
    }
}

}  // namespace
