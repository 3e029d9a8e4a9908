/*
 * Serves windows without drawing them: it keeps a copy of each window's state by id and turns
 * script calls into input events. Create and Update fill the copy, Shown runs the scripts
 * registered for the template, and their calls post events to the window's queue, so nothing takes
 * effect until its loop handles them. Keys handed back through PassKey change the host's own text
 * of the focused edit, and each change is reported as a numbered event. A script must be
 * registered before its window is shown, since Shown looks scripts up only at that moment.
 */
#include "window/HeadlessHost.h"

#include <stdexcept>

#include "window/MessageLoop.h"
#include "window/WindowMessages.h"
#include "window/WindowModel.h"

namespace platform {
namespace {

// The key that types the character, as far as a test needs one.
UINT KeyFor(char16_t ch) {
    // Letter keys have the codes of the upper-case ASCII letters, so u'c' gives 'C'.
    if (ch >= u'a' && ch <= u'z') {
        return static_cast<UINT>(ch - u'a' + u'A');
    }
    if ((ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9') || ch == u' ') {
        return ch;
    }
    // Other characters get a placeholder code; Type still sends the character itself in the key's
    // text, which is what PassKey inserts.
    return VK_PROCESSKEY;
}

// The character a key types without modifiers.
CString CharacterOf(UINT vk) {
    if (vk >= 'A' && vk <= 'Z') {
        return CString(static_cast<char16_t>(vk - 'A' + 'a'), 1);
    }
    if ((vk >= '0' && vk <= '9') || vk == VK_SPACE) {
        return CString(static_cast<char16_t>(vk), 1);
    }
    // Keys such as VK_BACK yield no text, so PassKey has to recognise them by code.
    return {};
}

}  // namespace

int ScriptedWindow::TemplateId() const {
    return Window().templateId;
}

bool ScriptedWindow::IsOpen() const {
    return host_->Find(id_) != nullptr;
}

const WindowState& ScriptedWindow::Window() const {
    const WindowUpdate* window = host_->Find(id_);
    if (window == nullptr) {
        throw std::out_of_range("the window is closed");
    }
    return window->window;
}

// Events address controls by index while scripts use ids. A closed window throws the same
// exception as an unknown id.
int ScriptedWindow::IndexOf(int id) const {
    const WindowUpdate* window = host_->Find(id_);
    if (window != nullptr) {
        for (const ControlState& control : window->controls) {
            if (control.id == id) {
                return control.index;
            }
        }
    }
    throw std::out_of_range("no control with id " + std::to_string(id));
}

const ControlState& ScriptedWindow::Control(int id) const {
    return host_->Find(id_)->controls[static_cast<std::size_t>(IndexOf(id))];
}

int ScriptedWindow::FocusId() const {
    const WindowUpdate* window = host_->Find(id_);
    // A negative focus index means that no control has the focus.
    if (window == nullptr || window->window.focus < 0) {
        return 0;
    }
    return window->controls[static_cast<std::size_t>(window->window.focus)].id;
}

// Input for a destroyed window is dropped silently, so Key and Close do nothing then, while calls
// that go through PostTo throw from IndexOf first.
void ScriptedWindow::Post(InputEvent event) const {
    if (const auto found = host_->windows_.find(id_); found != host_->windows_.end()) {
        found->second.link.Post(std::move(event));
    }
}

void ScriptedWindow::PostTo(InputEvent::Type type, int id, int value) const {
    InputEvent event = InputEvent::Of(type, IndexOf(id));
    event.value = value;
    Post(std::move(event));
}

void ScriptedWindow::Click(int id) {
    PostTo(InputEvent::Type::MouseDown, id);
}

void ScriptedWindow::Key(UINT vk, bool alt) {
    InputEvent event;
    event.type = InputEvent::Type::Key;
    event.key.vk = vk;
    event.key.alt = alt;
    // With Alt held the key carries no text, so it inserts nothing into an edit.
    if (!alt) {
        event.key.text = CharacterOf(vk);
    }
    Post(std::move(event));
}

void ScriptedWindow::Type(int id, std::u16string_view text) {
    // Key events name no control and PassKey applies them to the one with the focus, so the focus
    // event must be queued first.
    Focus(id);
    for (const char16_t ch : text) {
        InputEvent event;
        event.type = InputEvent::Type::Key;
        event.key.vk = KeyFor(ch);
        event.key.text = CString(ch, 1);
        Post(std::move(event));
    }
}

void ScriptedWindow::Paste(int id, std::u16string_view text) {
    Focus(id);
    InputEvent event;
    event.type = InputEvent::Type::Key;
    event.key.vk = 'V';
    event.key.control = true;
    // The whole text rides on one key event, which PassKey appends as a single change.
    event.key.text = CString(text);
    Post(std::move(event));
}

void ScriptedWindow::Choose(int id, int item) {
    PostTo(InputEvent::Type::ComboChosen, id, item);
}

void ScriptedWindow::Focus(int id) {
    PostTo(InputEvent::Type::Focus, id);
}

void ScriptedWindow::SelectRow(int id, int row) {
    PostTo(InputEvent::Type::ListSelected, id, row);
}

void ScriptedWindow::Close() {
    Post(InputEvent::Of(InputEvent::Type::Close));
}

void ScriptedWindow::After(Milliseconds delay, std::function<void(ScriptedWindow&)> next) {
    // The host and this object may both be gone when the delay ends, so the callback keeps just a
    // weak pointer and the id. It looks the window up again and builds a fresh ScriptedWindow; if
    // the host or the window is gone, the step is skipped.
    const std::weak_ptr<HeadlessHost*> host = host_->self_;
    const WindowId id = id_;
    MessageLoop::Current().CallAfter(delay, [host, id, next = std::move(next)] {
        const std::shared_ptr<HeadlessHost*> alive = host.lock();
        if (alive && (*alive)->Find(id) != nullptr) {
            ScriptedWindow window(**alive, id);
            next(window);
        }
    });
}

void ScriptedBox::Answer(int result) const {
    InputEvent event = InputEvent::Of(InputEvent::Type::BoxAnswer);
    event.value = result;
    link_.Post(std::move(event));
}

void ScriptedBox::AnswerAfter(Milliseconds delay, int result) const {
    // Captures a copy, because the box that Shown passes to the answer callback is a local and is
    // gone by the time the timer fires.
    MessageLoop::Current().CallAfter(delay, [box = *this, result] { box.Answer(result); });
}

HeadlessHost::HeadlessHost() : install_(*this), self_(std::make_shared<HeadlessHost*>(this)) {}

HeadlessHost::~HeadlessHost() = default;

void HeadlessHost::OnShow(int templateId, Script script) {
    scripts_.emplace(templateId, std::move(script));
}

void HeadlessHost::OnMessageBox(std::function<void(const ScriptedBox&)> answer) {
    answer_ = std::move(answer);
}

const WindowUpdate* HeadlessHost::Find(WindowId id) const {
    const auto found = windows_.find(id);
    return found != windows_.end() ? &found->second.state : nullptr;
}

const WindowUpdate* HeadlessHost::FindShown(int templateId) const {
    // Walks the ids from highest to lowest, which finds the newest window first as long as ids
    // grow. Message boxes and windows not visible are passed over.
    for (auto window = windows_.rbegin(); window != windows_.rend(); ++window) {
        const WindowState& state = window->second.state.window;
        if (state.templateId == templateId && state.kind == WindowKind::Dialog && state.visible) {
            return &window->second.state;
        }
    }
    return nullptr;
}

void HeadlessHost::Apply(Open& window, const std::vector<ControlState>& controls) {
    for (const ControlState& control : controls) {
        // The index addresses the slot directly, so it must lie below the control count that
        // Create set.
        window.state.controls[static_cast<std::size_t>(control.index)] = control;
        // The model's text replaces the typed text only once the model has seen the user's latest
        // edit. With sent at 3, an update with editSeq 2 leaves typed alone and one with 3
        // overwrites it.
        if (control.kind == ControlKind::Edit && control.editSeq >= window.sent[control.index]) {
            window.typed[control.index] = control.text;
        }
    }
}

void HeadlessHost::Create(const WindowLink& link, const WindowUpdate& initial) {
    Open& window = windows_[link.id];
    window.link = link;
    window.state.window = initial.window;
    window.state.controls.resize(initial.controls.size());
    Apply(window, initial.controls);
}

void HeadlessHost::Update(const WindowUpdate& update) {
    const auto found = windows_.find(update.window.id);
    if (found == windows_.end()) {
        return;
    }
    found->second.state.window = update.window;
    // Controls missing from the update keep their last state.
    Apply(found->second, update.controls);
}

void HeadlessHost::Shown(WindowId id) {
    const auto found = windows_.find(id);
    if (found == windows_.end()) {
        return;
    }
    const WindowState& window = found->second.state.window;
    if (window.kind == WindowKind::MessageBox) {
        const WindowUpdate* owner = Find(window.owner);
        const ScriptedBox box(window.box, owner != nullptr ? owner->window.templateId : 0,
                              found->second.link);
        // Recorded before the answer is given, so the callback can already find its box in
        // MessageBoxes().
        boxes_.push_back({window.box, box.OwnerTemplate(), CurrentClock().Now()});
        if (answer_) {
            answer_(box);
        } else {
            // This only queues the answer; the box's modal run handles it after Shown has
            // returned.
            box.Answer(IDOK);
        }
        return;
    }
    const int templateId = window.templateId;
    shown_.push_back(templateId);
    const auto [first, last] = scripts_.equal_range(templateId);
    // Copied first, so a script that calls OnShow for the same template does not add to the round
    // in progress.
    std::vector<Script> scripts;
    for (auto script = first; script != last; ++script) {
        scripts.push_back(script->second);
    }
    for (const Script& script : scripts) {
        ScriptedWindow scripted(*this, id);
        script(scripted);
    }
}

void HeadlessHost::Destroy(WindowId id) {
    windows_.erase(id);
}

void HeadlessHost::PassKey(WindowId id, const KeyInput& key) {
    const auto found = windows_.find(id);
    if (found == windows_.end() || found->second.state.window.focus < 0) {
        return;
    }
    Open& window = found->second;
    const int focus = window.state.window.focus;
    const ControlState& control = window.state.controls[static_cast<std::size_t>(focus)];
    if (control.kind != ControlKind::Edit || control.readOnly || !control.enabled) {
        return;
    }
    // Editing starts from typed, not from the model's text, so keys that arrive before the model
    // has caught up still build on each other.
    CString& text = window.typed[focus];
    const bool paste = key.control && !key.alt && key.vk == 'V';
    if (key.vk == VK_BACK) {
        if (text.IsEmpty()) {
            return;
        }
        text.Delete(text.GetLength() - 1);
    } else if (paste || (!key.text.IsEmpty() && key.text[0] >= u' ' && !key.alt && !key.control)) {
        // The digit check applies to typed characters only; pasted text is taken as it is.
        if (!paste && (control.style & dlg::Number) != 0 &&
            (key.text[0] < u'0' || key.text[0] > u'9')) {
            return;
        }
        CString added = key.text;
        // With a limit of 5 and "abc" in the edit, pasting "xyz" posts EditMaxText, cuts the
        // addition to "xy" and leaves "abcxy".
        if (control.limit > 0 && text.GetLength() + added.GetLength() > control.limit) {
            InputEvent event;
            event.type = InputEvent::Type::EditMaxText;
            event.control = focus;
            window.link.Post(std::move(event));
            added = added.Left(control.limit - text.GetLength());
        }
        // A full edit reports EditMaxText but no EditChanged, as its text stays the same.
        if (added.IsEmpty()) {
            return;
        }
        text += added;
    } else {
        return;
    }
    InputEvent event;
    event.type = InputEvent::Type::EditChanged;
    event.control = focus;
    event.text = text;
    // Counting up here makes updates from before this edit carry a lower editSeq, so Apply keeps
    // the typed text.
    event.sequence = ++window.sent[focus];
    window.link.Post(std::move(event));
}

}  // namespace platform
