// The transaction commands whose values all arrive in clear text: each copies its values into the
// session's record, adds the fixed values of its kind, runs one operation of the engine, and
// always ends the card connection.
#include <array>
#include <span>
#include <stdexcept>
#include <string_view>

#include "commands/CommandHandlers.h"
#include "commands/TransferCalls.h"
#include "crypto/CryptoBytes.h"
#include "protocol/ExceptionTrace.h"
#include "session/ResultCodes.h"
#include "session/TextHelpers.h"
#include "transaction/Transaction.h"

namespace {

// Value `position` (1-based, as the dispatcher hands them) goes into the record field.
struct ValueInto {
    // Counted from 1, so position 1 is values[0]. Two rows may share a position to fill two
    // fields, and a position without a row is not copied into the record.
    std::size_t position;
    // Looked up by exact name at run time: a misspelt field compiles, but makes the command end
    // with 99.
    std::string_view field;
    bool fromUtf8 = false;  // converted to code page 950 first
};

// A field that gets the same text on every run of a command. An empty value has its use too: it
// blanks what an earlier command left in the session's record.
struct FixedValue {
    std::string_view field;
    std::string_view value;
};

// Runs the command's one operation on the filled record.
using Operation = std::int32_t (*)(CATMUtility& session, const CommandValues& values,
                                   std::string& output);

// One row of the command table. The spans only point at the value tables and do not own them, so
// those tables must outlive the row, as the namespace-level constants do.
struct PlainCommand {
    std::string_view word;
    std::span<const ValueInto> values;
    std::span<const FixedValue> fixed;
    bool cachedPin;  // PIN := the PIN block the last check or change left
    Operation operation;
};

constexpr std::string_view kZeros14 = "00000000000000";
constexpr std::string_view kZeros16 = "0000000000000000";

// The operations.

std::int32_t RunInquiry(CATMUtility& session, const CommandValues&, std::string& output) {
    CTransaction engine(&session.Ifd);
    constexpr std::size_t kPostalTransferTacLength = 6;
    // The length of TAC_ID alone picks the operation: six characters, such as "123456", lead to
    // DadaInquiryTransfer, while four characters or an empty id lead to Inquiry.
    return session.Form.TAC_ID.size() == kPostalTransferTacLength
               ? engine.DadaInquiryTransfer(session.Form, output)
               : engine.Inquiry(session.Form, output);
}

std::int32_t RunDadaAccount(CATMUtility& session, const CommandValues&, std::string& output) {
    return CTransaction(&session.Ifd).DadaAccount(session.Form, output);
}

std::int32_t RunTransOlmar(CATMUtility& session, const CommandValues& values, std::string& output) {
    // at() counts from 0, so these are values 14 and 15. They have no row in kOlmarValues and go
    // straight to the engine. With fewer than 15 values at() throws, and the command returns 99.
    return CTransaction(&session.Ifd)
        .TransOLMAR(session.Form, output, values.at(13).view(), values.at(14).view());
}

std::int32_t RunTransMac(CATMUtility& session, const CommandValues&, std::string& output) {
    // Filled from the same table as RunTransOlmar, but the engine gets nothing beyond the record,
    // so 13 values are enough here.
    return CTransaction(&session.Ifd).TransMAC(session.Form, output);
}

std::int32_t RunTransfer(CATMUtility& session, const CommandValues&, std::string& output) {
    // The word "null" counts as no id and must be cleared before the test below, which only looks
    // for an empty field. The comparison is exact: "NULL" would be kept and treated as an id.
    if (session.Form.TAC_ID == "null") {
        session.Form.TAC_ID.clear();
    }
    // Without an id the transfer goes by bank code; with one, such as "2590", it takes the
    // ordinary path.
    return session.Form.TAC_ID.empty()
               ? commands::CallBankCodeTransfer(session, session.Form, output)
               : commands::CallTransfer(session, session.Form, output);
}

std::int32_t RunTax(CATMUtility& session, const CommandValues&, std::string& output) {
    // CallTaxTransfer catches what the engine throws, so an exception there arrives here as the
    // ordinary result 99 and is traced under that function's name.
    return commands::CallTaxTransfer(session, session.Form, output);
}

std::int32_t RunWideFee(CATMUtility& session, const CommandValues&, std::string& output) {
    return CTransaction(&session.Ifd).WideFee(session.Form, output);
}

std::int32_t RunDadaPayment(CATMUtility& session, const CommandValues&, std::string& output) {
    DumpTransactionForm(session.Form);
    return CTransaction(&session.Ifd).DadaPayment(session.Form, output);
}

std::int32_t RunVisaRenewal(CATMUtility& session, const CommandValues&, std::string& output) {
    return CTransaction(&session.Ifd).VisaRenewal(session.Form, output);
}

std::int32_t RunAccountSetting(CATMUtility& session, const CommandValues&, std::string& output) {
    return CTransaction(&session.Ifd).AccountSetting(session.Form, output);
}

std::int32_t RunVisaActivate(CATMUtility& session, const CommandValues&, std::string& output) {
    return CTransaction(&session.Ifd).VisaActivate(session.Form, output);
}

std::int32_t RunFidoVerify(CATMUtility& session, const CommandValues&, std::string& output) {
    return CTransaction(&session.Ifd).FidoVerify(session.Form, output);
}

std::int32_t RunFidoVerifyOB(CATMUtility& session, const CommandValues&, std::string& output) {
    return CTransaction(&session.Ifd).FidoVerifyOB(session.Form, output);
}

// Where each command's values go.

constexpr ValueInto kInquiryValues[] = {{1, "sessionId"},    {2, "OutAccount"}, {3, "transTime"},
                                        {4, "IFDCheckCode"}, {5, "TAC_ID"},     {6, "IFD_ID"}};
// Only value 8 is converted from UTF-8; the other seven are handed to the record as they arrived.
constexpr ValueInto kDadaAccountValues[] = {
    {1, "sessionId"}, {2, "AccountIndex"}, {3, "transTime"},    {4, "IFDCheckCode"},
    {5, "TAC_ID"},    {6, "IFD_ID"},       {7, "AgencyNumber"}, {8, "UserDefine", true}};
// Value 11 is request value 10 again: the agency's bank is the transferee's.
constexpr ValueInto kOlmarValues[] = {
    {1, "sessionId"},    {2, "IssuerId"},      {3, "AccountIndex"}, {4, "transTime"},
    {5, "IFDCheckCode"}, {6, "TXCode"},        {7, "IFD_ID"},       {8, "TAC_ID"},
    {9, "PIN"},          {10, "AgencyNumber"}, {11, "DepositBank"}, {12, "DepositAccount"},
    {13, "transAmount"}};
constexpr ValueInto kTransferValues[] = {
    {1, "sessionId"},    {2, "OutAccount"},   {3, "AccountIndex"},    {4, "transTime"},
    {5, "IFDCheckCode"}, {6, "TAC_ID"},       {7, "IFD_ID"},          {8, "PIN"},
    {9, "AgencyNumber"}, {10, "DepositBank"}, {11, "DepositAccount"}, {12, "transAmount"}};
constexpr ValueInto kTaxValues[] = {{1, "sessionId"},     {2, "AccountIndex"}, {3, "transTime"},
                                    {4, "IFDCheckCode"},  {5, "IFD_ID"},       {6, "PIN"},
                                    {7, "AgencyNumber"},  {8, "TaxType"},      {9, "TaxDueDate"},
                                    {10, "CancelNumber"}, {11, "transAmount"}, {12, "TaxUnit"}};
// Value 3 has no row, so the record never receives it. The rows after it keep the request's own
// numbering and go on from 4.
constexpr ValueInto kWideFeeValues[] = {
    {1, "sessionId"},    {2, "IssuerId"},     {4, "AccountIndex"}, {5, "transTime"},
    {6, "IFDCheckCode"}, {7, "IFD_ID"},       {8, "PIN"},          {9, "AgencyNumber"},
    {10, "DepositBank"}, {11, "transAmount"}, {12, "TaxType"}};
constexpr ValueInto kDadaPaymentValues[] = {
    {1, "sessionId"},          {2, "OutAccount"},    {3, "AccountIndex"}, {4, "transTime"},
    {5, "IFDCheckCode"},       {6, "TAC_ID"},        {7, "IFD_ID"},       {8, "PIN"},
    {9, "AgencyNumber"},       {10, "CancelNumber"}, {11, "transAmount"}, {12, "PowerFeeNumber"},
    {13, "PowerFeeCheckCode"}, {14, "TaxDueDate"}};
// Value 3 is left out here as well. Closing the gap by renumbering would shift each later value
// into the wrong field.
constexpr ValueInto kVisaRenewalValues[] = {
    {1, "sessionId"},    {2, "OutAccount"},   {4, "transTime"},
    {5, "IFDCheckCode"}, {6, "IFD_ID"},       {7, "TAC_ID"},
    {8, "PIN"},          {9, "AgencyNumber"}, {10, "UserDefine", true}};
constexpr ValueInto kAccountSettingValues[] = {
    {1, "sessionId"},      {2, "AccountIndex"}, {3, "transTime"},    {4, "IFDCheckCode"},
    {5, "TAC_ID"},         {6, "IFD_ID"},       {7, "AgencyNumber"}, {8, "DepositBank"},
    {9, "DepositAccount"}, {10, "UserDefine"}};
// Value 2 is used twice, so OutAccount and DepositAccount hold the same account.
constexpr ValueInto kVisaActivateValues[] = {
    {1, "sessionId"}, {2, "OutAccount"},   {2, "DepositAccount"},
    {3, "transTime"}, {4, "IFDCheckCode"}, {5, "IFD_ID"},
    {6, "PIN"},       {7, "TAC_ID"}};
constexpr ValueInto kFidoVerifyValues[] = {
    {1, "sessionId"},    {2, "OutAccount"}, {2, "DepositAccount"}, {3, "transTime"},
    {4, "IFDCheckCode"}, {5, "IFD_ID"},     {6, "TAC_ID"},         {7, "PIN"}};
// There is no row for TAC_ID, because kFidoOBFixed supplies it. Positions 6 and 7, which hold
// TAC_ID and PIN in kFidoVerifyValues, carry the two codes here, and the PIN moves to 9.
constexpr ValueInto kFidoVerifyOBValues[] = {
    {1, "sessionId"},    {2, "OutAccount"}, {2, "DepositAccount"}, {3, "transTime"},
    {4, "IFDCheckCode"}, {5, "IFD_ID"},     {6, "FidoOBCode1"},    {7, "FidoOBCode2"},
    {8, "CustomerId"},   {9, "PIN"}};

// The fixed values of each kind.

constexpr FixedValue kZeroAmount[] = {{"transAmount", kZeros14}};
// For commands that give an AccountIndex but no OutAccount. Without the blank, the account of an
// earlier command would still be in the record.
constexpr FixedValue kNoOutAccount[] = {{"OutAccount", ""}};
// The transfer request brings no TXCode, so one left by an earlier command, such as "2581", has to
// be blanked.
constexpr FixedValue kNoTxCode[] = {{"TXCode", ""}};
constexpr FixedValue kPostalIssuer[] = {{"IssuerId", "700"}};
constexpr FixedValue kRenewalFixed[] = {
    {"IssuerId", "700"}, {"AccountIndex", "01"}, {"TXCode", "2581"}, {"transAmount", kZeros14}};
// DepositBank is the issuer's 700 filled up with zeros to eight characters. Together with the
// doubled value 2, this makes the paying and the receiving account the same.
constexpr FixedValue kActivateFixed[] = {{"IssuerId", "700"},
                                         {"AccountIndex", "01"},
                                         {"TXCode", "2581"},
                                         {"transAmount", kZeros14},
                                         {"DepositBank", "70000000"}};
// The amount is 16 zeros here, while the other tables that preset it use 14.
constexpr FixedValue kFidoFixed[] = {{"IssuerId", "700"},
                                     {"AccountIndex", "01"},
                                     {"TXCode", "2590"},
                                     {"transAmount", kZeros16},
                                     {"DepositBank", "70000000"}};
// TAC_ID and TXCode carry the same code, and neither comes from the request.
constexpr FixedValue kFidoOBFixed[] = {{"IssuerId", "700"},       {"AccountIndex", "01"},
                                       {"TXCode", "2566"},        {"TAC_ID", "2566"},
                                       {"transAmount", kZeros14}, {"DepositBank", "70000000"}};

// Each word must equal the one its public function passes to RunPlainCommand. An empty span, as
// for Inquiry, presets nothing. The PIN flag is true for just the three commands whose value
// tables have no PIN row.
constexpr std::array kPlainCommands{
    PlainCommand{"Inquiry", kInquiryValues, {}, true, RunInquiry},
    PlainCommand{"DadaAccount", kDadaAccountValues, kZeroAmount, true, RunDadaAccount},
    PlainCommand{"TransOLMAR", kOlmarValues, kNoOutAccount, false, RunTransOlmar},
    PlainCommand{"TransMAC", kOlmarValues, kNoOutAccount, false, RunTransMac},
    PlainCommand{"Transfer", kTransferValues, kNoTxCode, false, RunTransfer},
    PlainCommand{"Tax", kTaxValues, kNoOutAccount, false, RunTax},
    PlainCommand{"WideFee", kWideFeeValues, kNoOutAccount, false, RunWideFee},
    PlainCommand{"DadaPayment", kDadaPaymentValues, kPostalIssuer, false, RunDadaPayment},
    PlainCommand{"VisaRenewal", kVisaRenewalValues, kRenewalFixed, false, RunVisaRenewal},
    PlainCommand{"AccountSetting", kAccountSettingValues, kZeroAmount, true, RunAccountSetting},
    PlainCommand{"VisaActivate", kVisaActivateValues, kActivateFixed, false, RunVisaActivate},
    PlainCommand{"FidoVerify", kFidoVerifyValues, kFidoFixed, false, RunFidoVerify},
    PlainCommand{"FidoVerifyOB", kFidoVerifyOBValues, kFidoOBFixed, false, RunFidoVerifyOB},
};

const PlainCommand& CommandNamed(std::string_view word) {
    for (const PlainCommand& command : kPlainCommands) {
        if (command.word == word) {
            return command;
        }
    }
    // Thrown inside RunPlainCommand's try, so an unknown word ends as 99 and the card is still
    // closed.
    throw std::logic_error("no plain command " + std::string(word));
}

const FormField& FieldNamed(std::string_view name) {
    for (const FormField& field : FormFields()) {
        if (field.name == name) {
            return field;
        }
    }
    // Throwing stops the command before its operation runs; otherwise a wrong name in a table
    // would silently drop a value.
    throw std::logic_error("no record field " + std::string(name));
}

void WriteValue(transactionForm& form, const ValueInto& into, const CommandValues& values) {
    // at() rejects a request with too few values. With 11 values for Transfer, the row for
    // position 12 asks for index 11 and throws, so the operation does not run, although the
    // earlier fields are already written.
    const std::string_view value = values.at(into.position - 1).view();
    if (!into.fromUtf8) {
        SetFieldText(form, FieldNamed(into.field), value);
        return;
    }
    std::string converted = Utf8ToBig5(value);
    SetFieldText(form, FieldNamed(into.field), converted);
    // The conversion made a second copy of the value, which is wiped before its memory is
    // released.
    crypto::Wipe(converted);
}

// Writes in three steps, and a later step wins over an earlier one: request values, fixed values,
// cached PIN. Fields that no step names keep what the record already held, so a new command needs
// a row for each field its operation must not inherit.
void FillForm(CATMUtility& session, const PlainCommand& command, const CommandValues& values) {
    for (const ValueInto& into : command.values) {
        WriteValue(session.Form, into, values);
    }
    for (const FixedValue& fixed : command.fixed) {
        SetFieldText(session.Form, FieldNamed(fixed.field), fixed.value);
    }
    if (command.cachedPin) {
        // Runs last, so setting the flag for a command with a PIN row would replace the PIN from
        // the request.
        session.Form.PIN = session.CachedPinBlock;
    }
}

// The card is reset and released, the reader context too, and the record forgets the PIN.
void CloseCard(CATMUtility& session) {
    // The card is let go first, while the reader context it was connected through still exists.
    commands::DisConnectCard(session, 1);
    commands::DisConnectReader(session);
    // Done only after the operation, which needs the PIN in the record. The other fields stay, and
    // Inquiry relies on that for its remark.
    session.Form.PIN.clear();
}

// The frame shared by all commands here: find the row, fill the record, run the operation, close
// the card. The word serves both as the table key and as the name in the trace.
std::int32_t RunPlainCommand(CATMUtility& session, std::string_view word,
                             const CommandValues& values, std::string& output) {
    std::int32_t result = rc::kException;
    try {
        const PlainCommand& command = CommandNamed(word);
        FillForm(session, command, values);
        result = command.operation(session, values, output);
    } catch (...) {
        TraceCurrentException(word);
        result = rc::kException;
    }
    // Stands after the try block so that it follows success, an error code and an exception alike.
    // A return inside the block would leave the card connected and the PIN in the record.
    CloseCard(session);
    return result;
}

// An engine of its own for one call; 99 when the call throws.
template <typename Call>
std::int32_t OnOwnEngine(CATMUtility& session, std::string_view name, Call call) {
    try {
        // Built inside the try, so a failing constructor also gives 99. The engine ends with this
        // function, so the call must not keep its reference.
        CTransaction engine(&session.Ifd);
        return call(engine);
    } catch (...) {
        TraceCurrentException(name);
        return rc::kException;
    }
}

// The summary of a transfer is shown when the flag is 0.
constexpr int kShowSummary = 0;

}  // namespace

