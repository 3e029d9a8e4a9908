/*
 * Answers the PC/SC calls from in-memory maps of readers, contexts and connections, with simulated
 * cards behind them. Each call takes its injected action and failure before any check, then
 * validates handles and arguments, then changes state, and returns through Recorded so that the
 * log has every outcome. A connection holds its reader's name and an insertion number rather than
 * a card pointer, so pulling or swapping a card invalidates it without touching it. Contexts and
 * connections draw their handles from one counter, so a handle of one kind is never valid as the
 * other.
 */
#include "support/FakePcsc.h"

#include <algorithm>
#include <memory>

namespace pcsc = platform::pcsc;

void FakePcsc::AddReader(const CString& name) {
    // Indexing creates an empty reader for a new name; a known one keeps its card and event state.
    readers_[name];
}

void FakePcsc::RemoveReader(const CString& name) {
    // Connections to the reader stay in cards_, so OpenCards still counts them until they are
    // disconnected or their context is released.
    readers_.erase(name);
}

void FakePcsc::InsertCard(const CString& reader, cardsim::FinancialCard& card) {
    Reader& slot = readers_[reader];
    slot.card = &card;
    // The count runs across all readers and starts at 1. Putting the same card back gives it a new
    // number, so a connection made at insertion 1 fails once the slot says 2.
    slot.insertion = ++insertions_;
    card.PowerOn();
}

void FakePcsc::RemoveCard(const CString& reader) {
    const auto found = readers_.find(reader);
    // An unknown reader is ignored. A forced event state survives the removal, since only the card
    // and its number are cleared.
    if (found != readers_.end()) {
        found->second.card = nullptr;
        found->second.insertion = 0;
    }
}

void FakePcsc::SetEventState(const CString& reader, std::uint32_t state) {
    // Like InsertCard, this creates the reader if it is missing, and it is then listed.
    readers_[reader].eventState = state;
}

void FakePcsc::FailNext(Call call, std::int32_t result) {
    // Results queue per kind of call: two set for Connect are taken by the next two Connects, in
    // order.
    failures_[call].push_back(result);
}

void FakePcsc::BeforeNext(Call call, std::function<void()> action) {
    actions_[call].push_back(std::move(action));
}

void FakePcsc::AnswerNext(cardsim::Bytes prefix, cardsim::Bytes answer) {
    // The 0 marks the entry as an answer; Transmit tells answers from failures by it.
    scripted_.push_back({std::move(prefix), std::move(answer), 0});
}

void FakePcsc::FailTransmit(cardsim::Bytes prefix, std::int32_t result) {
    // Shares one queue with AnswerNext, so when both match a command the entry added first is
    // used.
    scripted_.push_back({std::move(prefix), {}, result});
}

std::vector<FakePcsc::Call> FakePcsc::CallKinds() const {
    std::vector<Call> kinds;
    for (const Record& record : calls_) {
        kinds.push_back(record.call);
    }
    return kinds;
}

std::vector<cardsim::Bytes> FakePcsc::Commands() const {
    std::vector<cardsim::Bytes> commands;
    for (const Record& record : calls_) {
        // The result is not looked at, so commands that failed or got a scripted answer are in the
        // list too.
        if (record.call == Call::Transmit) {
            commands.push_back(record.command);
        }
    }
    return commands;
}

std::optional<std::int32_t> FakePcsc::Injected(Call call) {
    // At most one action and one failure are taken per call, and both can fall on the same call.
    auto& actions = actions_[call];
    if (!actions.empty()) {
        const std::function<void()> action = std::move(actions.front());
        // Removed before it runs, so an action that calls the fake again or queues another action
        // does not meet itself in the queue.
        actions.pop_front();
        action();
    }
    // Read after the action has run, so a failure that the action queues already hits this call.
    auto& failures = failures_[call];
    if (failures.empty()) {
        return std::nullopt;
    }
    const std::int32_t result = failures.front();
    failures.pop_front();
    return result;
}

// Hands the result back unchanged, so a caller can log and return in one statement.
std::int32_t FakePcsc::Recorded(Call call, std::int32_t result, std::uint32_t mode,
                                cardsim::Bytes command) {
    calls_.push_back({call, result, mode, std::move(command)});
    return result;
}

