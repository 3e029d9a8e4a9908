#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "base/SecretText.h"
#include "session/TransactionForm.h"

// The transaction messages for the bank host: one table of elements per layout, walked by one
// builder. Field texts are copied into their elements byte for byte (no escaping, trimming or
// conversion); every element of a layout is written, empty ones as their two tags. A message may
// carry a password (the reason of an application), so it is built as a secret text.
namespace message {

struct Element {
    enum class Kind {
        Field,         // <tag>field</tag>
        Empty,         // <tag></tag>
        Open,          // <tag>
        Close,         // </tag>
        PowerFeeBill,  // <tag>00 PowerFeeNumber PowerFeeCheckCode</tag>
        ContactPhone,  // <tag>the telephone part of UserDefine</tag>
        ContactAddress,
        ContactEmail,
    };
    Kind kind;
    std::string_view tag;
    std::string transactionForm::*field = nullptr;    // a plain field, or null
    SecretString transactionForm::*secret = nullptr;  // a secret field (UserDefine), or null
};

// The head, tac_id and the body of the layout, then the closing tags of trns and the root.
SecretString Build(const transactionForm& form, std::span<const Element> body);
// The same with a body in parts.
SecretString Build(const transactionForm& form,
                   std::initializer_list<std::span<const Element>> body);

// The three parts of contact data "telephone;address;e-mail"; a part that is exactly "null" is
// empty, and without any ";" all three are.
struct ContactParts {
    std::string phone;
    std::string address;
    std::string email;
};
ContactParts SplitContactData(std::string_view userDefine);

// A text read as strtol reads it (leading white space, a sign, the digits up to the first other
// character; 0 without digits), saturating at the limits of long long instead of overflowing.
long long ReadLeadingInteger(std::string_view text);

// Whether the tax element carries tax_unit (a tax type from 15001 to 15999) rather than tax_date.
bool TaxTypeTakesUnit(std::string_view taxType);

}  // namespace message

SecretString BuildInquiryXml(const transactionForm& form);
SecretString BuildTransferXml(const transactionForm& form);
SecretString BuildTaxXml(const transactionForm& form);
SecretString BuildWideFeeXml(const transactionForm& form);
SecretString BuildDadaPaymentXml(const transactionForm& form);
SecretString BuildVisaRenewalXml(const transactionForm& form);
SecretString BuildBasicXml(const transactionForm& form);
SecretString BuildDadaAccountXml(const transactionForm& form);
SecretString BuildAccountSettingXml(const transactionForm& form);
SecretString BuildReasonXml(const transactionForm& form);
