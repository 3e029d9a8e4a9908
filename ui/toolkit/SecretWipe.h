#pragma once

#include <string>

#include "base/SecretText.h"

// Overwrites the bytes of a text that held digits of a PIN, an account or an amount, then
// empties it. A stand-in until the platform's secret text type is available.
void WipeText(std::string& text);
inline void WipeText(SecretString& text) {
    text.clear();
}

// Wipes the text when it goes out of scope.
class WipeOnExit {
public:
    explicit WipeOnExit(std::string& text) : text_(&text) {}
    ~WipeOnExit() { WipeText(*text_); }
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;

private:
    std::string* text_;
};
