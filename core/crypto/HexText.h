#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/SecretText.h"

// Hexadecimal texts of byte strings.

// The value of one hexadecimal digit (either case), or -1.
int HexDigitValue(char c);

// Converts the pairs of digits of the text (either case; an odd last character is ignored) into
// bytes and returns 0. Returns -1 and leaves the bytes alone when a character is not a digit.
int HexToBytes(std::string_view hex, std::string& bytes);

// Two uppercase digits per byte.
std::string BytesToHex(std::string_view bytes);

// The bytes of a hexadecimal text; none when its length is odd or a character is not a digit.
std::optional<std::string> HexStringToBytes(std::string_view hex);
// The same for key material: the bytes never leave wiping storage.
std::optional<SecretString> HexStringToSecret(std::string_view hex);
// BytesToHex into wiping storage.
SecretString BytesToSecretHex(std::string_view bytes);
