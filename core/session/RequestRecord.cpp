/*
 * Decrypts the values of one request and cuts them into form fields and lists. Each public Decrypt
 * method hands its pieces, a slot table and a steps method to Decode, which empties the record,
 * decrypts the IV value, fills one text per slot and then runs the steps. The steps work on the
 * record's own Form and copy it to the caller's form last, so an exception while parsing leaves
 * that form alone. The request IV stays after the call, because EncryptReplyField encrypts reply
 * values under it.
 */
#include "session/RequestRecord.h"

#include <exception>

#include "crypto/CryptUtil.h"
#include "session/ResultCodes.h"
#include "session/SplitString.h"

namespace {

// One AES block, which is the IV length CBC needs whatever the key size.
constexpr std::size_t kIvSize = 16;

// The first 16 bytes of the IV parameter's plaintext, zero-padded.
std::string RequestIv(const std::string& plaintext) {
    // A plaintext of 5 bytes becomes those 5 and 11 zero bytes; one of 20 bytes loses its last 4.
    std::string iv = plaintext.substr(0, kIvSize);
    iv.resize(kIvSize, '\0');
    return iv;
}

}  // namespace

// Where the values after the IV parameter go, per variant.
const RequestRecord::Slot RequestRecord::kTransferSlots[] = {
    {&RequestRecord::BankUpdatesText, NullPiece::Decrypted},
    {&RequestRecord::ReaderBlock, NullPiece::Decrypted},
    {&RequestRecord::SessionIdText, NullPiece::Decrypted},
    {&RequestRecord::TerminalBlock, NullPiece::Decrypted},
    {&RequestRecord::PCodeText, NullPiece::Decrypted},
    {&RequestRecord::AgreedListText, NullPiece::Empty},
    {&RequestRecord::CommonListText, NullPiece::Empty},
    {&RequestRecord::AmountLimitText, NullPiece::Empty},
};
// Decode pairs slots with pieces by position, so the order here must match the order of the
// request pieces. There is no slot for the agreed and common lists, which therefore stay empty for
// this variant.
const RequestRecord::Slot RequestRecord::kPhoneTransferSlots[] = {
    {&RequestRecord::BankUpdatesText, NullPiece::Decrypted},
    {&RequestRecord::ReaderBlock, NullPiece::Decrypted},
    {&RequestRecord::SessionIdText, NullPiece::Decrypted},
    {&RequestRecord::TerminalBlock, NullPiece::Decrypted},
    {&RequestRecord::PCodeText, NullPiece::Decrypted},
    {&RequestRecord::AmountLimitText, NullPiece::Empty},
    {&RequestRecord::MobileBlock, NullPiece::Decrypted},
    {&RequestRecord::PreferentialTimesText, NullPiece::Zero},
};
const RequestRecord::Slot RequestRecord::kAccountListSlots[] = {
    {&RequestRecord::BankUpdatesText, NullPiece::Decrypted},
    {&RequestRecord::AccountListText, NullPiece::Empty},
    {&RequestRecord::MaxCountText, NullPiece::Decrypted},
};
const RequestRecord::Slot RequestRecord::kApplicationSlots[] = {
    {&RequestRecord::ReaderBlock, NullPiece::Decrypted},
    {&RequestRecord::SessionIdText, NullPiece::Decrypted},
    {&RequestRecord::TerminalBlock, NullPiece::Decrypted},
    {&RequestRecord::PCodeText, NullPiece::Decrypted},
    {&RequestRecord::TacIdText, NullPiece::Empty},
};
const RequestRecord::Slot RequestRecord::kBondingSlots[] = {
    {&RequestRecord::ReaderBlock, NullPiece::Decrypted},
    {&RequestRecord::SessionIdText, NullPiece::Decrypted},
    {&RequestRecord::TerminalBlock, NullPiece::Decrypted},
    {&RequestRecord::PCodeText, NullPiece::Decrypted},
    {&RequestRecord::TacIdText, NullPiece::Empty},
    {&RequestRecord::CustomerIdText, NullPiece::Decrypted},
};

std::int32_t RequestRecord::DecryptTransfer(const TransferPieces& pieces, transactionForm& form) {
    return Decode(pieces, kTransferSlots, rc::kDecryptFailure, &RequestRecord::TransferSteps,
                  &form);
}

std::int32_t RequestRecord::DecryptPhoneTransfer(const TransferPieces& pieces,
                                                 transactionForm& form) {
    return Decode(pieces, kPhoneTransferSlots, rc::kDecryptFailure, &RequestRecord::TransferSteps,
                  &form);
}

