#pragma once

#include <string>
#include <vector>

// A message the service sealed for the bank host, read as the host reads it with the development
// key, and checked against what the card simulator answered when the card signed it.

// The text of the message's first element of that name; "(no NAME)" when it has none.
std::string Element(const std::string& text, const std::string& name);

// The card's signed writes in the simulator's log: how many, and the serial number and TAC the
// card answered the last one with.
struct CardWrite {
    int writes = 0;
    std::string snum;
    std::string tac;
};
CardWrite WriteOf(const std::vector<std::string>& log);

// Opens the sealed message and expects its MAC line right and the card's one signed write in it:
// the serial number and TAC the simulator answered. The opened text, empty when it did not open.
std::string ExpectSealedByTheCard(const std::string& sealed, const std::vector<std::string>& log);

// The 8 bytes inside a PIN block sealed for the bank (RSA-encrypted, Base64), as hexadecimal;
// "none" when it does not open.
std::string OpenPinBlock(const std::string& sealed);
// The ISO 9564 format-0 block of a PIN and a 12-digit account, as hexadecimal.
std::string FormatZeroBlock(const std::string& pin, const std::string& account);
