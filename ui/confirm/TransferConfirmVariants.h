#pragma once

#include "confirm/TransferConfirm.h"

// The transfer confirmations by what they show; each takes its template's variant.

// From, to and amount (template 193).
class CTransFConfirm : public CTransferConfirm {
public:
    CTransFConfirm();
};

// With the remarks: 214 both, 215 the remark to the other party, 216 the remark to oneself.
class CTransFConfirmEx : public CTransferConfirm {
public:
    explicit CTransFConfirmEx(UINT templateId);
};

// As CTransFConfirmEx with the transferee's account name: 224, 225, 226.
class CTransFConfirmNameEx : public CTransferConfirm {
public:
    explicit CTransFConfirmNameEx(UINT templateId);
};

// With the transferee's account name (template 223).
class CTransFConfirmName : public CTransferConfirm {
public:
    CTransFConfirmName();
};

// A transfer to a mobile number: 218 from a postal card, 219 from a bank card (only the remark to
// the other party shown).
class CTransFConfirmPhone : public CTransferConfirm {
public:
    explicit CTransFConfirmPhone(UINT templateId);
};

// The variant of a template, or null for a template that is no transfer confirmation.
const TransferConfirmVariant* FindTransferConfirmVariant(UINT templateId);
