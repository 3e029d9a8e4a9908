#pragma once

#include <string>
#include <utility>

#include "cardsim/FinancialCard.h"
#include "pcsc/Pcsc.h"
#include "support/FakePcsc.h"

// The postal demo card with another PIN: one that no other value of a test holds, unlike the demo
// card's own (its accounts hold 123456), so that output holding it shows.
inline cardsim::CardProfile PostalCardWithPin(std::string pin) {
    cardsim::CardProfile profile = cardsim::PostalCard();
    profile.pin = std::move(pin);
    return profile;
}

// The in-process card stack with one card: the fake of PC/SC installed for the object's life,
// the reader "Fake Reader 0", and a demo card (the postal one unless given) in it.
struct FakeCardStack {
    static constexpr const char16_t* kReader = u"Fake Reader 0";
    static constexpr const char* kReaderName = "Fake Reader 0";

    explicit FakeCardStack(cardsim::CardProfile profile = cardsim::PostalCard())
        : card(std::move(profile)) {
        fake.AddReader(kReader);
        fake.InsertCard(kReader, card);
    }

    FakePcsc fake;
    platform::ScopedPcsc usePcsc{fake};
    cardsim::FinancialCard card;
};
