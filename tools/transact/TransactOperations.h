#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "session/TransactionForm.h"
#include "transaction/Transaction.h"

// The operations transact runs, by the names the page's commands use for them.
namespace transact {

// What the command line gives an operation besides the form.
struct Invocation {
    int flag = 1;              // --flag: 1 (the default) suppresses a summary dialog
    std::string confirmText;   // --confirm
    std::string reinsertText;  // --reinsert
};

struct Operation {
    std::string_view name;
    std::int32_t (*run)(CTransaction& engine, transactionForm& form, std::string& output,
                        const Invocation& invocation);
};

std::span<const Operation> Operations();

}  // namespace transact
