/*
 * Holds the constant rows that turn the one shared password dialog into three different services.
 * The dialog has a reference member for its row, so a row must outlive the dialog, which these
 * namespace-scope constants do. Template, pictures, length limits and texts belong together in a
 * row and change together.
 */
#pragma once

#include "resources/templates/PasswordInputIds.h"
#include "services/PasswordVariant.h"

// The rows of the service password dialogs.
namespace password_dialogs {

// clang-format off
inline constexpr PasswordVariant kCardLess{
    .templateId = 209,
    .passwordPicture = password_input::kCardLessPassword,
    .confirmPicture = password_input::kCardLessConfirm,
    .minDigits = 6, .maxDigits = 12, .passwordRules = true,
    .caption = u"無卡提款服務申請", .ownKeyFilter = true,
    .passwordFull = u"無卡提款密碼長度需為6至12位",
    .confirmFull = u"無卡提款密碼長度需為6至12位",
    .lengthWrong = u"無卡提款密碼需為6 至 12碼，請重新輸入",
    .mismatch = u"無卡提款密碼確認有誤，請重新輸入",
};

// With minimum and maximum both 6, six digits is the one length that fits, which is why the length
// message speaks only of too few.
inline constexpr PasswordVariant kAppCertificate{
    .templateId = 206,
    .passwordPicture = password_input::kServicePassword,
    .confirmPicture = password_input::kServiceConfirm,
    .minDigits = 6, .maxDigits = 6, .passwordRules = false,
    .caption = u"憑證申請", .ownKeyFilter = true,
    .passwordFull = u"轉入憑證下載密碼長度不得大於6位",
    .confirmFull = u"憑證下載密碼長度不得大於6位",
    .lengthWrong = u"憑證下載密碼不足6碼，請重新輸入",
    .mismatch = u"憑證下載密碼確認有誤，請重新輸入",
};

// The empty caption goes with ownKeyFilter false: the shared key filter shows its box with an
// empty caption too.
inline constexpr PasswordVariant kDeviceBinding{
    .templateId = 210,
    .passwordPicture = password_input::kServicePassword,
    .confirmPicture = password_input::kServiceConfirm,
    .minDigits = 6, .maxDigits = 6, .passwordRules = false,
    .caption = u"", .ownKeyFilter = false,
    .passwordFull = u"輸入設備綁定密碼長度不得大於6位",
    .confirmFull = u"設備綁定密碼長度不得大於6位",
    .lengthWrong = u"設備綁定密碼不足6碼，請重新輸入",
    .mismatch = u"設備綁定密碼確認有誤，請重新輸入",
};
// clang-format on

}  // namespace password_dialogs
