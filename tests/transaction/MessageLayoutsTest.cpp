/*
 * Checks the text that the message builders make from a form, without a card or an engine. Forms
 * whose fields hold their own names show which field feeds which element and in what order, while
 * empty forms fix the length of the bare markup. The later tests cover what a fixed table cannot:
 * values copied unchanged, the number rule that picks the tax variant, the exact match that picks
 * the special variants, and the splitting of contact data.
 */
#include "transaction/MessageLayouts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Builder = SecretString (*)(const transactionForm&);

// Every text field holds its own name, so each element shows where its content came from.
transactionForm NamedForm(std::string tacId) {
    // The content of an element is then the name of its source, so two swapped fields show up in
    // the comparison.
    transactionForm form;
    for (const FormField& field : FormFields()) {
        SetFieldText(form, field, field.name);
    }
    // Set after the loop, which would otherwise overwrite it with its own name.
    form.TAC_ID = std::move(tacId);
    return form;
}

// The start shared by all the variants. Only tac_id is a parameter, because it may have to hold a
// real code to choose a variant.
std::string Head(const std::string& tacId) {
    return "<Darvelox><tx_code>TXCode</tx_code><session_id>sessionId</session_id>"
           "<issuer_id>IssuerId</issuer_id><issuer_account>IssuerAccount</issuer_account>"
           "<issuer_remark>IssuerRemark</issuer_remark><client_dttm>transTime</client_dttm>"
           "<atm><atm_no>IFD_ID</atm_no><atm_checkcode>IFDCheckCode</atm_checkcode></atm>"
           "<trns><tac_id>" +
           tacId + "</tac_id>";
}

const std::string kTail = "</trns></Darvelox>";

// One row serves two checks: the length of the message from an empty form and the full text from a
// named one.
struct Variant {
    const char* name;
    Builder build;
    const char* tacId;    // chooses the variant
    const char* taxType;  // chooses the tax variant
    // Leaves out TAC_ID and TaxType, which the test adds when they are needed. The inquiry's empty
    // markup has 366 characters; "basic" adds an empty trns_amount element of 27, which gives 393.
    std::size_t emptyLength;
    const char* body;  // of the named form
};

