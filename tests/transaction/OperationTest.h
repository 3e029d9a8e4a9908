#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "support/DevelopmentPeer.h"
#include "support/FakeReaderTest.h"
#include "transaction/Transaction.h"

// An operation of the engine on the in-process fake, with the postal card connected.
class OperationTest : public FakeReaderTest {
protected:
    // PINs that no other text of a case holds, so a trace that held one would show.
    static constexpr const char* kPostalPin = "907153";
    static constexpr const char* kBankPin = "864209";

    OperationTest() { UseCard(Postal()); }
    // The card goes before the session that the base closes through the fake.
    ~OperationTest() override { fake.RemoveCard(kReader); }

    static cardsim::CardProfile Postal() {
        cardsim::CardProfile profile = cardsim::PostalCard();
        profile.pin = kPostalPin;
        return profile;
    }
    static cardsim::CardProfile Bank() {
        cardsim::CardProfile profile = cardsim::BankCard();
        profile.pin = kBankPin;
        return profile;
    }

    // The values the commands give every transaction.
    static transactionForm PageForm() {
        transactionForm form;
        form.sessionId = "SESSION-0123456789ABCDEF";
        form.transTime = "20240102030405";
        form.IFD_ID = "ATM00042";
        form.IFDCheckCode = "12345678";
        form.PIN = kPostalPin;
        form.AccountIndex = "01";
        form.transAmount = "1000";
        form.DepositBank = "81200000";
        form.DepositAccount = "12345678901234";
        return form;
    }

    // Puts a card of the profile in the reader and connects to it.
    void UseCard(cardsim::CardProfile profile) {
        fake.RemoveCard(kReader);
        other = std::make_unique<cardsim::FinancialCard>(std::move(profile));
        fake.InsertCard(kReader, *other);
        ASSERT_EQ(IFD_ConnectCard(ifd, kReaderName), 0);
        Forget();
        other->ClearEvents();
    }

    cardsim::FinancialCard& Card() { return *other; }

    bool SentStartingWith(std::string_view prefix) const {
        for (const std::string& command : Sent()) {
            if (command.starts_with(prefix)) {
                return true;
            }
        }
        return false;
    }
    bool VerifySent() const { return SentStartingWith("0020"); }
    bool WriteSent() const { return SentStartingWith("00E2"); }

    // The record of the write as hexadecimal text; empty when none was sent.
    std::string WrittenRecord() const {
        for (const std::string& command : Sent()) {
            if (command.starts_with("00E21080")) {
                return command.substr(10, command.size() - 12);
            }
        }
        return {};
    }

    // The message sealed into output, checked: it opens with the development key, its MAC line
    // is right and the card's TAC is over the record it received under the serial number.
    std::string Opened(const std::string& output, const transactionForm& form,
                       std::uint32_t serial) {
        const auto envelope = DevelopmentPeer().OpenEnvelope(output);
        if (!envelope.has_value()) {
            ADD_FAILURE() << "the output does not open";
            return {};
        }
        EXPECT_TRUE(envelope->macRight);
        EXPECT_EQ(form.SNUM, cardsim::FinancialCard::SerialText(serial));
        EXPECT_EQ(form.TSAC, HexOf(Card().ComputeTac(serial, HexBytes(WrittenRecord()))));
        return envelope->text;
    }

    // The text between the two tags of the element in a message.
    static std::string Element(std::string_view message, std::string_view tag) {
        const std::string open = "<" + std::string(tag) + ">";
        const std::size_t start = message.find(open);
        if (start == std::string_view::npos) {
            return "(none)";
        }
        const std::size_t end = message.find("</" + std::string(tag) + ">", start);
        return std::string(message.substr(start + open.size(), end - start - open.size()));
    }

    // The bytes of the record from offset, as text.
    static std::string RecordText(const std::string& recordHex, std::size_t offset,
                                  std::size_t width) {
        const cardsim::Bytes bytes = HexBytes(recordHex.substr(2 * offset, 2 * width));
        return std::string(bytes.begin(), bytes.end());
    }

    bool TraceHoldsPin() const {
        const std::string text = trace.Text();
        return text.find(kPostalPin) != std::string::npos ||
               text.find(kBankPin) != std::string::npos;
    }

    std::unique_ptr<cardsim::FinancialCard> other;
};
