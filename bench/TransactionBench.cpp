// The transaction engine: building and sealing a message of each layout, and each operation
// on the in-process card stack under the virtual clock (so without the 300 ms settle pause of the
// PIN check), with the commands it sends.
// Usage: transaction_bench [runs, default 10000]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/Clock.h"
#include "crypto/CryptUtil.h"
#include "reader/IfdReader.h"
#include "support/FakePcsc.h"
#include "transaction/MessageLayouts.h"
#include "transaction/Transaction.h"

namespace {

using SteadyClock = std::chrono::steady_clock;
using Builder = SecretString (*)(const transactionForm&);

double Microseconds(SteadyClock::duration duration) {
    return std::chrono::duration<double, std::micro>(duration).count();
}

// Sorts its own copy of the values, which must not be empty; main keeps the run counts at 1 or
// more. The 99th percentile is the value at index size * 99 / 100: 9900 of 10000 values, 9 of 10,
// and 0 when there is just one.
void Print(const std::string& name, std::vector<double> values, const std::string& extra = {}) {
    std::sort(values.begin(), values.end());
    const double median = values[values.size() / 2];
    const double p99 = values[std::min(values.size() - 1, values.size() * 99 / 100)];
    std::printf("%-28s %10.1f %10.1f %s\n", name.c_str(), median, p99, extra.c_str());
}

// A form with a plausible value in every field the layouts carry.
transactionForm FilledForm() {
    transactionForm form;
    // The generated text names its field, for example "TXCode-0123456789", so no two fields hold
    // the same value.
    for (const FormField& field : FormFields()) {
        SetFieldText(form, field, std::string(field.name) + "-0123456789");
    }
    // These replace generated texts and so must come after the loop.
    form.sessionId = "SESSION-0123456789ABCDEF0123456789";
    form.TaxType = "15050";
    form.UserDefine = "0223456789;Taipei;someone@example.com";
    return form;
}

// Times each message builder together with the sealing of its result. The table pairs a builder
// with the TAC_ID put in the form; some builders appear twice, with different ids, so that both
// are measured.
void BenchMessages(int runs) {
    const struct {
        const char* name;
        Builder build;
        const char* tacId;
    } layouts[] = {
        {"inquiry", BuildInquiryXml, "P611A1"},
        {"transfer", BuildTransferXml, "P014A1"},
        {"tax", BuildTaxXml, "P011A1"},
        {"fee", BuildWideFeeXml, "P012A1"},
        {"payment", BuildDadaPaymentXml, "P014A5"},
        {"power-fee payment", BuildDadaPaymentXml, "P014A6"},
        {"renewal", BuildVisaRenewalXml, "V00001"},
        {"basic", BuildBasicXml, "OLMAR1"},
        {"account", BuildDadaAccountXml, "D38711"},
        {"contact-data account", BuildDadaAccountXml, "D38713"},
        {"setting", BuildAccountSettingXml, "D38801"},
        {"reason", BuildReasonXml, "A00001"},
    };
    std::printf("build and seal a message     median us     p99 us\n");
    for (const auto& layout : layouts) {
        // The form is filled once per layout, outside the timed part, and the builders take it as
        // const, so each run builds from the same input.
        transactionForm form = FilledForm();
        form.TAC_ID = layout.tacId;
        std::vector<double> times;
        times.reserve(static_cast<std::size_t>(runs));
        std::size_t bytes = 0;
        for (int run = 0; run < runs; ++run) {
            // The timed part covers the building, the construction of the CCryptUtil and the
            // sealing. The check of the result comes after the time is taken.
            const auto start = SteadyClock::now();
            const SecretString message = layout.build(form);
            const CCryptUtil crypt;
            const std::string sealed = crypt.EncryptEnvelope(message);
            times.push_back(Microseconds(SteadyClock::now() - start));
            if (sealed.empty()) {
                std::fprintf(stderr, "transaction_bench: the seal failed\n");
                std::exit(1);
            }
            // The size printed is that of the message before sealing, from the last run.
            bytes = message.size();
        }
        Print(layout.name, times, std::to_string(bytes) + " bytes");
    }
}

// The form of a command of the page for the postal card, then what the operation needs besides.
using Prepare = void (*)(transactionForm&);
using Run = std::int32_t (*)(CTransaction&, transactionForm&, std::string&);

// The member function is a template argument, so each instance is an ordinary function that fits
// the Run pointer. Operations that take more arguments, or take them in another order, have a
// lambda in the table instead.
template <std::int32_t (CTransaction::*operation)(transactionForm&, std::string&)>
std::int32_t Plain(CTransaction& engine, transactionForm& form, std::string& output) {
    return (engine.*operation)(form, output);
}

// For operations that need nothing beyond the common form filled in by BenchOperations.
void NoMore(transactionForm&) {}

// The shared base of the payment operations. Table entries that differ call it first and then
// overwrite single fields, as Transfer does with TAC_ID.
void Payment(transactionForm& form) {
    form.TAC_ID = "P014A9";
    form.TXCode = "2580";
    form.transAmount = "1000";
    form.CancelNumber = "BILL0001";
    form.DepositBank = "81200000";
    form.DepositAccount = "12345678901234";
    form.TaxType = "15050";
    form.TaxUnit = "331";
}

// A service application after its dialogs: the password in UserDefine.
void Application(transactionForm& form) {
    form.TAC_ID = "P116A9";
    form.TXCode = "2581";
    form.transAmount = "00000000000000";
    form.CustomerId = "A123456789";
    form.UserDefine = "135790";
}

// Runs each operation against a simulated reader and card of its own, so nothing left behind by
// one operation reaches the next. The connection is made once per operation and all its runs share
// it; the form, the output and the engine are new for each run.
void BenchOperations(int runs) {
    const struct {
        const char* name;
        Run run;
        Prepare prepare;
    } operations[] = {
        {"Inquiry", Plain<&CTransaction::Inquiry>, NoMore},
        {"DadaInquiryTransfer", Plain<&CTransaction::DadaInquiryTransfer>, NoMore},
        {"Transfer",
         [](CTransaction& e, transactionForm& f, std::string& o) { return e.Transfer(f, o, 1); },
         [](transactionForm& f) {
             Payment(f);
             f.TAC_ID = "P014A1";
         }},
        {"BankCodeTransfer",
         [](CTransaction& e, transactionForm& f, std::string& o) {
             return e.BankCodeTransfer(o, f, 1);
         },
         [](transactionForm& f) {
             Payment(f);
             f.transAmount = "00000000100000";
         }},
        {"TransferPhone", Plain<&CTransaction::TransferPhone>,
         [](transactionForm& f) {
             Payment(f);
             f.P_CODE = "YEBB11";
             f.mobileBank = "812";
             f.transAmount = "00000000100000";
         }},
        {"DadaPayment", Plain<&CTransaction::DadaPayment>, Payment},
        {"WideFee", Plain<&CTransaction::WideFee>, Payment},
        {"TaxTransfer", Plain<&CTransaction::TaxTransfer>, Payment},
        {"VisaRenewal", Plain<&CTransaction::VisaRenewal>, Payment},
        {"TransOLMAR",
         [](CTransaction& e, transactionForm& f, std::string& o) {
             return e.TransOLMAR(f, o, "Y", "0");
         },
         Payment},
        {"TransMAC", Plain<&CTransaction::TransMAC>, Payment},
        {"VisaActivate", Plain<&CTransaction::VisaActivate>, Payment},
        {"DadaAccount", Plain<&CTransaction::DadaAccount>,
         [](transactionForm& f) {
             f.TAC_ID = "D38713";
             f.UserDefine = "0223456789;Taipei;someone@example.com";
         }},
        {"AccountSetting", Plain<&CTransaction::AccountSetting>,
         [](transactionForm& f) { f.TAC_ID = "P116A3"; }},
        {"OlmarAppCert", Plain<&CTransaction::OlmarAppCert>, Application},
        {"CardLess", Plain<&CTransaction::CardLess>, Application},
        {"BondingDevice", Plain<&CTransaction::BondingDevice>, Application},
        {"FidoVerify", Plain<&CTransaction::FidoVerify>,
         [](transactionForm& f) {
             f.OutAccount = "0000012345678908";
             f.TXCode = "2590";
             f.transAmount = "0000000000000000";
         }},
        {"FidoVerifyOB", Plain<&CTransaction::FidoVerifyOB>,
         [](transactionForm& f) {
             f.PIN = "";
             f.TXCode = "2566";
             f.TAC_ID = "2566";
             f.FidoOBCode1 = "01";
             f.FidoOBCode2 = "02";
             f.CustomerId = "A123456789";
         }},
    };
    std::printf("operation on the fake        median us     p99 us\n");
    for (const auto& operation : operations) {
        FakePcsc fake;
        // The fake PC/SC layer and the virtual clock must be in place before the card is
        // connected, since the reader code reaches them through these scopes. Being declared
        // earlier, they also outlive the session that uses them.
        const platform::ScopedPcsc usePcsc(fake);
        platform::VirtualClock clock;
        const platform::ScopedClock useClock(clock);
        cardsim::FinancialCard card(cardsim::PostalCard());
        fake.AddReader(u"Bench Reader");
        // The reader must exist before a card can go into it, and the card must be in before
        // IFD_ConnectCard below.
        fake.InsertCard(u"Bench Reader", card);
        IfdContext ifd;
        IFD_ConnectCard(ifd, "Bench Reader");
        std::vector<double> times;
        std::size_t commands = 0;
        for (int run = 0; run < runs; ++run) {
            // An operation gets the form by non-const reference and may change it, so a used form
            // is not carried over to the next run.
            transactionForm form;
            form.sessionId = "SESSION-0123456789ABCDEF";
            form.transTime = "20240102030405";
            form.IFD_ID = "ATM00042";
            form.IFDCheckCode = "12345678";
            form.PIN = "123456";
            form.AccountIndex = "01";
            form.TAC_ID = "P611A1";
            form.IssuerId = "70000010";
            form.IssuerAccount = "0000012345678908";
            form.OutAccount = "0000000012345678";
            // Comes after the common values so that an operation can replace them: Payment, for
            // example, turns the TAC_ID "P611A1" into "P014A9".
            operation.prepare(form);
            // Empties the records of the previous run, so that the command count below covers one
            // run and the logs do not grow with the number of runs.
            fake.ClearCalls();
            card.ClearEvents();
            std::string output;
            CTransaction engine(&ifd);
            // The times come from the real steady clock, not from the virtual one, so they show
            // the work done and not the simulated waiting. Constructing the engine is left out.
            const auto start = SteadyClock::now();
            const std::int32_t result = operation.run(engine, form, output);
            times.push_back(Microseconds(SteadyClock::now() - start));
            // A failed operation may stop early and would give a misleadingly short time, so any
            // result but 0 ends the whole benchmark.
            if (result != 0) {
                std::fprintf(stderr, "transaction_bench: %s answered %d\n", operation.name, result);
                std::exit(1);
            }
            // Read after the timing; the value printed is that of the last run.
            commands = fake.Commands().size();
        }
        Print(operation.name, times, std::to_string(commands) + " commands");
    }
}

}  // namespace

int main(int argc, char** argv) {
    // A text that is not a number gives 0, which is raised to 1, so Print always has a value to
    // work on.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    BenchMessages(runs);
    // Operations get a tenth of the runs: 1000 for the default 10000, and still 1 when fewer than
    // 10 are asked for.
    BenchOperations(std::max(1, runs / 10));
    return 0;
}