// Sources differ between rows although the tags agree: the tax and payment rows fill
// trns_in_account from CancelNumber, the transfer from DepositAccount, and the reason row takes
// trns_out_account from IssuerAccount. The order of elements differs too. The power-fee account
// starts with a constant "00", which is why its empty length includes two characters of content.
const Variant kVariants[] = {
    {"inquiry", BuildInquiryXml, "TAC_ID", "TaxType", 366,
     "<trns_out_bank>IssuerId</trns_out_bank><trns_out_account>OutAccount</trns_out_account>"
     "<icc_no>SNUM</icc_no><tsac>TSAC</tsac>"},
    {"transfer", BuildTransferXml, "TAC_ID", "TaxType", 576,
     "<trns_in_bank>DepositBank</trns_in_bank><trns_out_bank>IssuerId</trns_out_bank>"
     "<agency_bank>AgencyNumber</agency_bank><trns_in_account>DepositAccount</trns_in_account>"
     "<trns_out_account>OutAccount</trns_out_account><trns_amount>transAmount</trns_amount>"
     "<icc_no>SNUM</icc_no><tsac>TSAC</tsac>"
     "<remarks_to_yourself>RemarksToYourself</remarks_to_yourself>"
     "<remarks_to_other_party>RemarksToOtherParty</remarks_to_other_party>"},
    {"tax with date", BuildTaxXml, "TAC_ID", "TaxType", 508,
     "<trns_out_bank>IssuerId</trns_out_bank><agency_bank>AgencyNumber</agency_bank>"
     "<trns_in_account>CancelNumber</trns_in_account>"
     "<trns_out_account>OutAccount</trns_out_account><trns_amount>transAmount</trns_amount>"
     "<icc_no>SNUM</icc_no><tsac>TSAC</tsac>"
     "<tax><tax_type>TaxType</tax_type><tax_date>TaxDueDate</tax_date></tax>"},
    {"tax with unit", BuildTaxXml, "TAC_ID", "15001", 508,
     "<trns_out_bank>IssuerId</trns_out_bank><agency_bank>AgencyNumber</agency_bank>"
     "<trns_in_account>CancelNumber</trns_in_account>"
     "<trns_out_account>OutAccount</trns_out_account><trns_amount>transAmount</trns_amount>"
     "<icc_no>SNUM</icc_no><tsac>TSAC</tsac>"
     "<tax><tax_type>15001</tax_type><tax_unit>TaxUnit</tax_unit></tax>"},
    {"fee", BuildWideFeeXml, "TAC_ID", "TaxType", 539,
     "<trns_in_bank>DepositBank</trns_in_bank><trns_out_bank>IssuerId</trns_out_bank>"
     "<agency_bank>AgencyNumber</agency_bank><trns_out_account>OutAccount</trns_out_account>"
     "<trns_amount>transAmount</trns_amount><icc_no>SNUM</icc_no><tsac>TSAC</tsac>"
     "<tax><tax_type>TaxType</tax_type><tax_agency_no></tax_agency_no>"
     "<tax_comment></tax_comment></tax>"},
    {"payment", BuildDadaPaymentXml, "TAC_ID", "TaxType", 428,
     "<trns_out_bank>IssuerId</trns_out_bank><trns_out_account>OutAccount</trns_out_account>"
     "<trns_in_account>CancelNumber</trns_in_account><trns_amount>transAmount</trns_amount>"
     "<icc_no>SNUM</icc_no><tsac>TSAC</tsac>"},
    {"power-fee payment", BuildDadaPaymentXml, "P014A6", "TaxType", 523,
     "<trns_out_bank>IssuerId</trns_out_bank><trns_out_account>OutAccount</trns_out_account>"
     "<trns_in_account>00PowerFeeNumberPowerFeeCheckCode</trns_in_account>"
     "<trns_date>TaxDueDate</trns_date><trns_user_ref>PowerFeeNumber</trns_user_ref>"
     "<trns_cif_tel_area>PowerFeeCheckCode</trns_cif_tel_area>"
     "<trns_amount>transAmount</trns_amount><icc_no>SNUM</icc_no><tsac>TSAC</tsac>"},
    {"renewal", BuildVisaRenewalXml, "TAC_ID", "TaxType", 484,
     "<trns_in_bank>DepositBank</trns_in_bank><trns_out_bank>IssuerId</trns_out_bank>"
     "<agency_bank>AgencyNumber</agency_bank><trns_in_account>DepositAccount</trns_in_account>"
     "<trns_out_account>OutAccount</trns_out_account><trns_amount>transAmount</trns_amount>"
     "<icc_no>SNUM</icc_no><tsac>TSAC</tsac>"},
    {"basic", BuildBasicXml, "TAC_ID", "TaxType", 393,
     "<trns_out_bank>IssuerId</trns_out_bank><trns_out_account>OutAccount</trns_out_account>"
     "<trns_amount>transAmount</trns_amount><icc_no>SNUM</icc_no><tsac>TSAC</tsac>"},
    {"account", BuildDadaAccountXml, "TAC_ID", "TaxType", 515,
     "<trns_in_bank>DepositBank</trns_in_bank><trns_out_bank>IssuerId</trns_out_bank>"
     "<agency_bank>AgencyNumber</agency_bank><trns_in_account>DepositAccount</trns_in_account>"
     "<trns_out_account>OutAccount</trns_out_account><trns_amount>transAmount</trns_amount>"
     "<trns_user_ref>UserDefine</trns_user_ref><icc_no>SNUM</icc_no><tsac>TSAC</tsac>"},
    {"contact-data account", BuildDadaAccountXml, "D38713", "TaxType", 577,
     "<trns_in_bank>DepositBank</trns_in_bank><trns_out_bank>IssuerId</trns_out_bank>"
     "<agency_bank>AgencyNumber</agency_bank><trns_in_account>DepositAccount</trns_in_account>"
     "<trns_out_account>OutAccount</trns_out_account><trns_amount>transAmount</trns_amount>"
     "<trns_acc_tel>tel</trns_acc_tel><trns_acc_addr>addr</trns_acc_addr>"
     "<trns_acc_email>mail</trns_acc_email><icc_no>SNUM</icc_no><tsac>TSAC</tsac>"},
    {"setting", BuildAccountSettingXml, "TAC_ID", "TaxType", 457,
     "<trns_in_bank>DepositBank</trns_in_bank><trns_out_bank>IssuerId</trns_out_bank>"
     "<trns_in_account>DepositAccount</trns_in_account>"
     "<trns_out_account>OutAccount</trns_out_account><trns_amount>transAmount</trns_amount>"
     "<icc_no>SNUM</icc_no><tsac>TSAC</tsac>"},
    {"reason", BuildReasonXml, "TAC_ID", "TaxType", 474,
     "<trns_in_bank>DepositBank</trns_in_bank><trns_out_bank>IssuerId</trns_out_bank>"
     "<trns_in_account>DepositAccount</trns_in_account>"
     "<trns_out_account>IssuerAccount</trns_out_account><trns_amount>transAmount</trns_amount>"
     "<icc_no>SNUM</icc_no><tsac>TSAC</tsac><reason>UserDefine</reason>"},
};

