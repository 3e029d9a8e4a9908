/*
 * Turns one line of text into one action or query on the program's windows through HostProbe, and
 * answers with a success flag and a text. RunDriverCommand splits the line, finds the command in a
 * table and checks the word count there, which is why the handlers index their words without
 * testing the size. Handlers parse their arguments with small helpers that return an empty
 * optional or 0 for bad input, and turn that into an error reply rather than an exception. No
 * state is kept between lines.
 */
#include "driver/DriverCommands.h"

#include <cctype>
#include <charconv>
#include <chrono>
#include <functional>
#include <optional>
#include <span>
#include <sstream>
#include <string_view>
#include <vector>

#include "base/MessageBox.h"
#include "qt/HostProbe.h"
#include "window/WindowMessages.h"

namespace {

using Words = std::vector<std::string>;
using namespace std::chrono_literals;

// Used when a wait command names no time; a time given must lie between 0 and the limit below.
constexpr int kDefaultWaitSeconds = 10;
constexpr int kMostWaitSeconds = 600;

std::optional<int> Number(const std::string& word) {
    int value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The whole word must be a number: "12x" stops early and is refused, as are an empty word,
    // "+5" and a value too large for int. "-5" passes, so callers check ranges themselves.
    if (error != std::errc() || end != word.data() + word.size()) {
        return std::nullopt;
    }
    return value;
}

DriverReply Ok(std::string text = {}) {
    return {true, std::move(text)};
}

DriverReply Error(std::string reason) {
    return {false, std::move(reason)};
}

// A text on one line: line feeds as "\n", carriage returns as "\r", tabs as "\t".
std::string OneLine(const std::string& text) {
    // Keeps a multi-line text from looking like several reply lines, and a tab inside it from
    // looking like a separator.
    std::string line;
    for (const char c : text) {
        switch (c) {
            case '\n':
                line += "\\n";
                break;
            case '\r':
                line += "\\r";
                break;
            case '\t':
                line += "\\t";
                break;
            default:
                line += c;
        }
    }
    return line;
}

std::optional<std::chrono::seconds> WaitOf(const Words& words, std::size_t at) {
    // A missing word means the default, while a bad one gives no value and so a usage error: no
    // word waits 10 seconds, "0" is accepted, "601" is refused.
    if (words.size() <= at) {
        return std::chrono::seconds(kDefaultWaitSeconds);
    }
    const std::optional<int> seconds = Number(words[at]);
    if (!seconds || *seconds < 0 || *seconds > kMostWaitSeconds) {
        return std::nullopt;
    }
    return std::chrono::seconds(*seconds);
}

std::optional<int> ButtonOf(const std::string& word) {
    struct Named {
        std::string_view name;
        int result;
    };
    constexpr Named kNames[] = {
        {"ok", IDOK}, {"cancel", IDCANCEL}, {"yes", IDYES}, {"no", IDNO}, {"retry", IDRETRY},
    };
    for (const Named& named : kNames) {
        if (word == named.name) {
            return named.result;
        }
    }
    // Any other word is read as the button's numeric result, so "6" means the same as "yes". Names
    // are matched in lower case only.
    return Number(word);
}

using Handler = std::function<DriverReply(platform::HostProbe&, const Words&)>;

// least and most are a promise to run: a handler may read words up to index least unchecked, and
// must test for those beyond it.
struct Command {
    std::string_view name;
    std::size_t least;  // words after the name
    std::size_t most;
    std::string_view usage;
    Handler run;
};

DriverReply Done(bool done, const char* failure) {
    return done ? Ok() : Error(failure);
}

// The newest visible window of the template named by word 1 (0: none, or not a number).
platform::WindowId WindowOf(platform::HostProbe& probe, const Words& words) {
    const std::optional<int> templateId = Number(words[1]);
    // A bad number and a window that is not shown both become 0, so callers cannot tell them apart
    // and report one error for both.
    return templateId ? probe.FindShown(*templateId) : 0;
}

// A key by name: "Return" (or "Enter"), "Esc", "Tab", "Back", "Space", a digit or a letter.
std::optional<UINT> KeyOf(const std::string& name) {
    struct Named {
        std::string_view name;
        UINT key;
    };
    constexpr Named kNames[] = {
        {"Return", VK_RETURN}, {"Enter", VK_RETURN}, {"Esc", VK_ESCAPE},  {"Escape", VK_ESCAPE},
        {"Tab", VK_TAB},       {"Back", VK_BACK},    {"Space", VK_SPACE},
    };
    for (const Named& named : kNames) {
        if (name == named.name) {
            return named.key;
        }
    }
    // Virtual key codes of digits and letters equal their upper-case ASCII codes, so "a" and "A"
    // both give 0x41. The casts keep negative char values out of the ctype functions, where they
    // would be undefined.
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])) != 0) {
        return static_cast<UINT>(std::toupper(static_cast<unsigned char>(name[0])));
    }
    return std::nullopt;
}

