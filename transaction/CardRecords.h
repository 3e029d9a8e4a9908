#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "session/TransactionForm.h"

// The transaction records the card signs: fields at fixed offsets and widths in a zero-filled
// buffer, each from a form field or from a value the operation gives.
namespace record {

enum class Encoding {
    Ascii,   // the bytes as they are
    Ebcdic,  // one EBCDIC byte a character
    Packed,  // two characters a byte (PackDigitsEbcdic): an even count, at most 2 × width
};

// The values that depend on the operation.
enum class Slot { Code, Amount, CounterAccount, DebitAccount };

struct Field {
    std::size_t offset;
    std::size_t width;  // bytes in the record
    Encoding encoding;
    std::string transactionForm::*source = nullptr;  // none: the slot's value
    Slot slot = Slot::Code;
};

struct Layout {
    std::string_view name;
    std::size_t length;
    std::span<const Field> fields;
};

// What the operation puts into the slots of a layout.
struct SlotValues {
    std::string_view code{};
    std::string_view amount{};
    std::string_view counterAccount{};
    std::string_view debitAccount{};
};

extern const Layout PackedRecord64;
extern const Layout EbcdicRecord64;
extern const Layout AsciiRecord80;
extern const Layout AsciiRecord64;
extern const Layout InquiryRecord28;
extern const Layout TaxRecord85;
extern const Layout FidoRecord90;

// The record, zero-filled behind values shorter than their field. None when a value does not fit
// its field, or a packed field holds an odd number of characters (the last would be lost).
std::optional<std::vector<std::uint8_t>> LayOut(const Layout& layout, const transactionForm& form,
                                                const SlotValues& slots);

}  // namespace record
