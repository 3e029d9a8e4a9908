/*
 * Tests the sealing of messages for the bank, the answer to its challenge, and the hex and Base64
 * helpers beneath them. CCryptUtil loads its keys from the build settings as it is constructed;
 * DevelopmentPeer plays the bank, deciphering the same keys on its own side and opening what
 * CCryptUtil seals. Failure cases change a copy of the settings and construct a new object from
 * it, so the shared settings stay as they are. Failures are expected as empty strings or result
 * codes, not exceptions.
 */
#include "crypto/CryptUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "base/DebugOutput.h"
#include "crypto/Base64Text.h"
#include "crypto/HexText.h"
#include "support/DevelopmentPeer.h"
#include "support/MessageBoxRecorder.h"

namespace {

// Only upper-case digits pass, as BytesToHex writes them; 64 digits are a key of 32 bytes.
bool IsKeyHex(std::string_view key) {
    return key.size() == 64 && std::all_of(key.begin(), key.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
           });
}

// The entry of the development key table that carries the tag.
std::string TableEntry(const std::string& tag) {
    // Returns "TAG:value" without the semicolon. For the last entry find gives npos and substr
    // stops at the end of the table. The tag must be in the table: otherwise substr is given npos
    // as its start and throws.
    const std::string& table = GetBuildSettings().KeyTableText;
    const std::size_t at = table.find(tag + ":");
    return table.substr(at, table.find(';', at) - at);
}

std::string Text(std::size_t length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
        // Steps through the 90 characters from '!' to 'z'. As 7 and 90 share no factor, the
        // pattern repeats only after 90 characters, so chunks or bytes that change places show up
        // in a comparison.
        text += static_cast<char>('!' + (i * 7) % 90);
    }
    return text;
}

}  // namespace

TEST(CryptUtil, LoadsTheFourKeysOfTheBuild) {
    const CCryptUtil crypt;
    const BankPeer::Keys& keys = DevelopmentPeer().DecipheredKeys();
    // No call to LoadKeyTable comes first: the constructor has done it. The expected values are
    // those the peer deciphered, not ones read back from CCryptUtil.
    EXPECT_EQ(crypt.NEWAES, BytesToHex(keys.NEWAES));
    EXPECT_EQ(crypt.NEWCR, BytesToHex(keys.NEWCR));
    EXPECT_EQ(crypt.NEWMAC, BytesToHex(keys.NEWMAC));
    EXPECT_EQ(crypt.NEWBHO, BytesToHex(keys.NEWBHO));
    const std::set<std::string_view> distinct{crypt.NEWAES, crypt.NEWCR, crypt.NEWMAC,
                                              crypt.NEWBHO};
    EXPECT_EQ(distinct.size(), 4u);
    EXPECT_TRUE(std::all_of(distinct.begin(), distinct.end(), IsKeyHex));
    EXPECT_EQ(crypt.RsaKeyText, GetBuildSettings().BankPublicKeyText);
    EXPECT_EQ(crypt.HsmKeyText, GetBuildSettings().BankPublicKeyText);
}

TEST(CryptUtil, KeyTableEntriesInAnyOrderAndFailuresKeepEarlierKeys) {
    const CCryptUtil reference;
    struct Case {
        std::string table;
        std::string key;  // KeyTableKey; empty for the build's
        int result;
        // Which keys must be there afterwards; the others must be empty.
        bool aes, mac, cr;
    };
    const std::string aes = TableEntry("NEWAES");
    const std::string mac = TableEntry("NEWMAC");
    const std::string cr = TableEntry("NEWCR");
    // Entries are read from left to right, empty ones are skipped, and the first bad one ends the
    // load with the earlier keys kept. An unknown tag gives 2, so the NEWCR after it is not read.
    // A value one digit short, or of the right length but not hex, gives 1, and so does a table
    // key of 62 digits, with which even the first entry fails. An empty table is no error.
    const Case cases[] = {
        {";;" + mac + ";" + aes + ";", "", 0, true, true, false},
        {aes + ";OTHER:" + mac.substr(7) + ";" + cr, "", 2, true, false, false},
        {aes + ";" + mac.substr(0, mac.size() - 1), "", 1, true, false, false},
        {aes + ";NEWMAC:" + std::string(64, 'G'), "", 1, true, false, false},
        {aes, std::string(62, '0'), 1, false, false, false},
        {"", "", 0, false, false, false},
    };
    for (const Case& c : cases) {
        BuildSettings settings = GetBuildSettings();
        settings.KeyTableText = c.table;
        if (!c.key.empty()) {
            settings.KeyTableKey = c.key;
        }
        CCryptUtil crypt(settings);
        // The constructor has already read this table; the second load is made for its result code
        // and must leave the same keys.
        EXPECT_EQ(crypt.LoadKeyTable(), c.result) << c.table;
        EXPECT_EQ(crypt.NEWAES, c.aes ? reference.NEWAES : "") << c.table;
        EXPECT_EQ(crypt.NEWMAC, c.mac ? reference.NEWMAC : "") << c.table;
        EXPECT_EQ(crypt.NEWCR, c.cr ? reference.NEWCR : "") << c.table;
        EXPECT_EQ(crypt.NEWBHO, "");
    }
}

