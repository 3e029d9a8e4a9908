// Encrypts request values as the bank's page does, with the keys of the build settings:
//   seal-request iv IV                        the IV value of a request IV (16 characters)
//   seal-request value IV TEXT                a value encrypted under the request IV
//   seal-request challenge HEX                a challenge for "ListReaders" (hexadecimal digits)
//   seal-request request WORD AT IV VALUE...  a whole request: WORD and the values joined by "||",
//                                             each encrypted under IV, with the IV value inserted
//                                             as value AT (from 1); a value "null" stays as it is
//   seal-request open IV HEX                  the plaintext of a reply value
#include <algorithm>
#include <cctype>
#include <iostream>
#include <string>
#include <vector>

#include "peer/BankPeer.h"

namespace {

int Usage() {
    std::cerr << "usage: seal-request iv IV\n"
                 "       seal-request value IV TEXT\n"
                 "       seal-request challenge HEX\n"
                 "       seal-request request WORD AT IV VALUE...\n"
                 "       seal-request open IV HEX\n";
    return 2;
}

int Print(const std::string& text) {
    if (text.empty()) {
        std::cerr << "seal-request: the keys of the build settings did not load\n";
        return 1;
    }
    std::cout << text << '\n';
    return 0;
}

// A challenge as the page makes one: hexadecimal digits.
int Challenge(const BankPeer& peer, const std::string& challenge) {
    const bool hexadecimal =
        !challenge.empty() && std::all_of(challenge.begin(), challenge.end(),
                                          [](unsigned char c) { return std::isxdigit(c) != 0; });
    if (!hexadecimal) {
        std::cerr << "seal-request: a challenge is hexadecimal digits, not \"" << challenge
                  << "\"\n";
        return 2;
    }
    return Print(peer.EncryptChallenge(challenge));
}

int Request(const BankPeer& peer, const std::vector<std::string>& args) {
    const std::string& iv = args[2];
    std::size_t at = 0;
    try {
        at = std::stoul(args[1]);
    } catch (const std::exception&) {
        return Usage();
    }
    const std::size_t values = args.size() - 3;
    if (at < 1 || at > values + 1) {
        return Usage();
    }
    std::string request = args[0];
    for (std::size_t i = 0, next = 3; i <= values; ++i) {
        if (i + 1 == at) {
            request += "||" + peer.EncryptIvParameter(iv);
            continue;
        }
        const std::string& value = args[next++];
        request += "||" + (value == "null" ? value : peer.EncryptValue(iv, value));
    }
    return Print(request);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const BankPeer peer;
    const std::string command = args.empty() ? "" : args[0];
    const std::vector<std::string> rest(args.begin() + (args.empty() ? 0 : 1), args.end());
    if (command == "iv" && rest.size() == 1) {
        return Print(peer.EncryptIvParameter(rest[0]));
    }
    if (command == "value" && rest.size() == 2) {
        return Print(peer.EncryptValue(rest[0], rest[1]));
    }
    if (command == "challenge" && rest.size() == 1) {
        return Challenge(peer, rest[0]);
    }
    if (command == "request" && rest.size() >= 3) {
        return Request(peer, rest);
    }
    if (command == "open" && rest.size() == 2) {
        const auto plaintext = peer.DecryptValue(rest[0], rest[1]);
        if (!plaintext) {
            std::cerr << "seal-request: the value does not decrypt under this IV\n";
            return 1;
        }
        std::cout << *plaintext << '\n';
        return 0;
    }
    return Usage();
}