std::optional<int> ControlOf(const Words& words) {
    return Number(words[2]);
}

DriverReply Wait(platform::HostProbe& probe, const Words& w) {
    const auto templateId = Number(w[1]);
    const auto wait = WaitOf(w, 2);
    // Checked here instead of through WindowOf, so that a mistyped template is answered at once
    // and not waited for until the time runs out.
    if (!templateId || !wait) {
        return Error("usage: wait TEMPLATE [SECONDS]");
    }
    const bool shown = probe.WaitUntil([&] { return probe.FindShown(*templateId) != 0; }, *wait);
    return Done(shown, "not shown");
}

DriverReply Shown(platform::HostProbe& probe, const Words&) {
    std::string text;
    for (const platform::HostProbe::Window& window : probe.Windows()) {
        // Hidden windows are left out. Two visible windows of one template give two equal lines,
        // and none at all is a success with empty text.
        if (window.visible) {
            text += std::to_string(window.templateId) + "\n";
        }
    }
    return Ok(text);
}

DriverReply Text(platform::HostProbe& probe, const Words& w) {
    const auto control = ControlOf(w);
    // The probe is asked only when the control number parsed; both kinds of failure end in the
    // same error.
    const auto text = control ? probe.Text(WindowOf(probe, w), *control) : std::nullopt;
    return text ? Ok(OneLine(text->ToUtf8()) + "\n") : Error("no such control");
}

DriverReply Visible(platform::HostProbe& probe, const Words& w) {
    const auto control = ControlOf(w);
    const auto visible = control ? probe.Visible(WindowOf(probe, w), *control) : std::nullopt;
    // A hidden control is a successful answer of 0; the error is kept for a control that cannot be
    // found.
    return visible ? Ok(*visible ? "1\n" : "0\n") : Error("no such control");
}

DriverReply Click(platform::HostProbe& probe, const Words& w) {
    const auto control = ControlOf(w);
    // The && skips the click when the control number is bad, so *control is never read while
    // empty.
    return Done(control && probe.Click(WindowOf(probe, w), *control), "no such control");
}

DriverReply Key(platform::HostProbe& probe, const Words& w) {
    const auto key = KeyOf(w[2]);
    return Done(key && probe.PressKey(WindowOf(probe, w), 0, *key), "no such window or key");
}

DriverReply Choose(platform::HostProbe& probe, const Words& w) {
    const auto control = ControlOf(w);
    const auto item = Number(w[3]);
    // Both numbers must parse before the combo box is touched.
    return Done(control && item && probe.Choose(WindowOf(probe, w), *control, *item),
                "no such combo box or item");
}

DriverReply CloseWindow(platform::HostProbe& probe, const Words& w) {
    const platform::WindowId id = WindowOf(probe, w);
    return Done(id != 0 && probe.Close(id), "no such window");
}

DriverReply Boxes(platform::HostProbe& probe, const Words&) {
    std::string text;
    for (const platform::MessageBoxRequest& box : probe.MessageBoxes()) {
        // One line a box, caption and text parted by a tab. Because OneLine escapes tabs within
        // both, the first real tab is the separator.
        text += OneLine(box.caption.ToUtf8()) + "\t" + OneLine(box.text.ToUtf8()) + "\n";
    }
    return Ok(text);
}

