/*
 * Binds each service dialog to its constant row; everything else comes from the base class.
 */
#include "services/ServicePasswordDialogs.h"

#include "services/PasswordVariants.h"

CardLessApply::CardLessApply() : PasswordInputDialog(password_dialogs::kCardLess) {}

COLMARAppCert::COLMARAppCert() : PasswordInputDialog(password_dialogs::kAppCertificate) {}

BondingMobileDevice::BondingMobileDevice()
    : PasswordInputDialog(password_dialogs::kDeviceBinding) {}
