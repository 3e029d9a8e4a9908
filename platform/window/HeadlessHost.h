#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "base/Clock.h"
#include "window/WindowHost.h"

namespace platform {

class HeadlessHost;

// A shown window as a test's script drives and reads it. Input is queued to the window's loop and
// handled in the order given, before any timer; what the script reads is what a user would see
// at that moment (the model as of the loop's last flush).
class ScriptedWindow {
public:
    ScriptedWindow(HeadlessHost& host, WindowId id) : host_(&host), id_(id) {}

    WindowId Id() const { return id_; }
    int TemplateId() const;
    bool IsOpen() const;

    // A press on the control (through the key filter), which clicks a button, reports a click on
    // a picture that reports clicks, and focuses an edit, combo box or list.
    void Click(int id);
    // A key press, for the control with the focus.
    void Key(UINT vk, bool alt = false);
    // Focuses the edit and presses one key per character.
    void Type(int id, std::u16string_view text);
    // Focuses the edit and pastes the text into it (Ctrl+V): one edit of the user, the text
    // appended as far as the edit's limit takes it, EN_MAXTEXT when it takes less.
    void Paste(int id, std::u16string_view text);
    void Choose(int id, int item);
    void Focus(int id);
    void SelectRow(int id, int row);
    void Close();
    // Runs `next` once the delay has passed on the loop's clock and the input given before has
    // been handled; with a virtual clock the loop gets there at once.
    void After(Milliseconds delay, std::function<void(ScriptedWindow&)> next);

    const WindowState& Window() const;
    // The first control with that id (std::out_of_range when there is none).
    const ControlState& Control(int id) const;
    CString Text(int id) const { return Control(id).text; }
    bool IsVisible(int id) const { return Control(id).visible; }
    bool IsEnabled(int id) const { return Control(id).enabled; }
    int Selection(int id) const { return Control(id).selection; }
    // The id of the control with the focus, or 0.
    int FocusId() const;

private:
    void Post(InputEvent event) const;
    void PostTo(InputEvent::Type type, int id, int value = 0) const;
    int IndexOf(int id) const;

    HeadlessHost* host_;
    WindowId id_;
};

// A message box as the script that answers it sees it.
class ScriptedBox {
public:
    ScriptedBox(const MessageBoxRequest& request, int ownerTemplate, WindowLink link)
        : request_(request), ownerTemplate_(ownerTemplate), link_(std::move(link)) {}

    const MessageBoxRequest& Request() const { return request_; }
    int OwnerTemplate() const { return ownerTemplate_; }
    void Answer(int result) const;
    // Answers after the delay on the loop's clock; meanwhile the loop runs the timers of the
    // windows behind the box.
    void AnswerAfter(Milliseconds delay, int result) const;

private:
    MessageBoxRequest request_;
    int ownerTemplate_;
    WindowLink link_;
};

struct ShownMessageBox {
    MessageBoxRequest request;
    int ownerTemplate = 0;  // template of the window it belongs to, 0 for none
    Milliseconds at{0};     // on the loop's clock
};

// The host for tests: no widgets; a test scripts the input of each window when its template is
// shown and reads what it shows. It installs itself for its lifetime, and lives on the thread of
// the windows it serves.
//
//   platform::VirtualClock clock;
//   platform::ScopedClock useClock(clock);
//   platform::HeadlessHost host;
//   host.OnShow(193, [](platform::ScriptedWindow& window) {
//       window.Key('A');                                    // refused: a box is shown
//       window.After(3000ms, [](auto& w) { w.Click(1019); });
//   });
//   host.OnMessageBox([](const platform::ScriptedBox& box) { box.Answer(IDOK); });
//   EXPECT_EQ(dialog.DoModal(), 0);
//   EXPECT_EQ(host.MessageBoxes().at(0).request.text, u"...");
class HeadlessHost final : public WindowHost {
public:
    using Script = std::function<void(ScriptedWindow&)>;

    HeadlessHost();
    ~HeadlessHost() override;
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    // Runs each time a window of the template is shown.
    void OnShow(int templateId, Script script);
    // Answers the message boxes; without one each box is answered IDOK.
    void OnMessageBox(std::function<void(const ScriptedBox&)> answer);

    const std::vector<ShownMessageBox>& MessageBoxes() const { return boxes_; }
    // The templates of the windows shown, in order.
    const std::vector<int>& ShownTemplates() const { return shown_; }
    // The window as last flushed, or null once it is closed.
    const WindowUpdate* Find(WindowId id) const;
    // The newest open window of the template that has been shown, or null.
    const WindowUpdate* FindShown(int templateId) const;

    void Create(const WindowLink& link, const WindowUpdate& initial) override;
    void Update(const WindowUpdate& update) override;
    void Shown(WindowId id) override;
    void Destroy(WindowId id) override;
    void PassKey(WindowId id, const KeyInput& key) override;

private:
    friend class ScriptedWindow;

    struct Open {
        WindowLink link;
        WindowUpdate state;
        std::map<int, CString> typed;  // edits: the text as the user typed it
        std::map<int, std::uint64_t> sent;
    };

    void Apply(Open& window, const std::vector<ControlState>& controls);

    ScopedWindowHost install_;
    // Steps a script scheduled with After hold it weakly: they are dropped once the host is gone.
    std::shared_ptr<HeadlessHost*> self_;
    std::map<WindowId, Open> windows_;
    std::multimap<int, Script> scripts_;
    std::function<void(const ScriptedBox&)> answer_;
    std::vector<ShownMessageBox> boxes_;
    std::vector<int> shown_;
};

}  // namespace platform
