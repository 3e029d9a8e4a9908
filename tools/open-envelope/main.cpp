// Opens what the service seals for the bank host, with the bank's private key:
//   open-envelope PRIVATE_KEY [SEALED]          a sealed message: its text, then whether its MAC
//                                               line is right
//   open-envelope PRIVATE_KEY --chunks [TEXT]   RSA chunks (a challenge answer), each ended by
//                                               "%": their plaintext and a line end
// The sealed text comes from the argument or, without one, from standard input.
#include <iostream>
#include <iterator>
#include <string>

#include "peer/BankPeer.h"

namespace {

constexpr int kMacWrong = 1;
constexpr int kFailed = 2;

int Usage() {
    std::cerr << "usage: open-envelope PRIVATE_KEY [SEALED]\n"
                 "       open-envelope PRIVATE_KEY --chunks [TEXT]\n";
    return kFailed;
}

std::string Input(int argc, char** argv, int at) {
    if (argc > at) {
        return argv[at];
    }
    std::string text{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        return Usage();
    }
    BankPeer peer;
    if (!peer.LoadPrivateKey(argv[1])) {
        std::cerr << "open-envelope: cannot read the private key " << argv[1] << '\n';
        return kFailed;
    }
    const bool chunks = argc > 2 && std::string(argv[2]) == "--chunks";
    if (argc == 4 && !chunks) {
        return Usage();
    }
    const std::string input = Input(argc, argv, chunks ? 3 : 2);
    if (chunks) {
        const auto plaintext = peer.DecryptChunks(input);
        if (!plaintext) {
            std::cerr << "open-envelope: the chunks do not decrypt with this key\n";
            return kFailed;
        }
        std::cout << *plaintext << '\n';
        return 0;
    }
    const auto envelope = peer.OpenEnvelope(input);
    if (!envelope) {
        std::cerr << "open-envelope: not a message sealed for this key\n";
        return kFailed;
    }
    std::cout << envelope->text << '\n'
              << "MAC line: " << (envelope->macRight ? "right" : "wrong") << '\n';
    return envelope->macRight ? 0 : kMacWrong;
}
