/*
 * Checks that a message box is passed to an installed handler, whose return value becomes the
 * answer, and that without a handler an MB_OK box answers IDOK.
 */
#include "base/MessageBox.h"

#include <gtest/gtest.h>

#include <vector>

TEST(MessageBox, GoesToTheInstalledHandler) {
    std::vector<platform::MessageBoxRequest> shown;
    const auto previous = platform::SetMessageBoxHandler([&](const platform::MessageBoxRequest& r) {
        shown.push_back(r);
        return IDCANCEL;
    });
    EXPECT_EQ(MessageBox(u"text", u"caption", MB_OKCANCEL | MB_ICONQUESTION), IDCANCEL);
    // The handler refers to the local vector, so it must not stay installed after this test.
    platform::SetMessageBoxHandler(previous);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, u"text");
    EXPECT_EQ(shown[0].caption, u"caption");
    EXPECT_EQ(shown[0].type, MB_OKCANCEL | MB_ICONQUESTION);
    EXPECT_EQ(MessageBox(u"no handler", u"", MB_OK), IDOK);
}
