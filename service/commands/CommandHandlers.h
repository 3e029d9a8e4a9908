#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "session/ATMUtility.h"

// The command handlers: each works the session state for one command of the page. The
// dispatcher's table calls them; the protocol's tests link recording stand-ins instead.
namespace commands {

// Card control.
std::int32_t ConnectReader(CATMUtility& session);
std::int32_t DisConnectReader(CATMUtility& session);
std::int32_t ListReaders(CATMUtility& session, const std::string& challenge, std::string& answer,
                         TextList& readers);
std::int32_t CheckCardInsert(CATMUtility& session, const std::string& readerName, int& state);
std::int32_t ReConnectCard(CATMUtility& session, const std::string& readerName,
                           std::int16_t initialization);
std::int32_t ConnectCard(CATMUtility& session, const std::string& readerName);
std::int32_t DisConnectCard(CATMUtility& session, std::int16_t disposition);
std::int32_t CheckCardInOut(CATMUtility& session, const std::string& readerName);
std::int32_t VerifyPIN(CATMUtility& session, const std::string& pin);
std::int32_t ChangePassword(CATMUtility& session, const std::string& newPin);
std::int32_t IssuerId(CATMUtility& session, std::string& issuerId);
std::int32_t IssuerAccount(CATMUtility& session);
std::int32_t CardAccounts(CATMUtility& session, TextList& accounts);
// The card's accounts for a card flow: 8800 after a warning box (captioned with the title,
// code page 950) when they cannot be read or there are none. records (when given) receives the
// card record of each account listed.
std::int32_t CardAccountsChecked(CATMUtility& session, const std::string& title, TextList& accounts,
                                 std::vector<int>* records = nullptr);

// Commands with clear parameters; values[0] is request value 1.
std::int32_t Inquiry(CATMUtility& session, const CommandValues& values, std::string& output,
                     std::string& remark);
std::int32_t DadaAccount(CATMUtility& session, const CommandValues& values, std::string& output);
std::int32_t TransOLMAR(CATMUtility& session, const CommandValues& values, std::string& output);
std::int32_t TransMAC(CATMUtility& session, const CommandValues& values, std::string& output);
std::int32_t Transfer(CATMUtility& session, const CommandValues& values, std::string& output);
std::int32_t Tax(CATMUtility& session, const CommandValues& values, std::string& output);
std::int32_t DadaPayment(CATMUtility& session, const CommandValues& values, std::string& output);
std::int32_t AccountSetting(CATMUtility& session, const CommandValues& values, std::string& output);
std::int32_t WideFee(CATMUtility& session, const CommandValues& values, std::string& output);
std::int32_t VisaRenewal(CATMUtility& session, const CommandValues& values, std::string& output);
std::int32_t VisaActivate(CATMUtility& session, const CommandValues& values, std::string& output);
std::int32_t FidoVerify(CATMUtility& session, const CommandValues& values, std::string& output);
std::int32_t FidoVerifyOB(CATMUtility& session, const CommandValues& values, std::string& output);

// Encrypted transfers.
std::int32_t Transfer_V2(CATMUtility& session, const CommandValues& values, std::string& output);
std::int32_t Transfer_V3(CATMUtility& session, const CommandValues& values, std::string& output);
std::int32_t Transfer_V3_ACT(CATMUtility& session, const std::string& activityId,
                             const std::string& accountName, std::string& output);
std::int32_t PublicDonation(CATMUtility& session, const CommandValues& values, std::string& output);
std::int32_t TransferPhone(CATMUtility& session, const CommandValues& values, std::string& output);

// Frequent accounts, applications and utilities.
std::int32_t CommACCT_Set(CATMUtility& session, const CommandValues& values, std::string& output);
std::int32_t CommACCT_Add(CATMUtility& session, const CommandValues& values, std::string& output);
std::int32_t OlmarAppCert(CATMUtility& session, const CommandValues& values, std::string& output);
std::int32_t CardLess_Apply(CATMUtility& session, const CommandValues& values, std::string& output);
std::int32_t CardLess_Reset(CATMUtility& session, const CommandValues& values, std::string& output);
std::int32_t BondingDevice_Apply(CATMUtility& session, const CommandValues& values,
                                 std::string& output);
std::int32_t MimaHash(CATMUtility& session, const std::string& text, std::string& output);

}  // namespace commands
