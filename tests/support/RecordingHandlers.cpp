/*
 * Answers command handler calls from a test's script instead of doing their work. A handler passes
 * its inputs as text to Record, which appends them to the one shared HandlerRecorder, writes a
 * trace mark and looks up the script under the handler's name. The handler then copies scripted
 * outputs into its reference parameters and returns the scripted result. The recorder lives as
 * long as the process, so scripts have to be set before the dispatcher runs, and Reset drops what
 * an earlier test left. No lock guards it, so a test should read the calls only once the handlers
 * have finished.
 */
#include "support/RecordingHandlers.h"

#include <stdexcept>

#include "base/DebugOutput.h"
#include "commands/CommandHandlers.h"
#include "commands/TransOlmarConfirmation.h"
#include "session/ATMUtility.h"

// The static is built on first use and shared by the handlers and the tests, so both see the same
// calls and scripts.
HandlerRecorder& HandlerRecorder::Instance() {
    static HandlerRecorder recorder;
    return recorder;
}

// Clearing the scripts as well returns every handler to the default answer: result 0, no outputs,
// no throw.
void HandlerRecorder::Reset() {
    calls.clear();
    scripts.clear();
}

namespace {

// Records the call, marks it in the debug output so tests see the order of traces, and returns
// the script of the handler.
const HandlerScript& Record(const std::string& handler, std::vector<std::string> values) {
    HandlerRecorder& recorder = HandlerRecorder::Instance();
    // The call is stored before the script can throw, so a handler that fails on purpose still
    // shows up in the calls.
    recorder.calls.push_back({handler, std::move(values)});
    OutputDebugStringA(("<" + handler + ">").c_str());
    // Indexing the map adds a default script for a handler the test did not script, so it answers
    // 0 with empty outputs. The reference stays valid while other names are added, but not after
    // Reset.
    const HandlerScript& script = recorder.scripts[handler];
    // The throw leaves through the calling handler before it assigns its outputs, so the caller's
    // variables keep their earlier values.
    if (script.throws) {
        throw std::runtime_error(handler + " failed");
    }
    return script;
}

// Copies the values into strings of their own, so the record does not depend on the dispatcher's
// arguments after the call.
std::vector<std::string> Texts(const CommandValues& values) {
    return {values.begin(), values.end()};
}

// An index past the scripted outputs gives empty text, so a test need only script the outputs it
// cares about.
std::string Output(const HandlerScript& script, std::size_t index) {
    return index < script.outputs.size() ? script.outputs[index] : std::string();
}

// Common path of the handlers with one text output: the first scripted output goes to the caller,
// and further ones are ignored.
std::int32_t WithOutput(const char* name, const CommandValues& values, std::string& output) {
    const HandlerScript& script = Record(name, Texts(values));
    output = Output(script, 0);
    return script.result;
}

}  // namespace

using V = const CommandValues&;
using S = std::string&;

