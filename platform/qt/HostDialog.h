#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <map>
#include <vector>

#include "window/WindowHost.h"

class QLabel;

namespace platform {

// One dialog of the layer as Qt widgets, on the GUI thread: built from the window's first
// update, kept in step with later ones, and reporting the user's input to the window's loop.
class HostDialog final : public QWidget {
public:
    HostDialog(const WindowLink& link, const WindowUpdate& initial, QWidget* owner);
    ~HostDialog() override;

    void Apply(const WindowUpdate& update);
    // Delivers a key that the window's key filter let through.
    void Replay(std::uint64_t token);

    const WindowState& State() const { return window_; }
    QWidget* ControlWidget(int controlId) const;
    // The control's state as the model last sent it (the first with that id), or null.
    const ControlState* Control(int controlId) const;
    // The id of the first visible control whose picture text is `text`, or 0.
    int ControlShowing(const CString& text) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Item {
        ControlState state;
        QWidget* widget = nullptr;
        QLabel* overlay = nullptr;
        std::uint64_t sentEdits = 0;
    };
    struct PendingKey {
        QPointer<QObject> target;
        int key = 0;
        Qt::KeyboardModifiers modifiers;
        QString text;
    };

    QWidget* MakeWidget(int index);
    void ApplyControl(Item& item, const ControlState& state, bool first);
    void ApplyWindow(const WindowState& state, bool first);
    void ShowFirstTime();
    void RaiseOwnedModal();
    void Watch(QObject* object, int index);
    int IndexOf(QObject* object) const;
    void Post(InputEvent event) const { link_.Post(std::move(event)); }
    void PostEdit(int index, const QString& text);
    bool ForwardKey(QObject* watched, QKeyEvent* event);

    WindowLink link_;
    WindowState window_;
    std::vector<Item> items_;
    std::map<QObject*, int> owners_;
    std::map<std::uint64_t, PendingKey> pending_;
    std::uint64_t nextToken_ = 1;
    QLabel* overlay_ = nullptr;
    bool applying_ = false;
    bool replaying_ = false;
    bool shown_ = false;
};

}  // namespace platform
