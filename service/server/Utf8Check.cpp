#include "server/Utf8Check.h"

#include <array>

namespace {

// How a character starts: its lead bytes, the continuation bytes that follow and the range of the
// first of them (which rules out overlong forms, surrogates and values above U+10FFFF).
struct LeadRange {
    unsigned char first;
    unsigned char last;
    int continuations;
    unsigned char low;
    unsigned char high;
};

constexpr std::array kLeads{
    LeadRange{0x00, 0x7F, 0, 0x80, 0xBF}, LeadRange{0xC2, 0xDF, 1, 0x80, 0xBF},
    LeadRange{0xE0, 0xE0, 2, 0xA0, 0xBF}, LeadRange{0xE1, 0xEC, 2, 0x80, 0xBF},
    LeadRange{0xED, 0xED, 2, 0x80, 0x9F}, LeadRange{0xEE, 0xEF, 2, 0x80, 0xBF},
    LeadRange{0xF0, 0xF0, 3, 0x90, 0xBF}, LeadRange{0xF1, 0xF3, 3, 0x80, 0xBF},
    LeadRange{0xF4, 0xF4, 3, 0x80, 0x8F},
};

}  // namespace

bool Utf8Check::Add(std::string_view piece) {
    for (const char c : piece) {
        if (!valid_) {
            break;
        }
        valid_ = AddByte(static_cast<unsigned char>(c));
    }
    return valid_;
}

bool Utf8Check::AddByte(unsigned char byte) {
    if (pending_ > 0) {
        if (byte < low_ || byte > high_) {
            return false;
        }
        --pending_;
        low_ = 0x80;
        high_ = 0xBF;
        return true;
    }
    for (const LeadRange& lead : kLeads) {
        if (byte >= lead.first && byte <= lead.last) {
            pending_ = lead.continuations;
            low_ = lead.low;
            high_ = lead.high;
            return true;
        }
    }
    return false;
}