// The order of the checks decides the error: an unknown handle first, then a vanished reader, then
// a card that is out or was inserted later than the connection. The card pointer is written only
// on success.
std::int32_t FakePcsc::CardOf(platform::PcscCard handle, cardsim::FinancialCard*& card) {
    const auto connection = cards_.find(handle);
    if (connection == cards_.end()) {
        return pcsc::kInvalidHandle;
    }
    const auto reader = readers_.find(connection->second.reader);
    if (reader == readers_.end()) {
        return pcsc::kReaderUnavailable;
    }
    if (reader->second.card == nullptr ||
        reader->second.insertion != connection->second.insertion) {
        return pcsc::kRemovedCard;
    }
    card = reader->second.card;
    return pcsc::kSuccess;
}

// Two connections to one reader can coexist only if both are not exclusive. Handles start at
// 0x1000, so 0 as the exception leaves no connection out.
bool FakePcsc::Conflicts(const CString& reader, std::uint32_t shareMode,
                         platform::PcscCard except) const {
    return std::any_of(cards_.begin(), cards_.end(), [&](const auto& entry) {
        return entry.first != except && entry.second.reader == reader &&
               (shareMode == pcsc::kShareExclusive ||
                entry.second.shareMode == pcsc::kShareExclusive);
    });
}

void FakePcsc::Dispose(cardsim::FinancialCard& card, std::uint32_t disposition) {
    switch (disposition) {
        case pcsc::kLeaveCard:
            break;
        case pcsc::kResetCard:
            card.Reset();
            break;
        // Any other disposition cycles the power; the card stays in its slot and ends powered on,
        // ready for the next connection.
        default:
            card.PowerOff();
            card.PowerOn();
            break;
    }
}

std::int32_t FakePcsc::EstablishContext(std::uint32_t scope, platform::PcscContext& context) {
    if (const auto failure = Injected(Call::EstablishContext)) {
        return Recorded(Call::EstablishContext, *failure);
    }
    if (scope != pcsc::kScopeUser) {
        return Recorded(Call::EstablishContext, pcsc::kInvalidValue);
    }
    context = nextHandle_++;
    contexts_.insert(context);
    return Recorded(Call::EstablishContext, pcsc::kSuccess);
}

std::int32_t FakePcsc::ReleaseContext(platform::PcscContext context) {
    if (const auto failure = Injected(Call::ReleaseContext)) {
        return Recorded(Call::ReleaseContext, *failure);
    }
    // Erasing doubles as the check: a handle that is unknown or already released removes nothing
    // and gets the error.
    if (contexts_.erase(context) == 0) {
        return Recorded(Call::ReleaseContext, pcsc::kInvalidHandle);
    }
    // The context's connections end with it; their cards are left as they are.
    std::erase_if(cards_, [&](const auto& entry) { return entry.second.context == context; });
    return Recorded(Call::ReleaseContext, pcsc::kSuccess);
}

std::int32_t FakePcsc::ListReaders(platform::PcscContext context, std::vector<CString>& names,
                                   platform::PcscMemory& memory) {
    if (const auto failure = Injected(Call::ListReaders)) {
        return Recorded(Call::ListReaders, *failure);
    }
    // Context 0 passes without a lookup here and in FreeMemory; any other value must be open.
    if (context != 0 && contexts_.count(context) == 0) {
        return Recorded(Call::ListReaders, pcsc::kInvalidHandle);
    }
    if (readers_.empty()) {
        return Recorded(Call::ListReaders, pcsc::kNoReadersAvailable);
    }
    names.clear();
    // The map is sorted, so readers come out by name and not in the order they were added.
    for (const auto& [name, reader] : readers_) {
        names.push_back(name);
    }
    // This copy serves as the allocation the caller has to give back. lists_ owns it under its own
    // address, which moving the pointer does not change, and OpenLists counts those not yet freed.
    auto list = std::make_unique<std::vector<CString>>(names);
    memory = list.get();
    lists_[memory] = std::move(list);
    return Recorded(Call::ListReaders, pcsc::kSuccess);
}

std::int32_t FakePcsc::FreeMemory(platform::PcscContext context, platform::PcscMemory memory) {
    if (const auto failure = Injected(Call::FreeMemory)) {
        return Recorded(Call::FreeMemory, *failure);
    }
    if (context != 0 && contexts_.count(context) == 0) {
        return Recorded(Call::FreeMemory, pcsc::kInvalidHandle);
    }
    // Erasing the entry also destroys the list, so freeing the same address twice gets the error
    // the second time.
    if (lists_.erase(memory) == 0) {
        return Recorded(Call::FreeMemory, pcsc::kInvalidParameter);
    }
    return Recorded(Call::FreeMemory, pcsc::kSuccess);
}

