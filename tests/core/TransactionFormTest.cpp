/*
 * Checks the form that carries a transaction's values, mainly through the table that FormFields
 * returns. FilledForm writes each field's own name into it, so a value found in the wrong place
 * tells which field it came from. On that basis the tests check the table's order and members,
 * what a reset keeps and wipes, which fields are flagged as copied, and the text of the debug
 * dump. A new text field needs its place in the expected list here, and in the copy and dump
 * expectations as well.
 */
#include "session/TransactionForm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "base/DebugOutput.h"

namespace {

// Every text field holds its own name, actTime a non-zero value.
transactionForm FilledForm() {
    // The loop reaches only the members that have a row in the table. actTime has none, so it is
    // set by hand; otherwise the reset test could not tell a cleared time from an untouched one.
    transactionForm form;
    for (const FormField& field : FormFields()) {
        SetFieldText(form, field, field.name);
    }
    form.actTime = 1234567890;
    return form;
}

}  // namespace

TEST(TransactionForm, FieldTableHasEveryTextFieldInOrder) {
    const char* expected[] = {"IssuerAccount",
                              "OutAccount",
                              "AccountIndex",
                              "IssuerId",
                              "IssuerRemark",
                              "TXCode",
                              "P_CODE",
                              "upCODE",
                              "sessionId",
                              "transTime",
                              "IFD_ID",
                              "IFDCheckCode",
                              "TAC_ID",
                              "PIN",
                              "AgencyNumber",
                              "DepositBank",
                              "DepositAccount",
                              "DepositAccountName",
                              "transAmount",
                              "SNUM",
                              "TSAC",
                              "CancelNumber",
                              "TaxType",
                              "TaxDueDate",
                              "TaxUnit",
                              "readerType",
                              "readerName",
                              "DADAAccount",
                              "AGSELFAMT",
                              "NAGSELFAMT",
                              "UserDefine",
                              "PowerFeeNumber",
                              "PowerFeeCheckCode",
                              "CustomerId",
                              "RemarksToYourself",
                              "RemarksToOtherParty",
                              "mobileNo",
                              "mobileName",
                              "mobileBank",
                              "PreferentialTimes",
                              "FidoOBCode1",
                              "FidoOBCode2",
                              "actId"};
    // Fatal on purpose: the loop below indexes both lists with the same counter, so their sizes
    // must agree first.
    ASSERT_EQ(FormFields().size(), std::size(expected));
    // Holds addresses, not texts: a std::set of const char* compares pointers. Two rows that name
    // one member give the same address, and the set ends up smaller than the list.
    std::set<const char*> members;
    const transactionForm form = FilledForm();
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(FormFields()[i].name, expected[i]);
        // Reads back the name that FilledForm stored through the same row. If two rows shared a
        // member, the later write would win and the earlier row would show the wrong name here.
        EXPECT_EQ(FieldText(form, FormFields()[i]), expected[i]);
        members.insert(FieldText(form, FormFields()[i]).data());
    }
    EXPECT_EQ(members.size(), std::size(expected)) << "two rows name one member";
}

TEST(TransactionForm, ResetKeepsOnlyPCodeAccountNameAndCustomerId) {
    transactionForm form = FilledForm();
    ResetTransactionForm(form);
    // The three fields that outlive a reset. A field added to the form is expected to be cleared
    // unless it is listed here.
    const std::set<std::string> kept{"P_CODE", "DepositAccountName", "CustomerId"};
    for (const FormField& field : FormFields()) {
        const std::string expected =
            kept.contains(std::string(field.name)) ? std::string(field.name) : "";
        EXPECT_EQ(FieldText(form, field), expected) << field.name;
    }
    EXPECT_EQ(form.actTime, 0);
}

TEST(TransactionForm, ResetLeavesNoDigitOfAShortPinOrPasswordInTheFormsStorage) {
    transactionForm form;
    // Short enough for the string object's own buffer in the common libraries. Clearing such a
    // string may write just a terminator over the first character, so "123456" would leave "23456"
    // behind.
    form.PIN = "123456";
    form.UserDefine = "pw42";
    // The views are taken before the reset and span the whole capacity, so they show the old bytes
    // even once the strings report themselves empty.
    const std::string_view pin(form.PIN.data(), form.PIN.capacity());
    const std::string_view password(form.UserDefine.data(), form.UserDefine.capacity());
    ResetTransactionForm(form);
    EXPECT_TRUE(form.PIN.empty());
    EXPECT_TRUE(form.UserDefine.empty());
    // The view is meaningful only while the string still uses the same buffer, so this check stops
    // the test before the bytes are compared.
    ASSERT_EQ(static_cast<const void*>(form.PIN.data()), pin.data()) << "the storage is kept";
    EXPECT_EQ(pin, std::string(pin.size(), '\0')) << "digits 2 to n stay";
    EXPECT_EQ(password, std::string(password.size(), '\0'));
}

