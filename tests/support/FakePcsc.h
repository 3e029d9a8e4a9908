#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "cardsim/FinancialCard.h"
#include "pcsc/Pcsc.h"

// An in-process resource manager for tests: readers that hold simulated cards, contexts, card
// handles with exclusive sharing, and the lists it allocates, all checked as pcsc-lite checks
// them. Faults the real stack cannot make are injected per call: the next call of a kind fails,
// or something happens just before it (a reader that vanishes mid-call), or the next transmit
// gets a given answer. Every call is recorded.
class FakePcsc final : public platform::Pcsc {
public:
    enum class Call {
        EstablishContext,
        ReleaseContext,
        ListReaders,
        FreeMemory,
        Connect,
        Reconnect,
        Disconnect,
        Status,
        GetStatusChange,
        Transmit,
    };

    struct Record {
        Call call;
        std::int32_t result;
        std::uint32_t mode = 0;  // disposition, initialisation or share mode
        cardsim::Bytes command;  // of a transmit
    };

    // The card status pcsc-lite reports for a powered card: present, powered, negotiable.
    static constexpr std::uint32_t kCardStatus = 0x0034;

    FakePcsc() = default;
    FakePcsc(const FakePcsc&) = delete;
    FakePcsc& operator=(const FakePcsc&) = delete;

    void AddReader(const CString& name);
    // The reader is gone: it is no longer listed and its connections fail.
    void RemoveReader(const CString& name);
    // The card stays the test's; it is powered on when inserted.
    void InsertCard(const CString& reader, cardsim::FinancialCard& card);
    void RemoveCard(const CString& reader);
    // The event state a status-change query reports for the reader from now on, in place of
    // its card's presence.
    void SetEventState(const CString& reader, std::uint32_t state);

    // The next call of that kind returns result and does nothing else.
    void FailNext(Call call, std::int32_t result);
    // The action runs just before the next call of that kind, which then goes on.
    void BeforeNext(Call call, std::function<void()> action);
    // The next transmit that reaches a card with a command that begins with prefix (any
    // command when it is empty) is answered with these bytes; the card sees nothing of it.
    void AnswerNext(cardsim::Bytes prefix, cardsim::Bytes answer);
    // The next transmit with a command that begins with prefix fails with result.
    void FailTransmit(cardsim::Bytes prefix, std::int32_t result);

    const std::vector<Record>& Calls() const { return calls_; }
    std::vector<Call> CallKinds() const;
    // The commands transmitted to cards, in order.
    std::vector<cardsim::Bytes> Commands() const;
    void ClearCalls() { calls_.clear(); }

    std::size_t OpenContexts() const { return contexts_.size(); }
    std::size_t OpenCards() const { return cards_.size(); }
    std::size_t OpenLists() const { return lists_.size(); }

    std::int32_t EstablishContext(std::uint32_t scope, platform::PcscContext& context) override;
    std::int32_t ReleaseContext(platform::PcscContext context) override;
    std::int32_t ListReaders(platform::PcscContext context, std::vector<CString>& names,
                             platform::PcscMemory& memory) override;
    std::int32_t FreeMemory(platform::PcscContext context, platform::PcscMemory memory) override;
    std::int32_t Connect(platform::PcscContext context, const CString& reader,
                         std::uint32_t shareMode, std::uint32_t preferredProtocols,
                         platform::PcscCard& card, std::uint32_t& activeProtocol) override;
    std::int32_t Reconnect(platform::PcscCard card, std::uint32_t shareMode,
                           std::uint32_t preferredProtocols, std::uint32_t initialization,
                           std::uint32_t& activeProtocol) override;
    std::int32_t Disconnect(platform::PcscCard card, std::uint32_t disposition) override;
    std::int32_t Status(platform::PcscCard card, CString& readerName, std::uint32_t& state,
                        std::uint32_t& protocol, std::span<std::uint8_t> atr,
                        std::size_t& atrLength) override;
    std::int32_t GetStatusChange(platform::PcscContext context, std::uint32_t timeoutMs,
                                 std::span<platform::PcscReaderState> readers) override;
    std::int32_t Transmit(platform::PcscCard card, std::uint32_t protocol,
                          std::span<const std::uint8_t> command, std::span<std::uint8_t> response,
                          std::size_t& responseLength) override;

private:
    struct Reader {
        cardsim::FinancialCard* card = nullptr;
        std::uint32_t insertion = 0;  // counts insertions, so a handle knows its card
        std::optional<std::uint32_t> eventState;
    };
    struct Connection {
        platform::PcscContext context;
        CString reader;
        std::uint32_t insertion;
        std::uint32_t shareMode;
        std::uint32_t protocol;
    };

    // Consumes the injections of a call; a result when the call is to fail.
    std::optional<std::int32_t> Injected(Call call);
    std::int32_t Recorded(Call call, std::int32_t result, std::uint32_t mode = 0,
                          cardsim::Bytes command = {});
    // The card of a connection, or the error a call on it gets.
    std::int32_t CardOf(platform::PcscCard handle, cardsim::FinancialCard*& card);
    // Whether a connection other than except stands in the way of one with that share mode.
    bool Conflicts(const CString& reader, std::uint32_t shareMode, platform::PcscCard except) const;
    static void Dispose(cardsim::FinancialCard& card, std::uint32_t disposition);

    std::map<CString, Reader> readers_;
    std::set<platform::PcscContext> contexts_;
    std::map<platform::PcscCard, Connection> cards_;
    std::map<const void*, std::unique_ptr<std::vector<CString>>> lists_;
    std::map<Call, std::deque<std::int32_t>> failures_;
    std::map<Call, std::deque<std::function<void()>>> actions_;
    struct Scripted {
        cardsim::Bytes prefix;
        cardsim::Bytes answer;
        std::int32_t failure = 0;
    };
    std::deque<Scripted> scripted_;
    std::vector<Record> calls_;
    std::intptr_t nextHandle_ = 0x1000;
    std::uint32_t insertions_ = 0;
};
