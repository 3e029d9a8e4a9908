/*
 * Builds each message by walking constant element tables over the form. A Build...Xml function
 * picks the body, for some messages by TAC_ID or tax type; message::Build puts kHead before it and
 * kTail after it, and AppendAll writes the elements in table order. Tags are not checked for
 * balance, so what one table opens, it or a later part must close. The form is read as it stands
 * at the call, so an operation has to finish changing it first.
 */
#include "transaction/MessageLayouts.h"

#include <array>
#include <cctype>
#include <limits>

namespace message {
namespace {

using Kind = Element::Kind;
using Field = std::string transactionForm::*;

constexpr Element F(std::string_view tag, Field field) {
    return {Kind::Field, tag, field};
}
// Chosen by the member's type: UserDefine is a SecretString, so F("reason", &T::UserDefine) lands
// here and leaves field null.
constexpr Element F(std::string_view tag, SecretString transactionForm::*secret) {
    return {Kind::Field, tag, nullptr, secret};
}
constexpr Element Open(std::string_view tag) {
    return {Kind::Open, tag};
}
constexpr Element Close(std::string_view tag) {
    return {Kind::Close, tag};
}
constexpr Element Empty(std::string_view tag) {
    return {Kind::Empty, tag};
}
constexpr Element Special(Kind kind, std::string_view tag) {
    return {kind, tag};
}

using T = transactionForm;

// Leaves the root and trns open for the body, while atm is closed again here. The body's elements
// therefore follow tac_id inside trns.
constexpr std::array kHead{
    Open("Darvelox"),
    F("tx_code", &T::TXCode),
    F("session_id", &T::sessionId),
    F("issuer_id", &T::IssuerId),
    F("issuer_account", &T::IssuerAccount),
    F("issuer_remark", &T::IssuerRemark),
    F("client_dttm", &T::transTime),
    Open("atm"),
    F("atm_no", &T::IFD_ID),
    F("atm_checkcode", &T::IFDCheckCode),
    Close("atm"),
    Open("trns"),
    F("tac_id", &T::TAC_ID),
};

// Closes in the reverse order of kHead, trns before the root.
constexpr std::array kTail{Close("trns"), Close("Darvelox")};

constexpr std::array kInquiry{
    F("trns_out_bank", &T::IssuerId),
    F("trns_out_account", &T::OutAccount),
    F("icc_no", &T::SNUM),
    F("tsac", &T::TSAC),
};

// The two remarks must stay last, because kRenewal is this table without its final two elements.
constexpr std::array kTransfer{
    F("trns_in_bank", &T::DepositBank),
    F("trns_out_bank", &T::IssuerId),
    F("agency_bank", &T::AgencyNumber),
    F("trns_in_account", &T::DepositAccount),
    F("trns_out_account", &T::OutAccount),
    F("trns_amount", &T::transAmount),
    F("icc_no", &T::SNUM),
    F("tsac", &T::TSAC),
    F("remarks_to_yourself", &T::RemarksToYourself),
    F("remarks_to_other_party", &T::RemarksToOtherParty),
};

// Ends with tax still open, so it must be followed by kTaxUnit or kTaxDate, each of which adds one
// element and closes it.
constexpr std::array kTax{
    F("trns_out_bank", &T::IssuerId),
    F("agency_bank", &T::AgencyNumber),
    F("trns_in_account", &T::CancelNumber),
    F("trns_out_account", &T::OutAccount),
    F("trns_amount", &T::transAmount),
    F("icc_no", &T::SNUM),
    F("tsac", &T::TSAC),
    Open("tax"),
    F("tax_type", &T::TaxType),
};
constexpr std::array kTaxUnit{F("tax_unit", &T::TaxUnit), Close("tax")};
constexpr std::array kTaxDate{F("tax_date", &T::TaxDueDate), Close("tax")};

constexpr std::array kWideFee{
    F("trns_in_bank", &T::DepositBank),
    F("trns_out_bank", &T::IssuerId),
    F("agency_bank", &T::AgencyNumber),
    F("trns_out_account", &T::OutAccount),
    F("trns_amount", &T::transAmount),
    F("icc_no", &T::SNUM),
    F("tsac", &T::TSAC),
    Open("tax"),
    F("tax_type", &T::TaxType),
    Empty("tax_agency_no"),
    Empty("tax_comment"),
    Close("tax"),
};

constexpr std::array kPayment{
    F("trns_out_bank", &T::IssuerId),
    F("trns_out_account", &T::OutAccount),
    F("trns_in_account", &T::CancelNumber),
    F("trns_amount", &T::transAmount),
    F("icc_no", &T::SNUM),
    F("tsac", &T::TSAC),
};

// Some tags carry form fields of another name: trns_date takes TaxDueDate and trns_cif_tel_area
// takes PowerFeeCheckCode. The number and check code go out twice, once joined in trns_in_account
// and once each on their own.
constexpr std::array kPowerFeePayment{
    F("trns_out_bank", &T::IssuerId),
    F("trns_out_account", &T::OutAccount),
    Special(Kind::PowerFeeBill, "trns_in_account"),
    F("trns_date", &T::TaxDueDate),
    F("trns_user_ref", &T::PowerFeeNumber),
    F("trns_cif_tel_area", &T::PowerFeeCheckCode),
    F("trns_amount", &T::transAmount),
    F("icc_no", &T::SNUM),
    F("tsac", &T::TSAC),
};

// A view into kTransfer rather than a copy: 10 - 2 = 8 elements, ending with tsac. An element
// added to the end of kTransfer would bring a remark into the renewal message.
constexpr std::span<const Element> kRenewal{kTransfer.data(), kTransfer.size() - 2};

constexpr std::array kBasic{
    F("trns_out_bank", &T::IssuerId),
    F("trns_out_account", &T::OutAccount),
    F("trns_amount", &T::transAmount),
    F("icc_no", &T::SNUM),
    F("tsac", &T::TSAC),
};

// Stops after the amount so that the user reference or the contact data can come between it and
// kCardAnswer.
constexpr std::array kAccount{
    F("trns_in_bank", &T::DepositBank),    F("trns_out_bank", &T::IssuerId),
    F("agency_bank", &T::AgencyNumber),    F("trns_in_account", &T::DepositAccount),
    F("trns_out_account", &T::OutAccount), F("trns_amount", &T::transAmount),
};
constexpr std::array kUserReference{F("trns_user_ref", &T::UserDefine)};
constexpr std::array kContactData{
    Special(Kind::ContactPhone, "trns_acc_tel"),
    Special(Kind::ContactAddress, "trns_acc_addr"),
    Special(Kind::ContactEmail, "trns_acc_email"),
};
constexpr std::array kCardAnswer{F("icc_no", &T::SNUM), F("tsac", &T::TSAC)};

constexpr std::array kSetting{
    F("trns_in_bank", &T::DepositBank),
    F("trns_out_bank", &T::IssuerId),
    F("trns_in_account", &T::DepositAccount),
    F("trns_out_account", &T::OutAccount),
    F("trns_amount", &T::transAmount),
    F("icc_no", &T::SNUM),
    F("tsac", &T::TSAC),
};

// trns_out_account is filled from IssuerAccount here, where the other bodies use OutAccount.
constexpr std::array kReason{
    F("trns_in_bank", &T::DepositBank),
    F("trns_out_bank", &T::IssuerId),
    F("trns_in_account", &T::DepositAccount),
    F("trns_out_account", &T::IssuerAccount),
    F("trns_amount", &T::transAmount),
    F("icc_no", &T::SNUM),
    F("tsac", &T::TSAC),
    F("reason", &T::UserDefine),
};

void AppendOpen(SecretString& text, std::string_view tag) {
    text += "<";
    text += tag;
    text += ">";
}

void AppendClose(SecretString& text, std::string_view tag) {
    text += "</";
    text += tag;
    text += ">";
}

void AppendElement(SecretString& text, std::string_view tag, std::string_view content) {
    AppendOpen(text, tag);
    text += content;
    AppendClose(text, tag);
}

// A Field element needs exactly one of its two pointers set; with both null this would go through
// a null member pointer. The result is a view into the form, not a copy.
std::string_view FieldContent(const transactionForm& form, const Element& element) {
    return element.secret != nullptr ? (form.*element.secret).view() : form.*element.field;
}

// The content of an element that is not a field of its own.
std::string SpecialContent(const transactionForm& form, Kind kind) {
    switch (kind) {
        case Kind::PowerFeeBill:
            // Number "1234567" with check code "8" gives "0012345678".
            return "00" + form.PowerFeeNumber + form.PowerFeeCheckCode;
        case Kind::ContactPhone:
            // UserDefine is split afresh for each of the three contact elements, so they do not
            // depend on one another or on their order.
            return SplitContactData(form.UserDefine).phone;
        case Kind::ContactAddress:
            return SplitContactData(form.UserDefine).address;
        case Kind::ContactEmail:
            return SplitContactData(form.UserDefine).email;
        default:
            return {};
    }
}

void AppendAll(SecretString& text, const transactionForm& form, std::span<const Element> elements) {
    for (const Element& element : elements) {
        switch (element.kind) {
            case Kind::Field:
                AppendElement(text, element.tag, FieldContent(form, element));
                break;
            case Kind::Empty:
                AppendElement(text, element.tag, {});
                break;
            case Kind::Open:
                AppendOpen(text, element.tag);
                break;
            case Kind::Close:
                AppendClose(text, element.tag);
                break;
            // A new Kind that has no case here falls through to SpecialContent, and without a case
            // there too it is written as an empty element.
            default:
                AppendElement(text, element.tag, SpecialContent(form, element.kind));
                break;
        }
    }
}

std::string NullAsEmpty(std::string_view part) {
    // Only the exact lower-case word counts; "NULL" or " null" is kept as text.
    return part == "null" ? std::string() : std::string(part);
}

}  // namespace

SecretString Build(const transactionForm& form, std::span<const Element> body) {
    // Wraps the single table as a one-part list so that both overloads share one path for head,
    // body and tail.
    return Build(form, {body});
}

SecretString Build(const transactionForm& form,
                   std::initializer_list<std::span<const Element>> body) {
    SecretString text;
    AppendAll(text, form, kHead);
    for (const std::span<const Element> part : body) {
        AppendAll(text, form, part);
    }
    AppendAll(text, form, kTail);
    return text;
}

// Only the first two semicolons separate: "1;2;3;4" gives "1", "2" and "3;4". "1;null;3" gives an
// empty address.
ContactParts SplitContactData(std::string_view userDefine) {
    const std::size_t first = userDefine.find(';');
    if (first == std::string_view::npos) {
        return {};
    }
    const std::string_view rest = userDefine.substr(first + 1);
    const std::size_t second = rest.find(';');
    // With a single ";" second is npos, so substr takes all the rest as the address and the e-mail
    // stays empty.
    const std::string_view address = rest.substr(0, second);
    const std::string_view email =
        second == std::string_view::npos ? std::string_view() : rest.substr(second + 1);
    return {NullAsEmpty(userDefine.substr(0, first)), NullAsEmpty(address), NullAsEmpty(email)};
}

long long ReadLeadingInteger(std::string_view text) {
    std::size_t at = 0;
    // isspace is undefined for negative values other than EOF, hence the cast for bytes from 0x80
    // up.
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])) != 0) {
        ++at;
    }
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    constexpr long long kMax = std::numeric_limits<long long>::max();
    long long value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        const int digit = text[at] - '0';
        // Tested before the multiplication, since signed overflow is undefined. At
        // 922337203685477580 a 7 is still accepted and gives the maximum, while an 8 saturates.
        // With a minus sign that 8 returns the minimum, which is the exact value.
        if (value > (kMax - digit) / 10) {
            return negative ? std::numeric_limits<long long>::min() : kMax;
        }
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

