#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "resources/settings/BuildSettings.h"
#include "session/IfdContext.h"
#include "session/TransactionForm.h"
#include "transaction/CardRecords.h"

// The engine that has the card sign a transaction: it checks the PIN, reads the card again, lays
// out the record, has the card write it (answering its serial number and TAC), builds the message
// for the bank host and seals it. One object on the caller's stack for exactly one operation.
// Every operation returns 0 or a failure code; on a failure the output text is not changed.
class CTransaction {
public:
    // The form-building function of an operation's message.
    using MessageBuilder = SecretString (*)(const transactionForm&);

    // Which text the write step leaves in writeError when it fails.
    enum class WriteFailureText { Plain, AccountSetting, TransferPhone };

    explicit CTransaction(IfdContext* ifd);
    // With the build settings the seal takes its keys from (tests use sets of their own).
    CTransaction(IfdContext* ifd, const BuildSettings& settings);

    // The PIN check: nothing is sent for an empty PIN or "null"; otherwise VERIFY, passing on 9000
    // only. The copy of the PIN wipes itself when the step ends.
    std::int32_t VerifyPIN(const SecretString& pin);
    // The card read into the block, with the index text of the form's AccountIndex.
    std::int32_t ReadCardData(CardIdentity& block, std::string_view accountIndex);
    // Splits the card's answer to the write: false, with snum and tac untouched, for an answer
    // that does not hold what it announces.
    bool ParseSNUMTAC(std::span<const std::uint8_t> response, std::string& snum,
                      std::string& tac) const;

    // The operations.
    std::int32_t Inquiry(transactionForm& form, std::string& output);
    std::int32_t DadaInquiryTransfer(transactionForm& form, std::string& output);
    std::int32_t Transfer(transactionForm& form, std::string& output, int flag);
    std::int32_t BankCodeTransfer(std::string& output, transactionForm& form, int flag);
    std::int32_t TransferPhone(transactionForm& form, std::string& output);
    std::int32_t DadaPayment(transactionForm& form, std::string& output);
    std::int32_t WideFee(transactionForm& form, std::string& output);
    std::int32_t TaxTransfer(transactionForm& form, std::string& output);
    std::int32_t VisaRenewal(transactionForm& form, std::string& output);
    std::int32_t TransOLMAR(transactionForm& form, std::string& output,
                            std::string_view confirmFlag, std::string_view reinsertFlag);
    std::int32_t TransMAC(transactionForm& form, std::string& output);
    std::int32_t VisaActivate(transactionForm& form, std::string& output);
    std::int32_t DadaAccount(transactionForm& form, std::string& output);
    std::int32_t AccountSetting(transactionForm& form, std::string& output);
    std::int32_t OlmarAppCert(transactionForm& form, std::string& output);
    std::int32_t CardLess(transactionForm& form, std::string& output);
    std::int32_t BondingDevice(transactionForm& form, std::string& output);
    std::int32_t FidoVerify(transactionForm& form, std::string& output);
    std::int32_t FidoVerifyOB(transactionForm& form, std::string& output);

    IfdContext* ifd;
    std::string pinError;    // text of the last failed PIN check
    std::int32_t sw = 0;     // the last status word an engine step observed
    std::string writeError;  // text of the last failed write step
    std::array<std::uint8_t, 10> p1p2{0x10, 0x80};

private:
    using Step = std::function<std::int32_t()>;

    // Whether a PIN text asks for a PIN check: neither empty nor "null".
    static bool IsPinGiven(std::string_view pin);
    // The card read that also tells whether the selected record holds an account (when it does
    // not, OutAccount keeps its value).
    std::int32_t ReadCardData(CardIdentity& block, std::string_view accountIndex,
                              bool& selectedUsed);
    // The steps in order: the first non-zero result ends the operation; an exception gives 99.
    static std::int32_t RunSteps(std::initializer_list<Step> steps);

    // Lays out the record and has the card write it; SNUM and TSAC receive the card's answer.
    // 99 for a value that does not fit its field, 8800 for a debit account that names no
    // account; the card writes nothing then.
    std::int32_t WriteRecord(transactionForm& form, const record::Layout& layout,
                             const record::SlotValues& slots,
                             WriteFailureText failureText = WriteFailureText::Plain);
    std::int32_t WriteFailed(WriteFailureText failureText, std::int32_t callResult);
    // The connection steps of the operations that work the reader themselves: a new session with
    // the stored reader (a box and 8990 when it fails), the prompt to pull the card out and
    // insert it again (8990 when it fails), and a new context with the card left disconnected.
    std::int32_t RefreshReader();
    std::int32_t PromptCardInOut();
    void RestartConnection();
    // The FIDO checks' way to the card: with a PIN the prompt (when asked for) or the restart,
    // without one the reader refresh.
    std::int32_t ReachFidoCard(const transactionForm& form, bool prompt);
    // PackedRecord64 with TXCode, transAmount, the counter account and OutAccount, written.
    std::int32_t WritePackedRecord(transactionForm& form, std::string_view counterAccount);
    // PackedRecord64 of an account service: the code, fourteen zero digits, OutAccount as counter
    // and debit account, written.
    std::int32_t WriteAccountRecord(transactionForm& form, std::string_view code,
                                    WriteFailureText failureText);
    // The PIN block an application puts in place of the password in UserDefine; empty when the
    // form's values cannot make one.
    using PinBlockMaker = std::string (*)(const transactionForm&, const BuildSettings&);
    // The service applications: the card signs for its primary account with DepositAccount as
    // counter account. The block, when there is one, is made before the write (99 when it cannot
    // be) and replaces UserDefine after it.
    std::int32_t SignApplication(transactionForm& form, std::string& output,
                                 PinBlockMaker makeBlock);
    // The card's renewal and activation: the card signs for its own account, then the builder.
    std::int32_t SignOwnAccount(transactionForm& form, std::string& output, MessageBuilder builder);
    // After a re-insert: 9940 when the card now in the reader is not the form's.
    std::int32_t CheckSameCard(const transactionForm& form);
    // Builds the message and seals it into output; output is changed only when the seal worked.
    std::int32_t Seal(MessageBuilder builder, const transactionForm& form,
                      std::string& output) const;

    const BuildSettings* settings_;
};