std::int32_t FakePcsc::Connect(platform::PcscContext context, const CString& reader,
                               std::uint32_t shareMode, std::uint32_t preferredProtocols,
                               platform::PcscCard& card, std::uint32_t& activeProtocol) {
    // The share mode is logged on every path, so a test can see what was asked for even when the
    // call failed.
    if (const auto failure = Injected(Call::Connect)) {
        return Recorded(Call::Connect, *failure, shareMode);
    }
    // Context 0 is refused here, because it is never in contexts_.
    if (contexts_.count(context) == 0) {
        return Recorded(Call::Connect, pcsc::kInvalidHandle, shareMode);
    }
    const auto slot = readers_.find(reader);
    if (slot == readers_.end()) {
        return Recorded(Call::Connect, pcsc::kUnknownReader, shareMode);
    }
    if (slot->second.card == nullptr) {
        return Recorded(Call::Connect, pcsc::kNoSmartcard, shareMode);
    }
    if (Conflicts(reader, shareMode, 0)) {
        return Recorded(Call::Connect, pcsc::kSharingViolation, shareMode);
    }
    // T=1 is the one protocol on offer. It is tested as a bit, so a caller that also allows others
    // still connects.
    if ((preferredProtocols & pcsc::kProtocolT1) == 0) {
        return Recorded(Call::Connect, pcsc::kProtoMismatch, shareMode);
    }
    card = nextHandle_++;
    activeProtocol = pcsc::kProtocolT1;
    // The slot's insertion number is copied here; CardOf later compares it to notice that the card
    // has changed.
    cards_[card] = {context, reader, slot->second.insertion, shareMode, activeProtocol};
    return Recorded(Call::Connect, pcsc::kSuccess, shareMode);
}

std::int32_t FakePcsc::Reconnect(platform::PcscCard card, std::uint32_t shareMode,
                                 std::uint32_t preferredProtocols, std::uint32_t initialization,
                                 std::uint32_t& activeProtocol) {
    if (const auto failure = Injected(Call::Reconnect)) {
        return Recorded(Call::Reconnect, *failure, initialization);
    }
    cardsim::FinancialCard* held = nullptr;
    const std::int32_t result = CardOf(card, held);
    if (result != pcsc::kSuccess) {
        return Recorded(Call::Reconnect, result, initialization);
    }
    Connection& connection = cards_.at(card);
    // The connection itself is left out of the check; otherwise one already holding the card
    // exclusively would block its own reconnect.
    if (Conflicts(connection.reader, shareMode, card)) {
        return Recorded(Call::Reconnect, pcsc::kSharingViolation, initialization);
    }
    if ((preferredProtocols & pcsc::kProtocolT1) == 0) {
        return Recorded(Call::Reconnect, pcsc::kProtoMismatch, initialization);
    }
    // Runs only after all checks have passed, so a refused reconnect leaves the card's state
    // alone. The handle and insertion number stay the same, since a reset is not a new insertion.
    Dispose(*held, initialization);
    connection.shareMode = shareMode;
    activeProtocol = connection.protocol;
    return Recorded(Call::Reconnect, pcsc::kSuccess, initialization);
}

std::int32_t FakePcsc::Disconnect(platform::PcscCard card, std::uint32_t disposition) {
    // An injected failure leaves the connection open, and OpenCards keeps counting it.
    if (const auto failure = Injected(Call::Disconnect)) {
        return Recorded(Call::Disconnect, *failure, disposition);
    }
    if (cards_.count(card) == 0) {
        return Recorded(Call::Disconnect, pcsc::kInvalidHandle, disposition);
    }
    cardsim::FinancialCard* held = nullptr;
    // A missing card or reader is no error here: there is nothing to dispose of, but the
    // connection is still closed and the call succeeds.
    if (CardOf(card, held) == pcsc::kSuccess) {
        Dispose(*held, disposition);
    }
    cards_.erase(card);
    return Recorded(Call::Disconnect, pcsc::kSuccess, disposition);
}

