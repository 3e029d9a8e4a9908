// Reads one request text per line on standard input and prints the service's reply to each.
#include <iostream>
#include <string>

#include "protocol/CommandDispatcher.h"
#include "session/ATMUtility.h"

int main() {
    CATMUtility state;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        std::cout << DispatchCommand(state, line) << '\n' << std::flush;
    }
    return 0;
}