std::int32_t RequestRecord::DecryptAccountList(const AccountListPieces& pieces) {
    return Decode(pieces, kAccountListSlots, rc::kDecryptException,
                  &RequestRecord::AccountListSteps, nullptr);
}

std::int32_t RequestRecord::DecryptApplication(const ApplicationPieces& pieces,
                                               transactionForm& form) {
    return Decode(pieces, kApplicationSlots, rc::kDecryptFailure, &RequestRecord::ApplicationSteps,
                  &form);
}

std::int32_t RequestRecord::DecryptBonding(const BondingPieces& pieces, transactionForm& form) {
    return Decode(pieces, kBondingSlots, rc::kDecryptFailure, &RequestRecord::BondingSteps, &form);
}

// Slot i takes pieces[i + 1], because piece 0 is the IV value and has no slot. The failure code is
// the caller's choice, and form may be null as long as the steps method does not use it.
std::int32_t RequestRecord::Decode(std::span<const std::string_view> pieces,
                                   std::span<const Slot> slots, std::int32_t failure,
                                   void (RequestRecord::*steps)(transactionForm*),
                                   transactionForm* form) {
    Clear();
    // Guards the pieces[i + 1] access below; the record has already been emptied at this point.
    if (pieces.size() != slots.size() + 1) {
        return failure;
    }
    try {
        const CCryptUtil crypt;
        auto iv = crypt.AesDecryptHexA(pieces.front(), GetBuildSettings().FixedAesIV);
        // Ends the call before another value is decrypted. requestIV stays unset, so
        // EncryptReplyField then answers with an empty text.
        if (!iv) {
            return rc::kIvNotDecrypted;
        }
        requestIV = std::move(iv);
        const std::string requestIv = RequestIv(*requestIV);
        for (std::size_t i = 0; i < slots.size(); ++i) {
            const std::string_view piece = pieces[i + 1];
            std::string& text = this->*slots[i].text;
            // Only the exact text "null" in a slot marked Empty or Zero skips decryption; in a
            // Decrypted slot the same word is passed to AesDecryptHexB like other input.
            if (piece == "null" && slots[i].null != NullPiece::Decrypted) {
                text = slots[i].null == NullPiece::Zero ? "0" : "";
            } else {
                text = crypt.AesDecryptHexB(piece, requestIv);
            }
        }
        (this->*steps)(form);
        return rc::kOk;
    } catch (const std::exception&) {
        // A reader block of 5 characters ends here, for example: its account would start at 9,
        // past the end, and substr throws. Texts decrypted before the exception stay in the record
        // until the next Clear.
        return failure;
    }
}

// A variant fills only the texts in its own table, so without this the parse steps and CopyToForm
// would pick up values from an earlier request.
void RequestRecord::Clear() {
    Form = transactionForm{};
    for (std::string* text :
         {&BankUpdatesText, &ReaderBlock, &SessionIdText, &TerminalBlock, &PCodeText,
          &AgreedListText, &CommonListText, &AmountLimitText, &AccountListText, &MaxCountText,
          &TacIdText, &CustomerIdText, &MobileBlock, &PreferentialTimesText, &MaxCount}) {
        text->clear();
    }
    requestIV.reset();
    BankUpdates.clear();
    AgreedList.clear();
    CommonList.clear();
}

void RequestRecord::TransferSteps(transactionForm* form) {
    ApplyToForm(*form);
}

// Serves both transfer variants, since each parser skips an empty text: a plain transfer has no
// mobile block and a phone transfer no agreed or common list. ParseBlocks can throw on a short
// block, so the copy must stay last.
void RequestRecord::ApplyToForm(transactionForm& form) {
    SplitList0();
    ParseBlocks();
    SplitList6();
    SplitList7();
    ParseAmountLimits();
    ParseMobileBlock();
    CopyToForm(form);
}

// Decode passes a null form on this path, so the parameter must not be used. The accounts end up
// in CommonList, not in a list of their own.
void RequestRecord::AccountListSteps(transactionForm* /*form*/) {
    SplitList0();
    SplitList9();
    MaxCount = MaxCountText;
}

void RequestRecord::ApplicationSteps(transactionForm* form) {
    ParseBlocks();
    Form.TAC_ID = TacIdText;
    CopyToForm(*form);
}

void RequestRecord::BondingSteps(transactionForm* form) {
    // Set before ApplicationSteps, which finishes by copying Form to the caller.
    Form.CustomerId = CustomerIdText;
    ApplicationSteps(form);
}

