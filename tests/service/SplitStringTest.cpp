/*
 * Fixes how a text is cut at a separator: which empty pieces survive, what the returned number
 * counts, and that pieces are added to the caller's list.
 */
#include "session/SplitString.h"

#include <gtest/gtest.h>

TEST(SplitString, EmptyPiecesAfterTheFirstAreDropped) {
    struct Case {
        std::string text;
        std::vector<std::string> pieces;
        int count;
    };
    const Case cases[] = {
        {"A||B||C", {"A", "B", "C"}, 2},
        {"A||||C", {"A", "C"}, 2},
        {"A||", {"A"}, 1},
        {"||A", {"", "A"}, 1},
        {"A|||B", {"A", "|B"}, 1},  // occurrences never overlap
        {"||||", {""}, 2},
        {"A", {"A"}, 1},
        {"", {}, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> pieces;
        // The result counts separators found, not pieces: "A||||C" gives 2 with two pieces, "||||"
        // gives 2 with one empty piece.
        EXPECT_EQ(SplitString(c.text, "||", pieces), c.count) << c.text;
        EXPECT_EQ(pieces, c.pieces) << c.text;
    }
}

TEST(SplitString, AppendsToTheListAndLeavesItAloneWhenEmpty) {
    std::vector<std::string> pieces{"kept"};
    EXPECT_EQ(SplitString("", "#", pieces), 0);
    // An empty separator cuts nothing and returns 0.
    EXPECT_EQ(SplitString("a#b#", "", pieces), 0);
    EXPECT_EQ(pieces, std::vector<std::string>{"kept"});
    EXPECT_EQ(SplitString("a#b#", "#", pieces), 2);
    EXPECT_EQ(pieces, (std::vector<std::string>{"kept", "a", "b"}));
}