TEST(CryptUtil, EnvelopeOpensToTheTextAndItsMacLine) {
    const CCryptUtil crypt;
    // The lengths lie around the range the MAC covers, bytes 32 to 61: 32 leaves it empty, 33
    // gives one byte, 61 lacks the last byte, 62 fills it and 63 goes one past it.
    for (const std::size_t length : {0, 1, 20, 32, 33, 40, 61, 62, 63, 200, 5000}) {
        const std::string text = Text(length);
        const std::string sealed = crypt.EncryptEnvelope(text);
        const auto envelope = DevelopmentPeer().OpenEnvelope(sealed);
        ASSERT_TRUE(envelope) << length;
        EXPECT_EQ(envelope->text, text);
        EXPECT_TRUE(envelope->macRight) << length;
        EXPECT_EQ(envelope->macLine.size(), 29u);
        EXPECT_EQ(envelope->macLine.back(), '\n');
        EXPECT_EQ(envelope->sessionKey.size(), 16u);
        EXPECT_TRUE(std::all_of(envelope->sessionKey.begin(), envelope->sessionKey.end(),
                                [](char c) { return std::isdigit(c) || std::isupper(c); }));
        // One key chunk: 344 Base64 characters and "%".
        const std::size_t split = sealed.find('%');
        // The first '%' ends the sealed text and the key chunk follows it. 344 characters are what
        // 256 bytes take in Base64, and the closing '%' makes 345.
        EXPECT_EQ(sealed.size() - split - 1, 345u);
        EXPECT_EQ(sealed.back(), '%');
    }
}

TEST(CryptUtil, MacCoversBytes32To61Only) {
    const CCryptUtil crypt;
    const std::string base = Text(100);
    // Each call seals under a new one-time key, so the MAC lines can be compared only because the
    // MAC does not depend on that key.
    const auto macOf = [&](const std::string& text) {
        return DevelopmentPeer().OpenEnvelope(crypt.EncryptEnvelope(text))->macLine;
    };
    std::string afterRange = base;
    // Index 62 is the first byte past the range, 31 the last before it and 61 the last inside. The
    // base text holds 'k', 'F' and 'd' there, so '#' is a real change in each case.
    afterRange[62] = '#';
    std::string beforeRange = base;
    beforeRange[31] = '#';
    std::string lastCovered = base;
    lastCovered[61] = '#';
    EXPECT_EQ(macOf(afterRange), macOf(base));
    EXPECT_EQ(macOf(beforeRange), macOf(base));
    EXPECT_NE(macOf(lastCovered), macOf(base));
    // A text of 32 bytes or fewer is MACed over the empty message.
    EXPECT_EQ(macOf(Text(20)), macOf(Text(32)));
    EXPECT_EQ(macOf(Text(20)), DevelopmentPeer().ExpectedMacLine(""));
}

TEST(CryptUtil, SealingTwiceUsesTwoOneTimeKeys) {
    const CCryptUtil crypt;
    const std::string text = "<Darvelox><a>1</a></Darvelox>";
    const std::string first = crypt.EncryptEnvelope(text);
    const std::string second = crypt.EncryptEnvelope(text);
    EXPECT_NE(first, second);
    const auto a = DevelopmentPeer().OpenEnvelope(first);
    const auto b = DevelopmentPeer().OpenEnvelope(second);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->sessionKey, b->sessionKey);
    // Text and MAC line agree, so the difference between the two envelopes comes from the key and
    // not from the content.
    EXPECT_EQ(a->text + a->macLine, b->text + b->macLine);
}