TEST(TransactionForm, CopyOfADecodedRequestTakesTheRequestFields) {
    // The ten fields that a decoded request does not carry over; the other 33 of the 43 rows must
    // have the copied flag set. Only the flag is tested here, not the copying itself.
    const std::set<std::string> notCopied{"upCODE",
                                          "DepositAccountName",
                                          "PowerFeeNumber",
                                          "PowerFeeCheckCode",
                                          "RemarksToYourself",
                                          "RemarksToOtherParty",
                                          "PreferentialTimes",
                                          "FidoOBCode1",
                                          "FidoOBCode2",
                                          "actId"};
    for (const FormField& field : FormFields()) {
        EXPECT_EQ(field.copied, !notCopied.contains(std::string(field.name))) << field.name;
    }
}

TEST(TransactionForm, DumpWritesTheLabelsInOrderAndNeverThePin) {
    transactionForm form = FilledForm();
    // A value unlike the field's name, so that the searches at the end can look for the label and
    // for the digits separately.
    form.PIN = "9999";
    // Line breaks inside a value are written as they are, so one field can span two lines of the
    // dump.
    form.UserDefine = "a\nb";
    form.actId = "id\n2";
    platform::DebugCapture capture;
    DumpTransactionForm(form);
    // The comparison covers the whole output, so a new, dropped or moved label fails it. Besides
    // PIN, ten table fields have no line: IssuerAccount, OutAccount, AccountIndex, IssuerId,
    // IssuerRemark, DepositAccountName, TaxUnit, CustomerId and the two FidoOBCode fields.
    EXPECT_EQ(capture.Text(),
              "*******transactionForm*******:\n"
              "TXCode:TXCode\nP_CODE:P_CODE\nupCODE:upCODE\nsessionId:sessionId\n"
              "transTime:transTime\nIFD_ID:IFD_ID\nIFDCheckCode:IFDCheckCode\nTAC_ID:TAC_ID\n"
              "AgencyNumber:AgencyNumber\nDepositBank:DepositBank\nDepositAccount:DepositAccount\n"
              "transAmount:transAmount\nSNUM:SNUM\nTSAC:TSAC\nCancelNumber:CancelNumber\n"
              "TaxType:TaxType\nTaxDueDate:TaxDueDate\nreaderType:readerType\n"
              "readerName:readerName\nDADAAccount:DADAAccount\nAGSELFAMT:AGSELFAMT\n"
              "NAGSELFAMT:NAGSELFAMT\nUserDefine:a\nb\nPowerFeeNumber:PowerFeeNumber\n"
              "PowerFeeCheckCode:PowerFeeCheckCode\nRemarksToYourself:RemarksToYourself\n"
              "RemarksToOtherParty:RemarksToOtherParty\nmobileNo:mobileNo\nmobileName:mobileName\n"
              "mobileBank:mobileBank\nPreferentialTimes:PreferentialTimes\nactId:id\n2"
              "\n*******transactionForm End*******:\n");
    EXPECT_EQ(capture.Text().find("PIN"), std::string::npos);
    EXPECT_EQ(capture.Text().find("9999"), std::string::npos);
}

TEST(TransactionForm, DumpOfAnEmptyFormStillWritesEveryLabel) {
    transactionForm form;
    platform::DebugCapture capture;
    DumpTransactionForm(form);
    const std::string text = capture.Text();
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(text.rfind("*******transactionForm*******:\nTXCode:\nP_CODE:\nupCODE:\n", 0), 0u);
    EXPECT_NE(text.find("\nPreferentialTimes:\nactId:\n*******transactionForm End*******:\n"),
              std::string::npos);
    // Empty values add no colon of their own, so the count equals the labels plus the one that
    // ends each ruler line.
    EXPECT_EQ(std::count(text.begin(), text.end(), ':'), 32 + 2);  // TXCode, 31 more, two rulers
}