bool TaxTypeTakesUnit(std::string_view taxType) {
    const long long value = ReadLeadingInteger(taxType);
    // Only the leading number counts: "15001" and "15001A" give true, while "15000", "16000" and a
    // text without digits give false.
    return value >= 15001 && value <= 15999;
}

}  // namespace message

SecretString BuildInquiryXml(const transactionForm& form) {
    return message::Build(form, message::kInquiry);
}

SecretString BuildTransferXml(const transactionForm& form) {
    return message::Build(form, message::kTransfer);
}

SecretString BuildTaxXml(const transactionForm& form) {
    using namespace message;
    // The type alone decides which second part is used; an empty TaxUnit or TaxDueDate is still
    // written as an empty element.
    if (TaxTypeTakesUnit(form.TaxType)) {
        return Build(form, {kTax, kTaxUnit});
    }
    return Build(form, {kTax, kTaxDate});
}

SecretString BuildWideFeeXml(const transactionForm& form) {
    return message::Build(form, message::kWideFee);
}

SecretString BuildDadaPaymentXml(const transactionForm& form) {
    // Only this kind builds its trns_in_account from the power fee number; the others send
    // CancelNumber there.
    if (form.TAC_ID == "P014A6") {
        return message::Build(form, message::kPowerFeePayment);
    }
    return message::Build(form, message::kPayment);
}

SecretString BuildVisaRenewalXml(const transactionForm& form) {
    return message::Build(form, message::kRenewal);
}

SecretString BuildBasicXml(const transactionForm& form) {
    return message::Build(form, message::kBasic);
}

SecretString BuildDadaAccountXml(const transactionForm& form) {
    using namespace message;
    // For this kind UserDefine is read as contact data in three parts; for the rest it goes out
    // whole as trns_user_ref.
    if (form.TAC_ID == "D38713") {
        return Build(form, {kAccount, kContactData, kCardAnswer});
    }
    return Build(form, {kAccount, kUserReference, kCardAnswer});
}

SecretString BuildAccountSettingXml(const transactionForm& form) {
    return message::Build(form, message::kSetting);
}

SecretString BuildReasonXml(const transactionForm& form) {
    return message::Build(form, message::kReason);
}