TEST(MessageLayouts, EveryVariantFromAnEmptyFormAndFromANamedForm) {
    for (const Variant& v : kVariants) {
        SCOPED_TRACE(v.name);
        transactionForm empty;
        // "TAC_ID" is only a field name and becomes empty here, but P014A6 and D38713 must stay,
        // or the builder would choose its ordinary variant.
        empty.TAC_ID = std::string(v.tacId).starts_with("TAC") ? "" : v.tacId;
        empty.TaxType = std::string(v.taxType) == "TaxType" ? "" : v.taxType;
        // For "tax with unit" this adds the five characters of 15001, so 513 are expected; for the
        // power-fee payment the six of P014A6 give 529.
        const std::size_t tacLength = empty.TAC_ID.size() + empty.TaxType.size();
        EXPECT_EQ(v.build(empty).size(), v.emptyLength + tacLength);

        transactionForm named = NamedForm(v.tacId);
        named.TaxType = v.taxType;
        // The contact-data variant splits this field at semicolons, and the field's plain name has
        // none, so it would leave all three elements empty.
        named.UserDefine = std::string(v.tacId) == "D38713" ? "tel;addr;mail" : "UserDefine";
        EXPECT_EQ(v.build(named).view(), Head(v.tacId) + v.body + kTail);
    }
}

// Values go in unchanged: markup characters are not escaped, outer blanks are not trimmed and
// bytes above 7F are not converted.
TEST(MessageLayouts, CopyContentsByteForByte) {
    transactionForm form;
    form.sessionId = "<a href=\"x\">&amp;\n'";
    form.OutAccount = " \t padded \xB3\xA1 ";
    // Copied at once, because the builder's result is a temporary that is gone after this
    // statement, and a view kept into it would dangle.
    const std::string text(BuildBasicXml(form).view());
    EXPECT_NE(text.find("<session_id><a href=\"x\">&amp;\n'</session_id>"), std::string::npos);
    EXPECT_NE(text.find("<trns_out_account> \t padded \xB3\xA1 </trns_out_account>"),
              std::string::npos);
}