TEST(CryptUtil, EnvelopeThatCannotBeMadeIsEmptyAfterItsErrorBox) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*change)(BuildSettings&);
        const char16_t* box;  // nullptr: no box
    };
    // Each case breaks one setting: a key text that holds no key, an IV of 7 characters where 8
    // are needed, and a table without NEWMAC. The first two show a box; the last gives an empty
    // result silently.
    const Case cases[] = {
        {"bad public key", [](BuildSettings& s) { s.BankPublicKeyText = "AAAA"; }, u"Error RSA"},
        {"bad envelope IV", [](BuildSettings& s) { s.EnvelopeIV = "1234567"; }, u"Error DES"},
        {"no MAC key", [](BuildSettings& s) { s.KeyTableText = TableEntry("NEWAES"); }, nullptr},
    };
    for (const Case& c : cases) {
        BuildSettings settings = GetBuildSettings();
        c.change(settings);
        const CCryptUtil crypt(settings);
        const MessageBoxRecorder boxes;
        platform::DebugCapture debug;
        EXPECT_EQ(crypt.EncryptEnvelope(Text(80)), "") << c.what;
        // The count is asserted first, since shown[0] below needs an entry.
        ASSERT_EQ(boxes.shown.size(), c.box ? 1u : 0u) << c.what;
        if (c.box) {
            EXPECT_EQ(boxes.shown[0].text, c.box);
            EXPECT_EQ(boxes.shown[0].caption, u"Vextal");
            EXPECT_EQ(boxes.shown[0].type, MB_ICONERROR);
        }
    }
}

TEST(CryptUtil, UnreadablePublicKeyIsReportedNotFatal) {
    BuildSettings settings = GetBuildSettings();
    // The text is valid Base64, so it is the reading of the key that fails. Construction still
    // succeeds; the failure appears only when the key is used.
    settings.BankPublicKeyText = Base64Encode("not a key");
    const CCryptUtil crypt(settings);
    platform::DebugCapture debug;
    EXPECT_EQ(crypt.RsaEncryptChunks("key"), "");
    EXPECT_EQ(debug.Text(), "read RSA pub key failed!!\n");
}

TEST(CryptUtil, RsaChunksOf96BytesInOrder) {
    const CCryptUtil crypt;
    const std::string text = Text(200);
    const std::string chunks = crypt.RsaEncryptChunks(text);
    // 200 bytes split into 96, 96 and 8, and the short last chunk still takes 345 characters.
    // Chunks start at 0, 345 and 690.
    ASSERT_EQ(chunks.size(), 3u * 345);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(chunks[i * 345 + 344], '%');
        const auto part = DevelopmentPeer().DecryptChunks(chunks.substr(i * 345, 345));
        ASSERT_TRUE(part);
        EXPECT_EQ(*part, text.substr(i * 96, 96));
    }
    EXPECT_EQ(crypt.RsaEncryptChunks(""), "");
    // The length 5 is given so that the zero byte gets into the string. What comes back ends
    // before that byte.
    EXPECT_EQ(DevelopmentPeer().DecryptChunks(crypt.RsaEncryptChunks(std::string("ab\0cd", 5))),
              "ab");
}

TEST(CryptUtil, ChallengeAnswerIsMacTokenAndSuffix) {
    const CCryptUtil crypt;
    const BuildSettings& settings = GetBuildSettings();
    // The lengths 10, 5 and 20 put the challenge below and above one AES block of 16 bytes.
    for (const std::string plain : {"0123456789", "01234", "0123456789ABCDEFGHIJ"}) {
        const std::string challenge = DevelopmentPeer().EncryptChallenge(plain);
        platform::DebugCapture debug;
        const std::string answer = crypt.challengeAES(challenge);
        ASSERT_EQ(answer.size(), 345u) << plain;
        const auto opened = DevelopmentPeer().DecryptChunks(answer);
        ASSERT_TRUE(opened);
        EXPECT_EQ(*opened, DevelopmentPeer().ExpectedChallengeMac(plain) + settings.ChallengeToken +
                               settings.ChallengeSuffix);
        // 29 characters of MAC, 8 of token and 36 of suffix make 73, which fits one chunk of 96
        // bytes; that is why the answer is 345 characters long.
        EXPECT_EQ(opened->size(), 73u);
        // The trace repeats the challenge as it arrived, still encrypted, and nothing of the
        // decrypted text or the answer.
        EXPECT_EQ(debug.Text(), "Call challengeAES, input AES encrypted value" + challenge);
    }
}