DriverReply WaitBox(platform::HostProbe& probe, const Words& w) {
    const auto wait = WaitOf(w, 1);
    if (!wait) {
        return Error("usage: wait-box [SECONDS]");
    }
    // Only waits for a box to be open; reading and answering it are left to "boxes" and "answer".
    return Done(probe.WaitUntil([&] { return probe.HasOpenBox(); }, *wait), "no box");
}

DriverReply Answer(platform::HostProbe& probe, const Words& w) {
    const auto button = ButtonOf(w[1]);
    return Done(button && probe.AnswerMessageBox(*button), "no open box with that button");
}

// Clicks the keys whose faces show the digits, in order, as the layout shows them when the command
// starts; nothing is clicked when a digit has no key.
DriverReply Keypad(platform::HostProbe& probe, const Words& w) {
    const platform::WindowId id = WindowOf(probe, w);
    // All keys are found before the first click, so an unknown digit in the middle leaves nothing
    // half typed. A repeated digit is stored, and later clicked, twice.
    std::vector<int> keys;
    for (const char digit : w[2]) {
        if (std::isdigit(static_cast<unsigned char>(digit)) == 0) {
            return Error("usage: keypad TEMPLATE DIGITS");
        }
        // Without a window the key is 0 as well, so a missing keypad is reported as its first
        // digit having no key.
        const int key = id != 0 ? probe.FindShowing(id, CString(char16_t(digit), 1)) : 0;
        if (key == 0) {
            return Error(std::string("no key shows ") + digit);
        }
        keys.push_back(key);
    }
    for (const int key : keys) {
        // A click can close the window, so each one is checked; clicks already made are not taken
        // back.
        if (!probe.Click(id, key)) {
            return Error("the keypad went away");
        }
    }
    return Ok();
}

DriverReply Code(platform::HostProbe& probe, const Words& w) {
    const auto control = ControlOf(w);
    const auto code = control ? probe.PictureText(WindowOf(probe, w), *control) : std::nullopt;
    // An empty text counts as failure, so a success reply always carries a code.
    return code && !code->IsEmpty() ? Ok(code->ToUtf8() + "\n") : Error("no code in that picture");
}

// name, words after it (least, most), usage, handler
const Command kCommands[] = {
    {"wait", 1, 2, "wait TEMPLATE [SECONDS]", Wait},
    {"shown", 0, 0, "shown", Shown},
    {"text", 2, 2, "text TEMPLATE CONTROL", Text},
    {"visible", 2, 2, "visible TEMPLATE CONTROL", Visible},
    {"click", 2, 2, "click TEMPLATE CONTROL", Click},
    {"key", 2, 2, "key TEMPLATE KEY", Key},
    {"choose", 3, 3, "choose TEMPLATE CONTROL ITEM", Choose},
    {"keypad", 2, 2, "keypad TEMPLATE DIGITS", Keypad},
    {"code", 2, 2, "code TEMPLATE PICTURE", Code},
    {"close", 1, 1, "close TEMPLATE", CloseWindow},
    {"boxes", 0, 0, "boxes", Boxes},
    {"wait-box", 0, 1, "wait-box [SECONDS]", WaitBox},
    {"answer", 1, 1, "answer BUTTON", Answer},
};

Words Split(const std::string& line) {
    std::istringstream stream(line);
    Words words;
    // Splits at any white space with no quoting, so an argument cannot contain a blank and runs of
    // blanks count as one.
    for (std::string word; stream >> word;) {
        words.push_back(word);
    }
    return words;
}

}  // namespace

DriverReply RunDriverCommand(platform::HostProbe& probe, const std::string& line) {
    const Words words = Split(line);
    // Covers blank lines too, and keeps words[0] and the size() - 1 below valid.
    if (words.empty()) {
        return Error("no command");
    }
    for (const Command& command : kCommands) {
        if (words[0] != command.name) {
            continue;
        }
        const std::size_t given = words.size() - 1;
        // This check protects the handlers' indexing: "click 214" gives one word where two are
        // needed, so it gets the usage text and Click never runs.
        if (given < command.least || given > command.most) {
            return Error("usage: " + std::string(command.usage));
        }
        return command.run(probe, words);
    }
    return Error("unknown command " + words[0]);
}