// Leading white space and a sign are accepted, and reading stops at the first character that is
// not a digit, so "  15050x" counts as 15050. Values from 15001 to 15999 give the tax unit and
// others the date. Text without a number gives the date, as does one too large to hold.
TEST(MessageLayouts, TaxTypeRuleReadsLikeStrtol) {
    const struct {
        const char* taxType;
        bool unit;
    } cases[] = {
        {"15001", true},
        {"15999", true},
        {"15000", false},
        {"16000", false},
        {"", false},
        {"abc", false},
        {"  15050x", true},
        {"+15500", true},
        {"-15500", false},
        {"015001", true},
        {"99999999999999999999999", false},
        {"\t\n15998 ", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.taxType);
        transactionForm form;
        form.TaxType = c.taxType;
        const std::string text(BuildTaxXml(form).view());
        // Exactly one of the two elements may appear, so each is checked against the same flag.
        EXPECT_EQ(text.find("<tax_unit>") != std::string::npos, c.unit);
        EXPECT_EQ(text.find("<tax_date>") != std::string::npos, !c.unit);
    }
    // A number below the range stops at the smallest value instead of wrapping round to one that
    // might fall within the rule.
    EXPECT_EQ(message::ReadLeadingInteger("-99999999999999999999999"),
              std::numeric_limits<long long>::min());
}

// The code must match completely and in the same case: a trailing space, an extra digit or small
// letters lead to the ordinary variant.
TEST(MessageLayouts, VariantsChosenByTheWholeTacId) {
    const struct {
        Builder build;
        const char* tacId;
        // For P014A6 on an otherwise empty form the marker is the constant "00" alone, as both
        // numbers behind it are empty.
        const char* marker;  // an element only the special variant has
        bool special;
    } cases[] = {
        {BuildDadaPaymentXml, "P014A6", "<trns_in_account>00</trns_in_account>", true},
        {BuildDadaPaymentXml, "P014A6 ", "<trns_date>", false},
        {BuildDadaPaymentXml, "p014a6", "<trns_date>", false},
        {BuildDadaPaymentXml, "", "<trns_date>", false},
        {BuildDadaAccountXml, "D38713", "<trns_acc_tel>", true},
        {BuildDadaAccountXml, "D387130", "<trns_acc_tel>", false},
        {BuildDadaAccountXml, "d38713", "<trns_acc_tel>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tacId);
        transactionForm form;
        form.TAC_ID = c.tacId;
        // The view is searched within the same statement, while the temporary message still
        // exists.
        EXPECT_EQ(c.build(form).view().find(c.marker) != std::string::npos, c.special);
    }
}

// The first two semicolons divide the text, and the rest belongs to the e-mail, so "t;a;e;f" gives
// "e;f". Parts that are missing become empty, but a text with no semicolon at all fills nothing,
// not even the phone. A part is emptied only if it is exactly "null": capitals or an added blank
// keep it as it is.
TEST(MessageLayouts, ContactDataRule) {
    const struct {
        const char* userDefine;
        const char* phone;
        const char* address;
        const char* email;
    } cases[] = {
        {"t;a;e", "t", "a", "e"},
        {"no-semicolon", "", "", ""},
        {"null;null;null", "", "", ""},
        {"NULL; null;null ", "NULL", " null", "null "},
        {"t;a;e;f", "t", "a", "e;f"},
        {";a;e", "", "a", "e"},
        {"t;a", "t", "a", ""},
        {";", "", "", ""},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.userDefine);
        transactionForm form;
        // Needed to reach the splitting; with an ordinary code UserDefine goes whole into
        // trns_user_ref.
        form.TAC_ID = "D38713";
        form.UserDefine = c.userDefine;
        const std::string text(BuildDadaAccountXml(form).view());
        // The three elements are searched for as one piece, so they must also stand next to each
        // other in this order.
        EXPECT_NE(text.find(std::string("<trns_acc_tel>") + c.phone +
                            "</trns_acc_tel><trns_acc_addr>" + c.address +
                            "</trns_acc_addr><trns_acc_email>" + c.email + "</trns_acc_email>"),
                  std::string::npos);
    }
}

}  // namespace