TEST(CryptUtil, ChallengeThatDoesNotDecryptGivesNoAnswer) {
    const CCryptUtil crypt;
    const std::string good = DevelopmentPeer().EncryptChallenge("0123456789");
    BuildSettings otherKeys = GetBuildSettings();
    // A reference, so the change lands in otherKeys before wrongKey is built from it. The entry
    // keeps its length and stays hex, so it still loads, but deciphers to another NEWAES, as the
    // assertion below confirms.
    char& digit = otherKeys.KeyTableText[7];  // the first digit of the NEWAES value
    digit = digit == '0' ? '1' : '0';
    const CCryptUtil wrongKey(otherKeys);
    ASSERT_NE(wrongKey.NEWAES, crypt.NEWAES);
    const std::string cases[] = {
        "",                                  // nothing
        "not Base64!",                       // not Base64
        good.substr(0, good.size() - 1),     // truncated Base64
        good.substr(0, 21) + "===",          // three padding characters
        Base64Encode("0123456789abcde"),     // not whole AES blocks
        Base64Encode(std::string(16, 'x')),  // a block whose padding is wrong
    };
    for (const std::string& challenge : cases) {
        EXPECT_EQ(crypt.DecryptChallenge(challenge), "") << challenge;
        EXPECT_EQ(crypt.challengeAES(challenge), "") << challenge;
    }
    EXPECT_EQ(wrongKey.challengeAES(good), "");
    // The untouched challenge still decrypts with the right keys, so the refusals above are due to
    // the inputs.
    EXPECT_EQ(crypt.DecryptChallenge(good), "0123456789");
}

TEST(CryptUtil, NoKeyMaterialReachesTheDebugOutput) {
    // Started before the object and read after its scope ends, so output from construction and
    // destruction is searched too.
    platform::DebugCapture debug;
    {
        const CCryptUtil crypt;
        EXPECT_NE(crypt.challengeAES(DevelopmentPeer().EncryptChallenge("0123456789")), "");
        EXPECT_NE(crypt.EncryptEnvelope(Text(100)), "");
        EXPECT_NE(crypt.EncryptPinBlock("1234", "123456789012"), "");
    }
    // Searching an empty trace would find nothing and prove nothing.
    ASSERT_NE(debug.Text(), "");
    const BuildSettings& s = GetBuildSettings();
    const BankPeer::Keys& keys = DevelopmentPeer().DecipheredKeys();
    for (const std::string& secret :
         {s.KeyTableText, s.KeyTableKey, s.FixedAesIV, s.EnvelopeIV, s.ChallengeToken,
          s.ChallengeSuffix, BytesToHex(keys.NEWAES), BytesToHex(keys.NEWCR),
          BytesToHex(keys.NEWMAC), BytesToHex(keys.NEWBHO)}) {
        EXPECT_EQ(debug.Text().find(secret), std::string::npos) << secret;
    }
}

TEST(HexText, ConvertsDigitsOfEitherCaseAndRefusesOthers) {
    std::string bytes = "kept";
    // HexToBytes writes its output only on success, so "kept" survives a bad digit. An odd last
    // digit is dropped there, "ABC" giving one byte, while HexStringToBytes refuses the same text.
    EXPECT_EQ(HexToBytes("0A1b", bytes), 0);
    EXPECT_EQ(bytes, "\x0A\x1B");
    bytes = "kept";
    EXPECT_EQ(HexToBytes("0G", bytes), -1);
    EXPECT_EQ(bytes, "kept");
    EXPECT_EQ(HexToBytes("ABC", bytes), 0);
    EXPECT_EQ(bytes, "\xAB");
    EXPECT_EQ(HexStringToBytes("ABC"), std::nullopt);
    EXPECT_EQ(HexStringToBytes("AB C"), std::nullopt);
    EXPECT_EQ(HexStringToBytes(""), "");
    // The explicit length keeps the leading zero byte, which would otherwise end the string at
    // once.
    EXPECT_EQ(BytesToHex(std::string("\x00\x7f\xab\xff", 4)), "007FABFF");
}

TEST(Base64Text, DecodesPaddedGroupsAndRefusesTheRest) {
    EXPECT_EQ(Base64Encode("AB"), "QUI=");
    EXPECT_EQ(Base64Encode(""), "");
    EXPECT_EQ(Base64Decode("QUJD"), "ABC");
    EXPECT_EQ(Base64Decode("QUI="), "AB");
    EXPECT_EQ(Base64Decode("QQ=="), "A");
    // A line end after the last group is ignored, but groups after padding are refused, as
    // "QQ==QUJD" shows below.
    EXPECT_EQ(Base64Decode("QUJD\r\n"), "ABC");
    for (const char* bad : {"QUJ", "QQ=", "Q===", "QU@D", "QQ==QUJD", "===="}) {
        EXPECT_EQ(Base64Decode(bad), std::nullopt) << bad;
    }
}