std::int32_t FakePcsc::Status(platform::PcscCard card, CString& readerName, std::uint32_t& state,
                              std::uint32_t& protocol, std::span<std::uint8_t> atr,
                              std::size_t& atrLength) {
    if (const auto failure = Injected(Call::Status)) {
        return Recorded(Call::Status, *failure);
    }
    cardsim::FinancialCard* held = nullptr;
    const std::int32_t result = CardOf(card, held);
    if (result != pcsc::kSuccess) {
        return Recorded(Call::Status, result);
    }
    const cardsim::Bytes& answer = cardsim::FinancialCard::Atr();
    // Checked before any output is written, so a short buffer leaves all the caller's variables as
    // they were.
    if (atr.size() < answer.size()) {
        return Recorded(Call::Status, pcsc::kInsufficientBuffer);
    }
    const Connection& connection = cards_.at(card);
    readerName = connection.reader;
    state = kCardStatus;
    protocol = connection.protocol;
    std::copy(answer.begin(), answer.end(), atr.begin());
    atrLength = answer.size();
    return Recorded(Call::Status, pcsc::kSuccess);
}

// The timeout is unused: the call reports the current states at once and does not wait for a
// change.
std::int32_t FakePcsc::GetStatusChange(platform::PcscContext context, std::uint32_t,
                                       std::span<platform::PcscReaderState> readers) {
    if (const auto failure = Injected(Call::GetStatusChange)) {
        return Recorded(Call::GetStatusChange, *failure);
    }
    if (contexts_.count(context) == 0) {
        return Recorded(Call::GetStatusChange, pcsc::kInvalidHandle);
    }
    for (platform::PcscReaderState& state : readers) {
        const auto slot = readers_.find(state.reader);
        // Stops at the first unknown reader; entries before it have already been updated.
        if (slot == readers_.end()) {
            return Recorded(Call::GetStatusChange, pcsc::kUnknownReader);
        }
        std::uint32_t event =
            slot->second.card != nullptr ? pcsc::kStatePresent : pcsc::kStateEmpty;
        // Asking on behalf of a shared connection finds a conflict only when an existing one is
        // exclusive, which is just what this flag reports.
        if (slot->second.card != nullptr && Conflicts(state.reader, pcsc::kShareShared, 0)) {
            event |= pcsc::kStateExclusive;
        }
        // The changed flag is added to a forced state as well as to a computed one.
        state.eventState = slot->second.eventState.value_or(event) | pcsc::kStateChanged;
    }
    return Recorded(Call::GetStatusChange, pcsc::kSuccess);
}

std::int32_t FakePcsc::Transmit(platform::PcscCard card, std::uint32_t protocol,
                                std::span<const std::uint8_t> command,
                                std::span<std::uint8_t> response, std::size_t& responseLength) {
    // Copied up front because every outcome below, injected failures included, logs the command.
    cardsim::Bytes sent(command.begin(), command.end());
    if (const auto failure = Injected(Call::Transmit)) {
        return Recorded(Call::Transmit, *failure, 0, std::move(sent));
    }
    cardsim::FinancialCard* held = nullptr;
    const std::int32_t result = CardOf(card, held);
    if (result != pcsc::kSuccess) {
        return Recorded(Call::Transmit, result, 0, std::move(sent));
    }
    if (protocol != cards_.at(card).protocol) {
        return Recorded(Call::Transmit, pcsc::kProtoMismatch, 0, std::move(sent));
    }
    // Takes the first entry whose prefix fits: with 00 A4 queued, 00 A4 04 00 uses it, while 00 B0
    // goes past and leaves it waiting. The card checks come first, so a transmit to a removed card
    // uses up no entry.
    const auto scripted = std::find_if(scripted_.begin(), scripted_.end(), [&](const auto& entry) {
        return command.size() >= entry.prefix.size() &&
               std::equal(entry.prefix.begin(), entry.prefix.end(), command.begin());
    });
    cardsim::Bytes answer;
    if (scripted != scripted_.end()) {
        // The result and answer are taken out before the erase, which destroys the entry they live
        // in.
        const std::int32_t failure = scripted->failure;
        answer = std::move(scripted->answer);
        scripted_.erase(scripted);
        if (failure != 0) {
            return Recorded(Call::Transmit, failure, 0, std::move(sent));
        }
    } else {
        answer = held->Process(command);
    }
    // By now the card has processed the command or the scripted entry is spent, so repeating the
    // call with a larger buffer is a new command.
    if (answer.size() > response.size()) {
        return Recorded(Call::Transmit, pcsc::kInsufficientBuffer, 0, std::move(sent));
    }
    std::copy(answer.begin(), answer.end(), response.begin());
    responseLength = answer.size();
    return Recorded(Call::Transmit, pcsc::kSuccess, 0, std::move(sent));
}
