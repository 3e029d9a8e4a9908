// The tools that stand in for the bank's page and host, run as a person runs them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <memory>

#include "crypto/CryptUtil.h"
#include "session/RequestRecord.h"
#include "session/ResultCodes.h"
#include "session/SplitString.h"

namespace {

// How one run ended: the exit status, or -1 when no shell could be started or it did not exit
// normally, and what the tool wrote to standard output.
struct ToolRun {
    int status;
    std::string output;
};

// Makes one shell word of the argument. Inside single quotes the shell leaves everything alone
// except the quote itself, which is written by closing, escaping and reopening: it's becomes
// 'it'\''s'. Without this, the "10$20" used below would reach the tool as "100".
std::string Quoted(const std::string& argument) {
    std::string quoted = "'";
    for (const char c : argument) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

ToolRun Tool(const std::string& tool, const std::vector<std::string>& arguments) {
    std::string command = Quoted(tool);
    for (const std::string& argument : arguments) {
        command += " " + Quoted(argument);
    }
    // Error messages are dropped, so the comparisons below see standard output alone.
    command += " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return {-1, ""};
    }
    std::string output;
    char buffer[4096];
    // Read to the end before pclose, which closes the pipe: a tool still writing would be cut off
    // and its exit status would not be its own.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0;) {
        output.append(buffer, n);
    }
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// Puts the test's private key file first, where the tool expects it, and the given arguments after
// it.
ToolRun OpenEnvelope(const std::vector<std::string>& arguments) {
    std::vector<std::string> all{ATM_TEST_PRIVATE_KEY};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return Tool(ATM_OPEN_ENVELOPE, all);
}

// Takes off the newline that ends a tool's output, which would otherwise stick to the last piece
// or to the challenge.
std::string Trimmed(std::string text) {
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    return text;
}

}  // namespace

TEST(EnvelopeTools, OpenEnvelopePrintsTheTextAndChecksTheMacLine) {
    const std::string text = "<Darvelox><tx_code>2580</tx_code><amount>100</amount></Darvelox>";
    const ToolRun opened = OpenEnvelope({CCryptUtil().EncryptEnvelope(text)});
    EXPECT_EQ(opened.status, 0);
    EXPECT_EQ(opened.output, text + "\nMAC line: right\n");

    // Sealed with NEWCR in the place of NEWMAC: it opens, but its MAC line is wrong.
    BuildSettings settings = GetBuildSettings();
    // A reference to the text in settings, so it changes with the assignment below; cr and swapped
    // are copies made before that. Each key is the 64 characters after its label, and replacing
    // one with another of the same length leaves the rest of the table in place.
    const std::string& table = settings.KeyTableText;
    const std::string cr = table.substr(table.find("NEWCR:") + 6, 64);
    std::string swapped = table;
    swapped.replace(swapped.find("NEWMAC:") + 7, 64, cr);
    settings.KeyTableText = swapped;
    const ToolRun wrong = OpenEnvelope({CCryptUtil(settings).EncryptEnvelope(text)});
    // A wrong MAC still prints the text but exits with 1; the 2 below is for input that cannot be
    // opened at all.
    EXPECT_EQ(wrong.status, 1);
    EXPECT_EQ(wrong.output, text + "\nMAC line: wrong\n");

    EXPECT_EQ(OpenEnvelope({"not sealed%"}).status, 2);
    EXPECT_EQ(Tool(ATM_OPEN_ENVELOPE, {"/nonexistent/key.pem", "x%"}).status, 2);
}

TEST(EnvelopeTools, SealedRequestDecodesIntoTheForm) {
    // The 6 is the place of the IV among the pieces: five values go before it and three after. The
    // literals without commas between them join into one argument of fixed-width fields, so a
    // comma added there would shift the values that follow.
    const ToolRun sealed =
        Tool(ATM_SEAL_REQUEST, {"request", "Transfer_V2", "6", "0123456789ABCDEF", "700A Dada Bank",
                                "1"
                                "00500001"
                                "0001234567890123"
                                "Reader",
                                "session-7",
                                "IFD00001"
                                "CHK00001"
                                "AGN00001"
                                "20240131235959",
                                "P014A1", "70000001", "null", "10$20"});
    ASSERT_EQ(sealed.status, 0);
    std::vector<std::string> pieces;
    SplitString(Trimmed(sealed.output), "||", pieces);
    ASSERT_EQ(pieces.size(), 10u);
    EXPECT_EQ(pieces[0], "Transfer_V2");
    EXPECT_EQ(pieces[8], "null");
    RequestRecord record;
    transactionForm form;
    // The record wants the IV first, then the remaining pieces in their order.
    const RequestRecord::TransferPieces values{pieces[6], pieces[1], pieces[2],
                                               pieces[3], pieces[4], pieces[5],
                                               pieces[7], pieces[8], pieces[9]};
    ASSERT_EQ(record.DecryptTransfer(values, form), rc::kOk);
    EXPECT_EQ(form.readerName, "Reader");
    EXPECT_EQ(form.sessionId, "session-7");
    EXPECT_EQ(form.transTime, "20240131235959");
    EXPECT_EQ(form.P_CODE, "P014A1");
    // The limits piece "10$20" is split at the dollar sign, and this is its second half.
    EXPECT_EQ(form.NAGSELFAMT, "20");
    EXPECT_EQ(record.AgreedList, std::vector<std::string>{"70000001"});
    EXPECT_TRUE(record.CommonList.empty());

    // Needs the record as DecryptTransfer left it: the reply field opens under the IV that came
    // with the request.
    const ToolRun reply =
        Tool(ATM_SEAL_REQUEST, {"open", "0123456789ABCDEF", record.EncryptReplyField("P0")});
    EXPECT_EQ(reply.status, 0);
    EXPECT_EQ(reply.output, "P0\n");
    EXPECT_EQ(Tool(ATM_SEAL_REQUEST, {"request", "X", "9", "iv", "a"}).status, 2);
}

TEST(EnvelopeTools, ChallengeAnswerOpensWithTheChunksOption) {
    EXPECT_EQ(Tool(ATM_SEAL_REQUEST, {"challenge", "ZZZZ"}).status, 2) << "not hexadecimal";
    const ToolRun challenge = Tool(ATM_SEAL_REQUEST, {"challenge", "0123456789"});
    ASSERT_EQ(challenge.status, 0);
    const std::string answer = CCryptUtil().challengeAES(Trimmed(challenge.output));
    ASSERT_FALSE(answer.empty());
    const ToolRun opened = OpenEnvelope({"--chunks", answer});
    EXPECT_EQ(opened.status, 0);
    const CCryptUtil crypt;
    // With --chunks the plain text is printed without a MAC line. It holds the MAC of the
    // challenge digits under NEWCR, then the token and the suffix from the build settings.
    EXPECT_EQ(opened.output, crypt.MacWithKey("0123456789", crypt.NEWCR) +
                                 GetBuildSettings().ChallengeToken +
                                 GetBuildSettings().ChallengeSuffix + "\n");
}