namespace commands {

std::int32_t ConnectReader(CATMUtility&) {
    return Record("ConnectReader", {}).result;
}
std::int32_t DisConnectReader(CATMUtility&) {
    return Record("DisConnectReader", {}).result;
}

// The challenge is recorded as the only value; the answer comes from the script's outputs and the
// readers from its separate list.
std::int32_t ListReaders(CATMUtility&, const std::string& challenge, S answer, TextList& readers) {
    const HandlerScript& script = Record("ListReaders", {challenge});
    answer = Output(script, 0);
    readers = script.list;
    return script.result;
}

std::int32_t CheckCardInsert(CATMUtility&, const std::string& reader, int& state) {
    const HandlerScript& script = Record("CheckCardInsert", {reader});
    state = script.state;
    return script.result;
}

// The number is recorded in decimal, so a test compares text: an init of 1 appears as "1" after
// the reader's name.
std::int32_t ReConnectCard(CATMUtility&, const std::string& reader, std::int16_t init) {
    return Record("ReConnectCard", {reader, std::to_string(init)}).result;
}
std::int32_t ConnectCard(CATMUtility&, const std::string& reader) {
    return Record("ConnectCard", {reader}).result;
}
std::int32_t DisConnectCard(CATMUtility&, std::int16_t disposition) {
    return Record("DisConnectCard", {std::to_string(disposition)}).result;
}
std::int32_t CheckCardInOut(CATMUtility&, const std::string& reader) {
    return Record("CheckCardInOut", {reader}).result;
}
std::int32_t VerifyPIN(CATMUtility&, const std::string& pin) {
    return Record("VerifyPIN", {pin}).result;
}
std::int32_t ChangePassword(CATMUtility&, const std::string& pin) {
    return Record("ChangePassword", {pin}).result;
}

std::int32_t IssuerId(CATMUtility&, S issuerId) {
    const HandlerScript& script = Record("IssuerId", {});
    issuerId = Output(script, 0);
    return script.result;
}

// The account has no output parameter here: it is left in the session's PrimaryAccount, and an
// unscripted call sets that to empty.
std::int32_t IssuerAccount(CATMUtility& session) {
    const HandlerScript& script = Record("IssuerAccount", {});
    session.PrimaryAccount = Output(script, 0);
    return script.result;
}

std::int32_t CardAccounts(CATMUtility&, TextList& accounts) {
    const HandlerScript& script = Record("CardAccounts", {});
    accounts = script.list;
    return script.result;
}

// Two outputs in script order, message then remark. With outputs {"A"}, message becomes "A" and
// remark becomes empty.
std::int32_t Inquiry(CATMUtility&, V values, S message, S remark) {
    const HandlerScript& script = Record("Inquiry", Texts(values));
    message = Output(script, 0);
    remark = Output(script, 1);
    return script.result;
}

std::int32_t DadaAccount(CATMUtility&, V v, S o) {
    return WithOutput("DadaAccount", v, o);
}
std::int32_t TransOLMAR(CATMUtility&, V v, S o) {
    return WithOutput("TransOLMAR", v, o);
}
std::int32_t TransMAC(CATMUtility&, V v, S o) {
    return WithOutput("TransMAC", v, o);
}
std::int32_t Transfer(CATMUtility&, V v, S o) {
    return WithOutput("Transfer", v, o);
}
std::int32_t Tax(CATMUtility&, V v, S o) {
    return WithOutput("Tax", v, o);
}
std::int32_t DadaPayment(CATMUtility&, V v, S o) {
    return WithOutput("DadaPayment", v, o);
}
std::int32_t AccountSetting(CATMUtility&, V v, S o) {
    return WithOutput("AccountSetting", v, o);
}
std::int32_t WideFee(CATMUtility&, V v, S o) {
    return WithOutput("WideFee", v, o);
}
std::int32_t VisaRenewal(CATMUtility&, V v, S o) {
    return WithOutput("VisaRenewal", v, o);
}
std::int32_t VisaActivate(CATMUtility&, V v, S o) {
    return WithOutput("VisaActivate", v, o);
}
std::int32_t FidoVerify(CATMUtility&, V v, S o) {
    return WithOutput("FidoVerify", v, o);
}
std::int32_t FidoVerifyOB(CATMUtility&, V v, S o) {
    return WithOutput("FidoVerifyOB", v, o);
}
std::int32_t Transfer_V2(CATMUtility&, V v, S o) {
    return WithOutput("Transfer_V2", v, o);
}
// The output parameter is not written, so the caller's text stays as it was passed in, whatever
// outputs the script holds.
std::int32_t Transfer_V3(CATMUtility&, V v, S) {
    return Record("Transfer_V3", Texts(v)).result;
}
// The two separate arguments are recorded as two values, id first and name second.
std::int32_t Transfer_V3_ACT(CATMUtility&, const std::string& id, const std::string& name, S o) {
    return WithOutput("Transfer_V3_ACT", {id, name}, o);
}
std::int32_t PublicDonation(CATMUtility&, V v, S o) {
    return WithOutput("PublicDonation", v, o);
}
std::int32_t TransferPhone(CATMUtility&, V v, S o) {
    return WithOutput("TransferPhone", v, o);
}
std::int32_t CommACCT_Set(CATMUtility&, V v, S o) {
    return WithOutput("CommACCT_Set", v, o);
}
std::int32_t CommACCT_Add(CATMUtility&, V v, S o) {
    return WithOutput("CommACCT_Add", v, o);
}
std::int32_t OlmarAppCert(CATMUtility&, V v, S o) {
    return WithOutput("OlmarAppCert", v, o);
}
std::int32_t CardLess_Apply(CATMUtility&, V v, S o) {
    return WithOutput("CardLess_Apply", v, o);
}
std::int32_t CardLess_Reset(CATMUtility&, V v, S o) {
    return WithOutput("CardLess_Reset", v, o);
}
std::int32_t BondingDevice_Apply(CATMUtility&, V v, S o) {
    return WithOutput("BondingDevice_Apply", v, o);
}
std::int32_t MimaHash(CATMUtility&, const std::string& text, S o) {
    return WithOutput("MimaHash", {text}, o);
}

}  // namespace commands

// Recorded and scripted as "COLMARFConfirm", not under the function's name, so a script stored
// under "RunTransOlmarConfirmation" would have no effect.
std::int32_t RunTransOlmarConfirmation(CATMUtility&) {
    return Record("COLMARFConfirm", {}).result;
}