void RequestRecord::CopyToForm(transactionForm& form) const {
    for (const FormField& field : FormFields()) {
        if (field.copied) {
            CopyField(Form, form, field);
        }
    }
    // Only the phone transfer has a slot for this text; after the other variants it is empty and
    // replaces whatever count the form held.
    form.PreferentialTimes = PreferentialTimesText;
}

std::string RequestRecord::EncryptReplyField(std::string_view text) const {
    if (!requestIV) {
        return {};
    }
    try {
        const CCryptUtil crypt;
        return crypt.AesEncryptHexB(text, RequestIv(*requestIV));
    } catch (const std::exception&) {
        // An exception during encryption also gives an empty text and does not reach the caller.
        return {};
    }
}

// The parse steps. std::string::substr throws std::out_of_range for a field that starts past the
// end of its block; a field that starts at the end is empty.

void RequestRecord::ParseBlocks() {
    ParseReaderBlock();
    if (!SessionIdText.empty()) {
        Form.sessionId = SessionIdText;
    }
    ParseIfdBlock();
    if (!PCodeText.empty()) {
        Form.P_CODE = PCodeText;
    }
}

void RequestRecord::SplitList0() {
    if (!BankUpdatesText.empty()) {
        SplitString(BankUpdatesText, "#", BankUpdates);
    }
}

void RequestRecord::ParseReaderBlock() {
    if (ReaderBlock.empty()) {
        return;
    }
    // Fixed layout: 1 character of reader type, 8 of issuer id, 16 of account, then the reader
    // name. Exactly 25 characters give an empty name; 24 or fewer throw.
    Form.readerType = ReaderBlock.substr(0, 1);
    Form.IssuerId = ReaderBlock.substr(1, 8);
    Form.OutAccount = ReaderBlock.substr(9, 16);
    Form.readerName = ReaderBlock.substr(25);
}

void RequestRecord::ParseIfdBlock() {
    if (TerminalBlock.empty()) {
        return;
    }
    // Cut at 0, 8, 16 and 24, which makes 38 characters in full. Fewer than 24 throw, while 24 to
    // 37 give an empty or shortened transTime without an error.
    Form.IFD_ID = TerminalBlock.substr(0, 8);
    Form.IFDCheckCode = TerminalBlock.substr(8, 8);
    Form.AgencyNumber = TerminalBlock.substr(16, 8);
    Form.transTime = TerminalBlock.substr(24, 14);
    // The tail is optional: a block of 38 characters leaves DADAAccount as it was, one of 42 gives
    // it 4 characters.
    if (TerminalBlock.size() > 38) {
        Form.DADAAccount = TerminalBlock.substr(38, 8);
    }
}

void RequestRecord::SplitList6() {
    // SplitString appends, and ApplyToForm can be called without the Clear in Decode, so the list
    // is emptied here to avoid doubled entries.
    AgreedList.clear();
    if (!AgreedListText.empty()) {
        SplitString(AgreedListText, "#", AgreedList);
    }
}

void RequestRecord::SplitList7() {
    CommonList.clear();
    if (!CommonListText.empty()) {
        SplitString(CommonListText, "#", CommonList);
    }
}

void RequestRecord::SplitList9() {
    CommonList.clear();
    if (!AccountListText.empty()) {
        SplitString(AccountListText, "#", CommonList);
    }
}

void RequestRecord::ParseAmountLimits() {
    if (AmountLimitText.empty()) {
        return;
    }
    std::string_view limits = AmountLimitText;
    // Trailing '#' go first, so "100$200##" becomes "100$200". For a text of '#' alone the search
    // gives npos, and npos + 1 wraps to 0, leaving an empty view.
    limits = limits.substr(0, limits.find_last_not_of('#') + 1);
    const std::size_t dollar = limits.find('$');
    if (dollar == std::string_view::npos) {
        // Without a '$' the whole text is the second limit: "300" gives "0" and "300".
        Form.AGSELFAMT = "0";
        Form.NAGSELFAMT = limits;
        return;
    }
    // Only the first '$' cuts: "1$2$3" gives "1" and "2$3".
    Form.AGSELFAMT = limits.substr(0, dollar);
    Form.NAGSELFAMT = limits.substr(dollar + 1);
}

void RequestRecord::ParseMobileBlock() {
    if (MobileBlock.empty()) {
        return;
    }
    std::vector<std::string> parts;
    SplitString(MobileBlock, "#", parts);
    // All three fields are set or none. SplitString drops empty later pieces, so "a#b#" yields two
    // and changes nothing.
    if (parts.size() == 3) {
        Form.mobileBank = parts[0];
        Form.mobileNo = parts[1];
        Form.mobileName = parts[2];
    }
}
