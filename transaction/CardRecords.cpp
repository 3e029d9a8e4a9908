/*
 * Turns a form and an operation's values into the fixed-length byte record for the card, driven by
 * constant tables of offsets, widths and encodings. LayOut walks a table, takes each value from
 * the form member the field points to or from the named slot, has Encoded check and convert it,
 * and copies the bytes into a buffer that starts as zeros. Positions are stated in the tables
 * alone, so a changed record means a changed table and, if its end moves, a changed length in the
 * Layout. No state is kept between calls.
 */
#include "transaction/CardRecords.h"

#include <algorithm>
#include <array>

#include "crypto/EbcdicPacking.h"

namespace record {
namespace {

using T = transactionForm;
using E = Encoding;

constexpr Field FromForm(std::size_t offset, std::size_t width, Encoding encoding,
                         std::string T::*source) {
    return {offset, width, encoding, source};
}
// The null source is what tells LayOut to use the slot. Slot values go in as plain ASCII even
// where the form fields around them are EBCDIC or packed.
constexpr Field FromSlot(std::size_t offset, std::size_t width, Slot slot) {
    return {offset, width, E::Ascii, nullptr, slot};
}

// Packed widths count bytes, not characters: 3 bytes take the 6 characters of TAC_ID, 4 take 8,
// and 7 take the 14 of transTime.
constexpr std::array kPacked64{
    FromSlot(0, 4, Slot::Code),
    FromSlot(4, 14, Slot::Amount),
    FromSlot(18, 16, Slot::CounterAccount),
    FromForm(34, 3, E::Packed, &T::TAC_ID),
    FromForm(37, 4, E::Packed, &T::IFDCheckCode),
    FromForm(41, 7, E::Packed, &T::transTime),
    FromSlot(48, 16, Slot::DebitAccount),
};

// The code comes from the form's TXCode here, not from the code slot, so an operation must set
// TXCode before laying out this record; a code given in the slots is ignored.
constexpr std::array kEbcdic64{
    FromForm(0, 4, E::Ascii, &T::TXCode),       FromSlot(4, 16, Slot::Amount),
    FromForm(20, 6, E::Ebcdic, &T::TAC_ID),     FromForm(26, 8, E::Ebcdic, &T::IFDCheckCode),
    FromForm(34, 14, E::Ebcdic, &T::transTime), FromSlot(48, 16, Slot::DebitAccount),
};

constexpr std::array kAscii80{
    FromSlot(0, 4, Slot::Code),
    FromForm(4, 14, E::Ascii, &T::transAmount),
    FromForm(18, 8, E::Ascii, &T::IFD_ID),
    FromForm(26, 8, E::Ascii, &T::IFDCheckCode),
    FromForm(34, 14, E::Ascii, &T::transTime),
    FromForm(48, 16, E::Ascii, &T::DepositAccount),
    FromSlot(64, 16, Slot::DebitAccount),
};

constexpr std::array kAscii64{
    FromSlot(0, 4, Slot::Code),
    FromForm(4, 14, E::Ascii, &T::transAmount),
    FromForm(18, 8, E::Ascii, &T::IFD_ID),
    FromForm(26, 8, E::Ascii, &T::IFDCheckCode),
    FromForm(34, 14, E::Ascii, &T::transTime),
    FromSlot(48, 16, Slot::DebitAccount),
};

constexpr std::array kInquiry28{
    FromSlot(0, 4, Slot::Code),
    FromForm(4, 8, E::Ascii, &T::IFDCheckCode),
    FromSlot(12, 16, Slot::DebitAccount),
};

// The five bytes of TaxType push the debit account to 53, and CancelNumber ends the record at 69 +
// 16 = 85.
constexpr std::array kTax85{
    FromSlot(0, 4, Slot::Code),
    FromForm(4, 14, E::Ascii, &T::transAmount),
    FromForm(18, 8, E::Ascii, &T::IFD_ID),
    FromForm(26, 8, E::Ascii, &T::IFDCheckCode),
    FromForm(34, 14, E::Ascii, &T::transTime),
    FromForm(48, 5, E::Ascii, &T::TaxType),
    FromSlot(53, 16, Slot::DebitAccount),
    FromForm(69, 16, E::Ascii, &T::CancelNumber),
};

constexpr std::array kFido90{
    FromForm(0, 4, E::Ascii, &T::TXCode),       FromForm(4, 14, E::Ascii, &T::transAmount),
    FromSlot(18, 16, Slot::DebitAccount),       FromForm(34, 8, E::Ascii, &T::IFDCheckCode),
    FromForm(42, 14, E::Ascii, &T::transTime),  FromForm(56, 2, E::Ascii, &T::FidoOBCode1),
    FromForm(58, 2, E::Ascii, &T::FidoOBCode2), FromForm(60, 30, E::Ascii, &T::CustomerId),
};

std::string_view SlotValue(const SlotValues& slots, Slot slot) {
    switch (slot) {
        case Slot::Code:
            return slots.code;
        case Slot::Amount:
            return slots.amount;
        case Slot::CounterAccount:
            return slots.counterAccount;
        case Slot::DebitAccount:
            return slots.debitAccount;
    }
    // Reached only for a value outside the enumerators. An empty view, like a slot the operation
    // left unset, passes the width check and leaves its field as zero bytes.
    return {};
}

// The field's bytes, or none when the value does not fit.
std::optional<std::string> Encoded(const Field& field, std::string_view value) {
    switch (field.encoding) {
        case Encoding::Ascii:
            return value.size() <= field.width ? std::optional(std::string(value)) : std::nullopt;
        case Encoding::Ebcdic: {
            if (value.size() > field.width) {
                return std::nullopt;
            }
            std::string bytes(value);
            for (char& c : bytes) {
                // Going through unsigned char keeps bytes from 0x80 up from turning negative where
                // plain char is signed.
                c = static_cast<char>(ToEbcdic(static_cast<unsigned char>(c)));
            }
            return bytes;
        }
        case Encoding::Packed:
            // A width of 3 accepts up to 6 characters: "2590" passes, while 5 characters are
            // refused as odd and 8 as too long.
            if (value.size() > 2 * field.width || value.size() % 2 != 0) {
                return std::nullopt;
            }
            return PackDigitsEbcdic(value);
    }
    return std::nullopt;
}

}  // namespace

// Each length must reach the end of its table's last field, as in 48 + 16 = 64, because LayOut
// sizes the buffer from the length but copies by the offsets. The spans stay valid because the
// tables have static storage.
const Layout PackedRecord64{"PackedRecord64", 64, kPacked64};
const Layout EbcdicRecord64{"EbcdicRecord64", 64, kEbcdic64};
const Layout AsciiRecord80{"AsciiRecord80", 80, kAscii80};
const Layout AsciiRecord64{"AsciiRecord64", 64, kAscii64};
const Layout InquiryRecord28{"InquiryRecord28", 28, kInquiry28};
const Layout TaxRecord85{"TaxRecord85", 85, kTax85};
const Layout FidoRecord90{"FidoRecord90", 90, kFido90};

std::optional<std::vector<std::uint8_t>> LayOut(const Layout& layout, const transactionForm& form,
                                                const SlotValues& slots) {
    // The filling is the byte 0x00, not the character "0", so digits that must be zeros have to be
    // in the value already.
    std::vector<std::uint8_t> bytes(layout.length, 0);
    for (const Field& field : layout.fields) {
        const std::string_view value = field.source != nullptr
                                           ? std::string_view(form.*field.source)
                                           : SlotValue(slots, field.slot);
        const std::optional<std::string> encoded = Encoded(field, value);
        // One value that does not fit gives up the whole record, so a caller gets a complete one
        // or none.
        if (!encoded) {
            return std::nullopt;
        }
        std::copy(encoded->begin(), encoded->end(),
                  bytes.begin() + static_cast<long>(field.offset));
    }
    return bytes;
}

}  // namespace record
