#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/CString.h"
#include "base/SecretText.h"
#include "session/IfdContext.h"
#include "session/RequestRecord.h"
#include "session/TransactionForm.h"

// A logger that nothing writes or reads.
class CLog {
public:
    virtual ~CLog() = default;

    std::int32_t level = 0;
    std::array<char, 256> text{};
};

using TextList = std::vector<std::string>;
// The request values handed to a handler; they may carry a PIN or password.
using CommandValues = std::vector<SecretString>;

// The session state of the service: one object, used by the server thread only, living from
// start-up to exit. Its methods are the command handlers.
class CATMUtility {
public:
    static constexpr std::size_t kTextSize = 2048;

    CATMUtility();
    ~CATMUtility() = default;
    CATMUtility(const CATMUtility&) = delete;
    CATMUtility& operator=(const CATMUtility&) = delete;

    // Fills BankListText from the built-in bank list; leaves it unchanged when there is none.
    void LoadBankList();

    // Card control.
    std::int32_t ConnectReader();
    std::int32_t DisConnectReader();
    std::int32_t ListReaders(const std::string& challenge, std::string& answer, TextList& readers);
    std::int32_t CheckCardInsert(const std::string& readerName, int& state);
    std::int32_t ReConnectCard(const std::string& readerName, std::int16_t initialization);
    std::int32_t ConnectCard(const std::string& readerName);
    std::int32_t DisConnectCard(std::int16_t disposition);
    std::int32_t CheckCardInOut(const std::string& readerName);
    std::int32_t VerifyPIN(const std::string& pin);
    std::int32_t ChangePassword(const std::string& newPin);
    std::int32_t IssuerId(std::string& issuerId);
    std::int32_t IssuerAccount();
    std::int32_t CardAccounts(TextList& accounts);
    // The card's accounts for a card flow: 8800 after a warning box (captioned with the title,
    // code page 950) when they cannot be read or there are none.
    std::int32_t CardAccountsChecked(const std::string& title, TextList& accounts);

    // Commands with clear parameters; values[0] is request value 1.
    std::int32_t Inquiry(const CommandValues& values, std::string& output, std::string& remark);
    std::int32_t DadaAccount(const CommandValues& values, std::string& output);
    std::int32_t TransOLMAR(const CommandValues& values, std::string& output);
    std::int32_t TransMAC(const CommandValues& values, std::string& output);
    std::int32_t Transfer(const CommandValues& values, std::string& output);
    std::int32_t Tax(const CommandValues& values, std::string& output);
    std::int32_t DadaPayment(const CommandValues& values, std::string& output);
    std::int32_t AccountSetting(const CommandValues& values, std::string& output);
    std::int32_t WideFee(const CommandValues& values, std::string& output);
    std::int32_t VisaRenewal(const CommandValues& values, std::string& output);
    std::int32_t VisaActivate(const CommandValues& values, std::string& output);
    std::int32_t FidoVerify(const CommandValues& values, std::string& output);
    std::int32_t FidoVerifyOB(const CommandValues& values, std::string& output);

    // Encrypted transfers.
    std::int32_t Transfer_V2(const CommandValues& values, std::string& output);
    std::int32_t Transfer_V3(const CommandValues& values, std::string& output);
    std::int32_t Transfer_V3_ACT(const std::string& activityId, const std::string& accountName,
                                 std::string& output);
    std::int32_t PublicDonation(const CommandValues& values, std::string& output);
    std::int32_t TransferPhone(const CommandValues& values, std::string& output);

    // Frequent accounts, applications and utilities.
    std::int32_t CommACCT_Set(const CommandValues& values, std::string& output);
    std::int32_t CommACCT_Add(const CommandValues& values, std::string& output);
    std::int32_t OlmarAppCert(const CommandValues& values, std::string& output);
    std::int32_t CardLess_Apply(const CommandValues& values, std::string& output);
    std::int32_t CardLess_Reset(const CommandValues& values, std::string& output);
    std::int32_t BondingDevice_Apply(const CommandValues& values, std::string& output);
    std::int32_t MimaHash(const std::string& text, std::string& output);

    // State, in construction order.
    CLog Log;
    IfdContext Ifd;
    std::array<char, kTextSize> MessageText{};
    std::array<char, kTextSize> LastErrorText{};
    SecretString CachedPinBlock;
    std::string PrimaryAccount;
    transactionForm Form;
    TextList AgreedAccounts;
    TextList CommonAccounts;
    CString BankListText;
    TextList BankListUpdates;
    std::string ResultText;
    std::string ReplyChoice;
    std::string ReplyDisplayOption;
    RequestRecord Request;
    std::string FraudWatchText;
};