namespace commands {

// Takes the form apart from the session, so a record other than session.Form can be sent. It
// neither closes the card nor clears the PIN; that stays with the caller.
std::int32_t CallTransfer(CATMUtility& session, transactionForm& form, std::string& output) {
    return OnOwnEngine(session, "CallTransfer", [&](CTransaction& engine) {
        return engine.Transfer(form, output, kShowSummary);
    });
}

std::int32_t CallBankCodeTransfer(CATMUtility& session, transactionForm& form,
                                  std::string& output) {
    return OnOwnEngine(session, "CallBankCodeTransfer", [&](CTransaction& engine) {
        // The output comes before the form here, the reverse of engine.Transfer.
        return engine.BankCodeTransfer(output, form, kShowSummary);
    });
}

std::int32_t CallTaxTransfer(CATMUtility& session, transactionForm& form, std::string& output) {
    // Unlike the two transfers above, this call passes no summary flag.
    return OnOwnEngine(session, "CallTaxTransfer",
                       [&](CTransaction& engine) { return engine.TaxTransfer(form, output); });
}

std::int32_t Inquiry(CATMUtility& session, const CommandValues& values, std::string& output,
                     std::string& remark) {
    const std::int32_t result = RunPlainCommand(session, "Inquiry", values, output);
    // Copied whatever the result, after the card is closed. When the command fails early, this is
    // the remark the record already held.
    remark = session.Form.IssuerRemark;
    return result;
}

std::int32_t DadaAccount(CATMUtility& session, const CommandValues& values, std::string& output) {
    // Needs 8 values. As in all these commands, a shorter list ends in 99 with the card closed,
    // and surplus values are ignored.
    return RunPlainCommand(session, "DadaAccount", values, output);
}

std::int32_t TransOLMAR(CATMUtility& session, const CommandValues& values, std::string& output) {
    // Needs 15 values: 13 for the record and two for the engine call.
    return RunPlainCommand(session, "TransOLMAR", values, output);
}

std::int32_t TransMAC(CATMUtility& session, const CommandValues& values, std::string& output) {
    return RunPlainCommand(session, "TransMAC", values, output);
}

std::int32_t Transfer(CATMUtility& session, const CommandValues& values, std::string& output) {
    // Needs 12 values; value 6, the TAC_ID, decides which kind of transfer runs.
    return RunPlainCommand(session, "Transfer", values, output);
}

std::int32_t Tax(CATMUtility& session, const CommandValues& values, std::string& output) {
    return RunPlainCommand(session, "Tax", values, output);
}

std::int32_t WideFee(CATMUtility& session, const CommandValues& values, std::string& output) {
    // Needs 12 values, although value 3 goes unused.
    return RunPlainCommand(session, "WideFee", values, output);
}

std::int32_t DadaPayment(CATMUtility& session, const CommandValues& values, std::string& output) {
    // Needs 14 values; the issuer is always set to 700, whatever the record held before.
    return RunPlainCommand(session, "DadaPayment", values, output);
}

std::int32_t VisaRenewal(CATMUtility& session, const CommandValues& values, std::string& output) {
    // Needs 10 values, with value 3 unused and the last one converted from UTF-8.
    return RunPlainCommand(session, "VisaRenewal", values, output);
}

std::int32_t AccountSetting(CATMUtility& session, const CommandValues& values,
                            std::string& output) {
    // Needs 10 values, none of them a PIN: the cached PIN block is used.
    return RunPlainCommand(session, "AccountSetting", values, output);
}

std::int32_t VisaActivate(CATMUtility& session, const CommandValues& values, std::string& output) {
    // Needs 7 values, in the order PIN then TAC_ID.
    return RunPlainCommand(session, "VisaActivate", values, output);
}

std::int32_t FidoVerify(CATMUtility& session, const CommandValues& values, std::string& output) {
    // Needs 7 values too, but with TAC_ID sixth and PIN seventh, the reverse of VisaActivate.
    return RunPlainCommand(session, "FidoVerify", values, output);
}

std::int32_t FidoVerifyOB(CATMUtility& session, const CommandValues& values, std::string& output) {
    // Needs 9 values, with the PIN last.
    return RunPlainCommand(session, "FidoVerifyOB", values, output);
}

}  // namespace commands
