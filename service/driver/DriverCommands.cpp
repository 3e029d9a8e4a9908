#include "driver/DriverCommands.h"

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

namespace {

using Words = std::vector<std::string>;
using namespace std::chrono_literals;

constexpr int kDefaultWaitSeconds = 10;
constexpr int kMostWaitSeconds = 600;

std::optional<int> Number(const std::string& word) {
    int value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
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
    return Number(word);
}

using Handler = std::function<DriverReply(platform::HostProbe&, const Words&)>;

struct Command {
    std::string_view name;
    std::size_t least;  // words after the name
    std::size_t most;
    std::string_view usage;
    Handler run;
};

// The template and control of words 1 and 2.
std::optional<std::pair<int, int>> Target(const Words& words) {
    const std::optional<int> templateId = Number(words[1]);
    const std::optional<int> controlId = words.size() > 2 ? Number(words[2]) : 0;
    if (!templateId || !controlId) {
        return std::nullopt;
    }
    return std::pair{*templateId, *controlId};
}

DriverReply Done(bool done, const char* failure) {
    return done ? Ok() : Error(failure);
}

const Command kCommands[] = {
    {"wait", 1, 2, "wait TEMPLATE [SECONDS]",
     [](platform::HostProbe& probe, const Words& w) {
         const auto templateId = Number(w[1]);
         const auto wait = WaitOf(w, 2);
         if (!templateId || !wait) {
             return Error("usage: wait TEMPLATE [SECONDS]");
         }
         return Done(probe.WaitShown(*templateId, *wait), "not shown");
     }},
    {"shown", 0, 0, "shown",
     [](platform::HostProbe& probe, const Words&) {
         std::string text;
         for (const int id : probe.ShownTemplates()) {
             text += std::to_string(id) + "\n";
         }
         return Ok(text);
     }},
    {"text", 2, 2, "text TEMPLATE CONTROL",
     [](platform::HostProbe& probe, const Words& w) {
         const auto target = Target(w);
         const auto control = target ? probe.Control(target->first, target->second) : std::nullopt;
         return control ? Ok(OneLine(control->text.ToUtf8()) + "\n") : Error("no such control");
     }},
    {"visible", 2, 2, "visible TEMPLATE CONTROL",
     [](platform::HostProbe& probe, const Words& w) {
         const auto target = Target(w);
         const auto control = target ? probe.Control(target->first, target->second) : std::nullopt;
         return control ? Ok(control->visible ? "1\n" : "0\n") : Error("no such control");
     }},
    {"click", 2, 2, "click TEMPLATE CONTROL",
     [](platform::HostProbe& probe, const Words& w) {
         const auto target = Target(w);
         return Done(target && probe.Click(target->first, target->second), "no such control");
     }},
    {"key", 2, 2, "key TEMPLATE KEY",
     [](platform::HostProbe& probe, const Words& w) {
         const auto templateId = Number(w[1]);
         return Done(templateId && probe.Key(*templateId, w[2]), "no such window or key");
     }},
    {"choose", 3, 3, "choose TEMPLATE CONTROL ITEM",
     [](platform::HostProbe& probe, const Words& w) {
         const auto target = Target(w);
         const auto item = Number(w[3]);
         return Done(target && item && probe.Choose(target->first, target->second, *item),
                     "no such combo box or item");
     }},
    {"close", 1, 1, "close TEMPLATE",
     [](platform::HostProbe& probe, const Words& w) {
         const auto templateId = Number(w[1]);
         return Done(templateId && probe.Close(*templateId), "no such window");
     }},
    {"boxes", 0, 0, "boxes",
     [](platform::HostProbe& probe, const Words&) {
         std::string text;
         for (const platform::MessageBoxRequest& box : probe.Boxes()) {
             text += OneLine(box.caption.ToUtf8()) + "\t" + OneLine(box.text.ToUtf8()) + "\n";
         }
         return Ok(text);
     }},
    {"wait-box", 0, 1, "wait-box [SECONDS]",
     [](platform::HostProbe& probe, const Words& w) {
         const auto wait = WaitOf(w, 1);
         if (!wait) {
             return Error("usage: wait-box [SECONDS]");
         }
         return Done(probe.WaitBox(*wait), "no box");
     }},
    {"answer", 1, 1, "answer BUTTON",
     [](platform::HostProbe& probe, const Words& w) {
         const auto button = ButtonOf(w[1]);
         return Done(button && probe.Answer(*button), "no open box with that button");
     }},
};

Words Split(const std::string& line) {
    std::istringstream stream(line);
    Words words;
    for (std::string word; stream >> word;) {
        words.push_back(word);
    }
    return words;
}

}  // namespace

DriverReply RunDriverCommand(platform::HostProbe& probe, const std::string& line) {
    const Words words = Split(line);
    if (words.empty()) {
        return Error("no command");
    }
    for (const Command& command : kCommands) {
        if (words[0] != command.name) {
            continue;
        }
        const std::size_t given = words.size() - 1;
        if (given < command.least || given > command.most) {
            return Error("usage: " + std::string(command.usage));
        }
        return command.run(probe, words);
    }
    return Error("unknown command " + words[0]);
}
