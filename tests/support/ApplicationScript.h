#pragma once

#include <string>

#include "window/HeadlessHost.h"

// The service application commands as the page asks for them, and a customer who types the
// service password into their dialog on the headless host.
namespace application_script {

inline constexpr const char* kRequestIv = "Req-IV-16-bytes!";
inline constexpr const char* kActivity =
    "\xE8\xA1\x8C\xE5\x8B\x95\xE8\xA3\x9D\xE7\xBD\xAE";  // 行動裝置
inline constexpr const char16_t* kPostalLabel = u"雲岫驛站帳號 \n\rOlmar A/C";
// The confirmation of an application: its template, buttons and labels.
inline constexpr int kConfirmTemplate = 207;
inline constexpr int kConfirmButton = 1019;
inline constexpr int kConfirmCancel = 1020;
inline constexpr int kActivityLabel = 1067;
inline constexpr int kAccountLabel = 1069;

struct Row {
    const char* command;
    int passwordTemplate;
    int passwordPicture;
    int confirmPicture;
    const char16_t* title;
    bool resets;
    bool bonding;
    const char16_t* label;
    const char* password;
};

inline const Row kRows[] = {
    {"OlmarAppCert", 206, 1065, 1066, u"補發瀚岳行動憑證", false, false, kPostalLabel, "246802"},
    {"CardLess_Reset", 209, 1070, 1071, u"無卡提款密碼重設", true, false, kPostalLabel, "135790"},
    {"CardLess_Apply", 209, 1070, 1071, u"無卡提款服務申請", true, false, kPostalLabel, "135790"},
    {"BondingDevice_Apply", 210, 1065, 1066, u"申請設備綁定密碼", true, true, u"晶片金融卡卡號",
     "975318"},
};

// What a request names; the defaults are those of the postal demo card.
struct RequestValues {
    std::string readerName;
    std::string readerType = "2";
    std::string issuerId = "70000010";
    std::string account = "0000012345678908";
    std::string ivParameter;  // empty: the request IV's, as the page encrypts it
    std::string pCode = "P611A1";
    std::string tacId = "2567";
    std::string customerId = "A123456789";
    std::string text = kActivity;
};

// The request text, each value encrypted as the page does, the confirmation text in clear.
std::string Request(const Row& row, const RequestValues& values);

// Types the row's password twice, the PIN unless it is empty and the verification code, and
// confirms.
void TypePassword(platform::ScriptedWindow& window, const Row& row, const std::string& pin);

}  // namespace application_script
