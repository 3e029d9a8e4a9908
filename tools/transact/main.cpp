// transact: runs one operation of the transaction engine on a reader through the card stack, as a
// command of the page would.
//
//   transact --reader NAME [--flag 0|1] [--confirm TEXT] [--reinsert TEXT] OPERATION
//            [FIELD=VALUE]...
//
// FIELD is a text field of the transaction record; values are UTF-8. It connects to the reader
// and the card (one SELECT of the application), runs the operation, disconnects the card with a
// reset and releases the context. It prints "result N", then FIELD=VALUE for every field the
// operation changed (never the PIN), then "sealed TEXT" after a success. Message boxes go to the
// standard error as "box CAPTION: TEXT" and are answered OK. Exit status 0 for result 0, 1 for
// any other result, 2 for a usage error.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TransactOperations.h"
#include "base/MessageBox.h"
#include "reader/IfdReader.h"
#include "session/TextHelpers.h"

namespace {

constexpr int kFailed = 1;
constexpr int kUsage = 2;

int Usage(const std::string& why) {
    std::cerr << "transact: " << why << "\n"
              << "usage: transact --reader NAME [--flag 0|1] [--confirm TEXT] [--reinsert TEXT] "
                 "OPERATION [FIELD=VALUE]...\noperations:";
    for (const transact::Operation& operation : transact::Operations()) {
        std::cerr << ' ' << operation.name;
    }
    std::cerr << '\n';
    return kUsage;
}

const FormField* FieldNamed(std::string_view name) {
    const auto fields = FormFields();
    const auto found = std::find_if(fields.begin(), fields.end(),
                                    [&](const FormField& field) { return field.name == name; });
    return found == fields.end() ? nullptr : &*found;
}

const transact::Operation* OperationNamed(std::string_view name) {
    const auto operations = transact::Operations();
    const auto found =
        std::find_if(operations.begin(), operations.end(),
                     [&](const transact::Operation& operation) { return operation.name == name; });
    return found == operations.end() ? nullptr : &*found;
}

struct CommandLine {
    std::string reader;
    transact::Invocation invocation;
    const transact::Operation* operation = nullptr;
    transactionForm form;
};

// The command line, or the reason it is not one.
std::optional<std::string> Parse(int argc, char** argv, CommandLine& line) {
    int at = 1;
    for (; at + 1 < argc && std::string_view(argv[at]).starts_with("--"); at += 2) {
        const std::string_view option = argv[at];
        const std::string value = argv[at + 1];
        if (option == "--reader") {
            line.reader = Utf8ToBig5(value);
        } else if (option == "--flag" && (value == "0" || value == "1")) {
            line.invocation.flag = value == "1" ? 1 : 0;
        } else if (option == "--confirm") {
            line.invocation.confirmText = Utf8ToBig5(value);
        } else if (option == "--reinsert") {
            line.invocation.reinsertText = Utf8ToBig5(value);
        } else {
            return "unknown option " + std::string(option) + " " + value;
        }
    }
    if (line.reader.empty() || at >= argc) {
        return "a reader and an operation are needed";
    }
    line.operation = OperationNamed(argv[at]);
    if (line.operation == nullptr) {
        return "no operation named " + std::string(argv[at]);
    }
    for (++at; at < argc; ++at) {
        const std::string_view assignment = argv[at];
        const std::size_t equals = assignment.find('=');
        const FormField* field =
            equals == std::string_view::npos ? nullptr : FieldNamed(assignment.substr(0, equals));
        if (field == nullptr) {
            return "not a field of the record: " + std::string(assignment.substr(0, equals));
        }
        SetFieldText(line.form, *field, Utf8ToBig5(assignment.substr(equals + 1)));
    }
    return std::nullopt;
}

void PrintOutcome(std::int32_t result, const transactionForm& before, const transactionForm& after,
                  const std::string& sealed) {
    std::printf("result %d\n", result);
    for (const FormField& field : FormFields()) {
        // Secret texts (the PIN, a service password) are never shown.
        if (field.secret != nullptr || FieldText(before, field) == FieldText(after, field)) {
            continue;
        }
        std::printf("%.*s=%s\n", static_cast<int>(field.name.size()), field.name.data(),
                    Big5ToCString(FieldText(after, field)).ToUtf8().c_str());
    }
    if (result == 0) {
        std::printf("sealed %s\n", sealed.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine line;
    if (const auto why = Parse(argc, argv, line)) {
        return Usage(*why);
    }
    platform::SetMessageBoxHandler([](const platform::MessageBoxRequest& box) {
        std::cerr << "box " << box.caption.ToUtf8() << ": " << box.text.ToUtf8() << '\n';
        return IDOK;
    });

    IfdContext ifd;
    IFD_ConnectReader(ifd);
    const std::int32_t connected = IFD_ConnectCard(ifd, line.reader);
    if (connected != 0) {
        std::cerr << "transact: the card does not answer (" << connected << ")\n";
        std::printf("result %d\n", connected);
        IFD_Close(ifd);
        return kFailed;
    }
    transactionForm before = line.form;
    std::string sealed;
    CTransaction engine(&ifd);
    const std::int32_t result = line.operation->run(engine, line.form, sealed, line.invocation);
    IFD_Close(ifd);
    PrintOutcome(result, before, line.form, sealed);
    return result == 0 ? 0 : kFailed;
}
