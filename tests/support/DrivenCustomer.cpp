/*
 * Turns a customer's visit into an ordered list of drive commands and plays it through RunDrive,
 * one run of the tool per command. The two public functions only build the list, from window and
 * control numbers; Run carries it out and words the failure. The verification code is known only
 * once the dialog shows it, so a marker step stands in the list and is replaced by a keypad
 * command while the list runs.
 */
#include "support/DrivenCustomer.h"

#include <vector>

#include "base/MessageBox.h"
#include "resources/templates/ConfirmDialogIds.h"
#include "resources/templates/Template222.h"
#include "resources/templates/TransferInputIds.h"
#include "support/DriveTool.h"

namespace driven_customer {

namespace {

using namespace transfer_input;

constexpr int kPassbookInput = 194;
constexpr int kPassbookConfirm = 214;
// Not a drive command: Run compares each step with this text, and starts the error with it when
// the picture cannot be read.
constexpr const char* kCodeStep = "the verification code";

std::string Window(int window, const std::string& rest) {
    return std::to_string(window) + " " + rest;
}

std::string Click(int window, int control) {
    return "click " + Window(window, std::to_string(control));
}

// Runs the drive commands in order. The step kCodeStep reads the window's verification-code
// picture and types its digits on the keypad.
std::string Run(const std::filesystem::path& socket, int codeWindow,
                const std::vector<std::string>& steps) {
    for (const std::string& step : steps) {
        std::string command = step;
        if (step == kCodeStep) {
            Driven code =
                RunDrive(socket, "code " + Window(codeWindow, std::to_string(kVerifyCodeImage)));
            if (code.status != 0) {
                return step + ": " + code.output;
            }
            // A trailing newline would end the shell command early, so "4821\n" becomes "4821". If
            // the output is nothing but newlines, npos + 1 is 0 and all of it goes.
            code.output.erase(code.output.find_last_not_of('\n') + 1);
            command = "keypad " + Window(codeWindow, code.output);
        }
        const Driven driven = RunDrive(socket, command);
        if (driven.status != 0) {
            // The tool runs once more, with boxes, and its output closes the message whatever that
            // run's status is.
            return command + ": " + driven.output + RunDrive(socket, "boxes").output;
        }
    }
    return {};
}

}  // namespace

std::string ConfirmPassbookTransfer(const std::filesystem::path& socket, const std::string& account,
                                    const std::string& amount) {
    // The account is typed without a click before it, so the list relies on the dialog opening
    // with that field taking the keypad; the amount and the code each need their field clicked
    // first.
    return Run(socket, kPassbookInput,
               {
                   "wait " + Window(kPassbookInput, "30"),
                   "keypad " + Window(kPassbookInput, account),
                   Click(kPassbookInput, kAmountDisplay),
                   "keypad " + Window(kPassbookInput, amount),
                   Click(kPassbookInput, kVerifyCodeEdit),
                   kCodeStep,
                   Click(kPassbookInput, kConfirm),
                   "wait " + Window(template222::kId, "20"),
                   Click(template222::kId, IDOK),
                   "wait " + Window(kPassbookConfirm, "20"),
                   Click(kPassbookConfirm, confirm_ids::kConfirm),
               });
}

std::string ConfirmApplication(const std::filesystem::path& socket,
                               const application_script::Row& row) {
    using application_script::kConfirmButton;
    using application_script::kConfirmTemplate;
    // The dialog, the password and the second field's control come from the row, so one list of
    // steps serves different applications.
    const int dialog = row.passwordTemplate;
    return Run(socket, dialog,
               {
                   "wait " + Window(dialog, "30"),
                   "keypad " + Window(dialog, row.password),
                   Click(dialog, row.confirmPicture),
                   "keypad " + Window(dialog, row.password),
                   Click(dialog, kVerifyCodeEdit),
                   kCodeStep,
                   Click(dialog, kConfirm),
                   "wait " + Window(kConfirmTemplate, "20"),
                   Click(kConfirmTemplate, kConfirmButton),
               });
}

}  // namespace driven_customer
