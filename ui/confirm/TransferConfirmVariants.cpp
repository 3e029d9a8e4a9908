/*
 * Keeps one constant table of confirmation dialogs, keyed by template number, and builds each
 * dialog class from its row. A constructor gives VariantOf its template number and the numbers it
 * accepts; VariantOf looks the row up and passes a reference on to the CTransferConfirm base. The
 * table has static storage, so these references and the pointers from FindTransferConfirmVariant
 * stay valid for the whole run.
 */
#include "confirm/TransferConfirmVariants.h"

#include <initializer_list>
#include <stdexcept>

namespace {

constexpr const char16_t* kInit = u"call OnInitDialog In CTransFConfirm";
constexpr const char16_t* kInitEx = u"call OnInitDialog In CTransFConfirmEx\n";
constexpr const char16_t* kInitNameEx = u"call OnInitDialog In CTransFConfirmNameEx\n";
constexpr const char16_t* kInitName = u"call OnInitDialog In CTransFConfirmName";
constexpr const char16_t* kInitPhone = u"call OnInitDialog In CTransFConfirmPhone";
constexpr const char16_t* kConfirm = u"call BtnConfirm In CTransFConfirm\n";
constexpr const char16_t* kConfirmName = u"call BtnConfirm In CTransFConfirmName\n";
constexpr const char16_t* kConfirmPhone = u"call BtnConfirm In CTransFConfirmPhone\n";

// template, remark mask, account name, phone, traces
constexpr TransferConfirmVariant kVariants[] = {
    {193, 0, false, false, kInit, kConfirm, u"TransFConfirm"},
    {214, 3, false, false, kInitEx, kConfirm, u"TransFConfirmEx"},
    {215, 2, false, false, kInitEx, kConfirm, u"TransFConfirmEx"},
    {216, 1, false, false, kInitEx, kConfirm, u"TransFConfirmEx"},
    {224, 3, true, false, kInitNameEx, kConfirm, u"TransFConfirmEx"},
    {225, 2, true, false, kInitNameEx, kConfirm, u"TransFConfirmEx"},
    {226, 1, true, false, kInitNameEx, kConfirm, u"TransFConfirmEx"},
    {223, 0, true, false, kInitName, kConfirmName, u"TransFConfirm"},
    {218, 3, false, true, kInitPhone, kConfirmPhone, u"CTransFConfirmPhone"},
    {219, 3, false, true, kInitPhone, kConfirmPhone, u"CTransFConfirmPhone"},
};

// The variant of a template among the given ones; a programming error otherwise.
const TransferConfirmVariant& VariantOf(UINT templateId, std::initializer_list<UINT> allowed) {
    // A number the class accepts but the table lacks leaves this null and ends in the throw below,
    // just like a number of another class.
    const TransferConfirmVariant* variant = FindTransferConfirmVariant(templateId);
    for (const UINT id : allowed) {
        if (variant != nullptr && id == templateId) {
            return *variant;
        }
    }
    // Template 224 has a row, but CTransFConfirmEx allows only 214, 215 and 216, so it ends here,
    // before the base is constructed.
    throw std::invalid_argument("not a template of this confirmation");
}

}  // namespace

const TransferConfirmVariant* FindTransferConfirmVariant(UINT templateId) {
    // The first match wins, so a template number must stay unique in kVariants.
    for (const TransferConfirmVariant& variant : kVariants) {
        if (variant.templateId == templateId) {
            return &variant;
        }
    }
    return nullptr;
}

CTransFConfirm::CTransFConfirm() : CTransferConfirm(VariantOf(193, {193})) {}

// The remark mask of the row tells the three apart: 3 for 214 sets both bits, 2 for 215 and 1 for
// 216 one each.
CTransFConfirmEx::CTransFConfirmEx(UINT templateId)
    : CTransferConfirm(VariantOf(templateId, {214, 215, 216})) {}

CTransFConfirmNameEx::CTransFConfirmNameEx(UINT templateId)
    : CTransferConfirm(VariantOf(templateId, {224, 225, 226})) {}

CTransFConfirmName::CTransFConfirmName() : CTransferConfirm(VariantOf(223, {223})) {}

CTransFConfirmPhone::CTransFConfirmPhone(UINT templateId)
    : CTransferConfirm(VariantOf(templateId, {218, 219})) {}
