/*
 * Shows one dialog as Qt widgets and reports what the user does as input events, leaving the
 * meaning of a key, click or close to the receiver. The constructor builds the widgets from the
 * first update; later ones go through Apply, where applying_ keeps changes made by the program
 * from being reported as the user's. Keys caught by eventFilter are held under a token and posted,
 * and reach their widget only when Replay is called with that token. Text edits carry a sequence
 * number, so an update older than the latest typing does not overwrite it.
 */
#include "HostDialog.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include "KeyMap.h"
#include "QtBridge.h"
#include "gdi/GdiObjects.h"
#include "window/WindowMessages.h"

namespace platform {
namespace {

// Bounds the keys held for a replay, since one that is never asked for would otherwise stay in the
// table.
constexpr std::size_t kMostPendingKeys = 256;

QColor ToQColor(COLORREF colour) {
    return {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
}

// Window text as it reads on screen: lines end at "\n" (a "\r" shows nothing); "&&" is "&", a
// single "&" only marks the next character.
QString PlainText(const CString& text, bool prefixes) {
    QString plain = ToQString(text);
    plain.remove(u'\r');
    if (!prefixes) {
        return plain;
    }
    QString result;
    // At an "&" with something after it the loop skips to that next character and copies it
    // unseen. "Save && E&xit" becomes "Save & Exit", while an "&" at the very end is kept.
    for (qsizetype i = 0; i < plain.size(); ++i) {
        if (plain[i] == u'&' && i + 1 < plain.size()) {
            ++i;
        }
        result += plain[i];
    }
    return result;
}

// A combo item as it shows: without control characters (the carriage return that ends each entry
// of a bank list is part of the item's text, not of what the customer sees).
QString ComboItemText(const CString& text) {
    QString shown = ToQString(text);
    shown.removeIf([](QChar ch) { return ch.category() == QChar::Other_Control; });
    return shown;
}

// Qt reads "&" in button texts as a shortcut; the layer decides what keys do.
QString ButtonText(const CString& text) {
    // The marks are resolved first and the remaining ampersands doubled for Qt: "&OK" becomes
    // "OK", and "R&&D" becomes "R&D" and then "R&&D", which Qt draws as "R&D".
    return PlainText(text, true).replace(u'&', QStringLiteral("&&"));
}

Qt::Alignment LabelAlignment(std::uint32_t style) {
    // Centring wins when both style bits are set; with neither the text stands on the left.
    const Qt::Alignment horizontal = (style & dlg::CentreText) != 0  ? Qt::AlignHCenter
                                     : (style & dlg::RightText) != 0 ? Qt::AlignRight
                                                                     : Qt::AlignLeft;
    return horizontal | Qt::AlignTop;
}

// A button whose faces the dialog's code drew.
class FaceButton final : public QAbstractButton {
public:
    explicit FaceButton(QWidget* parent) : QAbstractButton(parent) {
        setFocusPolicy(Qt::StrongFocus);
    }
    void SetFaces(const Bitmap& face, const Bitmap& pressed) {
        face_ = QPixmap::fromImage(ToQImage(face));
        pressed_ = QPixmap::fromImage(ToQImage(pressed));
        update();
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter(this);
        // A button without a pressed picture goes on showing its normal face while held down.
        const QPixmap& shown = isDown() && !pressed_.isNull() ? pressed_ : face_;
        // The face is centred at its own size, never scaled. A face 96 wide on a button of 100
        // leaves an edge of 2 and gets a frame; one as wide as the button, or wider, gets none.
        const int edge = (width() - shown.width()) / 2;
        painter.drawPixmap(edge, (height() - shown.height()) / 2, shown);
        if (edge > 0) {
            painter.setPen(palette().color(QPalette::Light));
            // A one-pixel outline is drawn one pixel beyond the rectangle's width and height, so
            // it is shrunk by one to stay inside the widget.
            painter.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }

private:
    QPixmap face_;
    QPixmap pressed_;
};

// The cells of a list view with grid lines: a line along the bottom and the right of each cell.
class GridLineDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr COLORREF kColour = RGB(192, 192, 192);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The cell is painted first so that its background cannot cover the lines. The painter is
        // shared with the cells that follow, hence the saved and restored pen.
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        painter->setPen(QColor(GetRValue(kColour), GetGValue(kColour), GetBValue(kColour)));
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->restore();
    }
};

// The list view's extended styles: rows or single cells selected, grid lines or none.
void ApplyExtendedStyle(QTreeWidget* list, std::uint32_t style) {
    list->setSelectionBehavior((style & LVS_EX_FULLROWSELECT) != 0
                                   ? QAbstractItemView::SelectRows
                                   : QAbstractItemView::SelectItems);
    const bool grid = (style & LVS_EX_GRIDLINES) != 0;
    // Runs at each update of the list, so the delegate is replaced only when the grid is switched
    // on or off. The view does not own its delegate; the list as parent does.
    if (grid != (dynamic_cast<GridLineDelegate*>(list->itemDelegate()) != nullptr)) {
        list->setItemDelegate(grid ? new GridLineDelegate(list) : new QStyledItemDelegate(list));
    }
}

void SetColour(QWidget* widget, QPalette::ColorRole role, const std::optional<COLORREF>& colour) {
    // No colour means no change: the palette keeps what it had, be it Qt's default or a colour set
    // earlier.
    if (!colour) {
        return;
    }
    QPalette palette = widget->palette();
    palette.setColor(role, ToQColor(*colour));
    widget->setPalette(palette);
}

bool HasEdge(std::uint32_t style) {
    return (style & (dlg::Sunken | dlg::Raised | dlg::Bordered)) != 0;
}

}  // namespace

HostDialog::HostDialog(const WindowLink& link, const WindowUpdate& initial, QWidget* owner)
    : QWidget(owner, Qt::Dialog), link_(link), window_(initial.window) {
    // CustomizeWindowHint turns off the default title bar buttons, so only those the style asks
    // for are added. The close button needs a caption as well as the system menu bit.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
    if ((window_.style & dlg::Caption) != 0) {
        flags |= Qt::WindowTitleHint;
        if ((window_.style & dlg::SystemMenu) != 0) {
            flags |= Qt::WindowCloseButtonHint;
        }
    } else {
        flags |= Qt::FramelessWindowHint;
    }
    setWindowFlags(flags);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFont(DialogFont(window_.fontFace, window_.fontPixels));
    if ((window_.style & dlg::SizingBorder) != 0) {
        resize(window_.clientSize.cx, window_.clientSize.cy);
    } else {
        setFixedSize(window_.clientSize.cx, window_.clientSize.cy);
    }
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ToQColor(GetSysColor(COLOR_BTNFACE)));
    setPalette(palette);
    // The dialog filters its own events too, so that keys arriving while no control has the focus,
    // and its own activation, pass through eventFilter.
    installEventFilter(this);
    // States are stored by their index, not by their order in the update, and the widgets are then
    // made in index order, which Qt takes for the initial tab order and stacking. The vector is
    // sized before any event can refer to an index.
    items_.resize(initial.controls.size());
    for (const ControlState& state : initial.controls) {
        items_[static_cast<std::size_t>(state.index)].state = state;
    }
    for (std::size_t i = 0; i < items_.size(); ++i) {
        items_[i].widget = MakeWidget(static_cast<int>(i));
    }
    // Made after the controls, so it lies above them; mouse events pass through it to the widgets
    // below.
    overlay_ = new QLabel(this);
    overlay_->setAttribute(Qt::WA_TransparentForMouseEvents);
    overlay_->setGeometry(rect());
    overlay_->hide();
    // Filling the widgets makes some of them emit change signals; the flag keeps those from being
    // posted as user input.
    applying_ = true;
    for (Item& item : items_) {
        ApplyControl(item, item.state, true);
    }
    applying_ = false;
    // Comes last because it may show the window and set the focus, which needs finished controls.
    ApplyWindow(window_, true);
}

HostDialog::~HostDialog() = default;

// Builds the widget and connects its signals, but leaves text, position and contents to
// ApplyControl. The handlers capture the index rather than the item, and look the item up when
// they need it. Style bits read here, such as multi-line or password, take effect only at
// creation.
QWidget* HostDialog::MakeWidget(int index) {
    Item& item = items_[static_cast<std::size_t>(index)];
    const ControlState& state = item.state;
    QWidget* widget = nullptr;
    switch (state.kind) {
        case ControlKind::Label: {
            auto* label = new QLabel(this);
            label->setTextFormat(Qt::PlainText);
            label->setAlignment(LabelAlignment(state.style));
            label->setWordWrap((state.style & dlg::NoWrap) == 0);
            widget = label;
            break;
        }
        case ControlKind::Picture: {
            auto* picture = new QLabel(this);
            picture->setAlignment((state.style & dlg::CentreImage) != 0
                                      ? Qt::AlignCenter
                                      : Qt::AlignLeft | Qt::AlignTop);
            widget = picture;
            break;
        }
        case ControlKind::Button:
            if ((state.style & dlg::OwnerDraw) != 0) {
                auto* face = new FaceButton(this);
                connect(face, &QAbstractButton::clicked, this,
                        [this, index] { Post(InputEvent::Of(InputEvent::Type::Click, index)); });
                widget = face;
            } else {
                auto* button = new QPushButton(this);
                button->setAutoDefault(false);
                connect(button, &QPushButton::clicked, this,
                        [this, index] { Post(InputEvent::Of(InputEvent::Type::Click, index)); });
                widget = button;
            }
            break;
        case ControlKind::CheckBox:
        case ControlKind::RadioButton: {
            QAbstractButton* button = state.kind == ControlKind::CheckBox
                                          ? static_cast<QAbstractButton*>(new QCheckBox(this))
                                          : new QRadioButton(this);
            // Qt would otherwise uncheck the other radio buttons with the same parent on its own.
            // Which one is checked comes from the control states instead.
            button->setAutoExclusive(false);
            // The clicked signal comes from the user's action, not from setChecked, so
            // ApplyControl can set the mark without the applying_ test.
            connect(button, &QAbstractButton::clicked, this, [this, index](bool checked) {
                InputEvent event = InputEvent::Of(InputEvent::Type::Check, index);
                event.value = checked ? BST_CHECKED : BST_UNCHECKED;
                Post(std::move(event));
            });
            widget = button;
            break;
        }
        case ControlKind::GroupBox:
            widget = new QGroupBox(this);
            break;
        case ControlKind::Edit:
            if ((state.style & dlg::MultiLine) != 0) {
                auto* edit = new QPlainTextEdit(this);
                // This signal also fires when ApplyControl sets the text, hence the test. Qt
                // separates lines with "\n" alone, while the reported text uses "\r\n": "a\nb" is
                // sent as "a\r\nb".
                connect(edit, &QPlainTextEdit::textChanged, this, [this, index, edit] {
                    if (!applying_) {
                        PostEdit(index, edit->toPlainText().replace(u'\n', QStringLiteral("\r\n")));
                    }
                });
                widget = edit;
            } else {
                auto* edit = new QLineEdit(this);
                if ((state.style & dlg::Password) != 0) {
                    edit->setEchoMode(QLineEdit::Password);
                }
                if ((state.style & dlg::Number) != 0) {
                    // The pattern also accepts an empty text, so the field can be cleared. The
                    // edit owns the validator.
                    edit->setValidator(new QRegularExpressionValidator(
                        QRegularExpression(QStringLiteral("[0-9]*")), edit));
                }
                // Unlike textChanged, textEdited stays silent when setText is called, so no
                // applying_ test is needed.
                connect(edit, &QLineEdit::textEdited, this,
                        [this, index](const QString& text) { PostEdit(index, text); });
                widget = edit;
            }
            break;
        case ControlKind::ComboBox: {
            auto* combo = new QComboBox(this);
            combo->setEditable((state.style & dlg::DropDown) != 0);
            // Fires only for a choice by the user, even of the item already shown; setCurrentIndex
            // in ApplyControl does not trigger it.
            connect(combo, &QComboBox::activated, this, [this, index](int item) {
                InputEvent event = InputEvent::Of(InputEvent::Type::ComboChosen, index);
                event.value = item;
                Post(std::move(event));
            });
            // While the list is open, keys and mouse presses go to the popup's view and its
            // viewport, not to the combo box, so both are watched under the box's index.
            Watch(combo->view(), index);
            Watch(combo->view()->viewport(), index);
            widget = combo;
            break;
        }
        case ControlKind::ListView: {
            auto* list = new QTreeWidget(this);
            list->setRootIsDecorated(false);
            list->setUniformRowHeights(true);
            list->setSelectionMode(QAbstractItemView::SingleSelection);
            list->header()->setSectionsClickable(false);
            // Clearing and refilling the list in ApplyControl changes the selection too; the flag
            // filters that out. A selection that becomes empty is reported as -1.
            connect(list, &QTreeWidget::itemSelectionChanged, this, [this, index, list] {
                if (applying_) {
                    return;
                }
                const QList<QTreeWidgetItem*> selected = list->selectedItems();
                InputEvent event = InputEvent::Of(InputEvent::Type::ListSelected, index);
                event.value = selected.isEmpty() ? -1 : list->indexOfTopLevelItem(selected.front());
                Post(std::move(event));
            });
            // Mouse events of a scrolling view arrive at its viewport, while keys arrive at the
            // view itself, which is watched below.
            Watch(list->viewport(), index);
            widget = list;
            break;
        }
    }
    // Without a tab stop a control can still take the focus by a click, except labels and
    // pictures, which take none at all.
    if (!state.tabStop) {
        widget->setFocusPolicy(state.kind == ControlKind::Label ||
                                       state.kind == ControlKind::Picture
                                   ? Qt::NoFocus
                                   : Qt::ClickFocus);
    } else if (state.kind == ControlKind::Picture) {
        widget->setFocusPolicy(
            Qt::TabFocus);  // a picture with a tab stop; a click does not focus it
    }
    Watch(widget, index);
    return widget;
}

// Ties an object to a control's index and routes its events through eventFilter. One index may
// have several objects, such as a combo box and the parts of its popup.
void HostDialog::Watch(QObject* object, int index) {
    owners_[object] = index;
    object->installEventFilter(this);
}

// Climbs from the object through its parents until one is registered, so an inner widget that is
// not watched itself still counts for its control. The dialog ends the climb, and the result is -1
// for it and for anything outside the controls.
int HostDialog::IndexOf(QObject* object) const {
    for (QObject* current = object; current != nullptr && current != this;
         current = current->parent()) {
        if (const auto found = owners_.find(current); found != owners_.end()) {
            return found->second;
        }
    }
    return -1;
}

// The pointer leads into the stored state, whose contents change with the next Apply; copy what
// must outlast it. When an id occurs twice, the control with the lower index is found.
const ControlState* HostDialog::Control(int controlId) const {
    for (const Item& item : items_) {
        if (item.state.id == controlId) {
            return &item.state;
        }
    }
    return nullptr;
}

// Looks for a visible control whose picture text equals the whole text, and returns its id, not
// its index; 0 stands for none.
int HostDialog::ControlShowing(const CString& text) const {
    for (const Item& item : items_) {
        if (item.state.visible && item.state.pictureText == text) {
            return item.state.id;
        }
    }
    return 0;
}

QWidget* HostDialog::ControlWidget(int controlId) const {
    for (const Item& item : items_) {
        if (item.state.id == controlId) {
            return item.widget;
        }
    }
    return nullptr;
}

// Numbers each edit of the control, starting at 1. ApplyControl compares that count with the
// editSeq of an update to tell whether the update has caught up with the typing.
void HostDialog::PostEdit(int index, const QString& text) {
    Item& item = items_[static_cast<std::size_t>(index)];
    InputEvent event = InputEvent::Of(InputEvent::Type::EditChanged, index);
    event.text = FromQString(text);
    event.sequence = ++item.sentEdits;
    Post(std::move(event));
}

void HostDialog::ApplyControl(Item& item, const ControlState& state, bool first) {
    QWidget* widget = item.widget;
    // Must be worked out before the stored state is overwritten below, or old and new text would
    // always be equal.
    const bool textChanged = first || item.state.text != state.text;
    // After "1" and "12" were typed, sentEdits is 2. An update with editSeq 1 still carries "1"
    // and must not undo the second key; one with editSeq 2 knows both edits, and its text is
    // taken.
    const bool takeText = state.editSeq >= item.sentEdits;
    item.state = state;
    CRect rect = state.rect;
    // The rectangle of a combo box includes its open list. With a font of 13 pixels and a height
    // of 100, the closed box gets min(100, 23) = 23, and the remaining 77 go to the list further
    // down.
    if (state.kind == ControlKind::ComboBox) {
        rect.bottom = rect.top + std::min(rect.Height(), window_.fontPixels + 10);
    }
    widget->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    widget->setEnabled(state.enabled);
    switch (state.kind) {
        case ControlKind::Label:
            static_cast<QLabel*>(widget)->setText(
                PlainText(state.text, (state.style & dlg::NoPrefix) == 0));
            break;
        case ControlKind::Picture: {
            auto* picture = static_cast<QLabel*>(widget);
            picture->setFrameStyle(HasEdge(state.style) ? QFrame::Panel | QFrame::Sunken
                                                        : QFrame::NoFrame);
            picture->setPixmap(QPixmap::fromImage(ToQImage(state.image)));
            break;
        }
        case ControlKind::Button:
            if ((state.style & dlg::OwnerDraw) != 0) {
                static_cast<FaceButton*>(widget)->SetFaces(state.face, state.pressedFace);
            } else {
                static_cast<QPushButton*>(widget)->setText(ButtonText(state.text));
            }
            break;
        case ControlKind::CheckBox:
        case ControlKind::RadioButton: {
            auto* button = static_cast<QAbstractButton*>(widget);
            button->setText(ButtonText(state.text));
            button->setChecked(state.check == BST_CHECKED);
            break;
        }
        case ControlKind::GroupBox:
            static_cast<QGroupBox*>(widget)->setTitle(PlainText(state.text, true));
            break;
        case ControlKind::Edit:
            if (auto* line = qobject_cast<QLineEdit*>(widget)) {
                line->setReadOnly(state.readOnly);
                // A limit of 0 or less means that none was set. Replay relies on this maximum to
                // notice a full field.
                line->setMaxLength(state.limit > 0 ? state.limit : 32767);
                // Setting a text that is already there would move the cursor to the end, so equal
                // text is left alone.
                if (textChanged && takeText && line->text() != ToQString(state.text)) {
                    line->setText(ToQString(state.text));
                }
                if (state.selStart < 0) {
                    line->deselect();
                }
            } else if (auto* text = qobject_cast<QPlainTextEdit*>(widget)) {
                text->setReadOnly(state.readOnly);
                // Dropping "\r" gives the line ends Qt uses, so the comparison does not see a
                // difference in each multi-line text. Ampersands are ordinary characters here.
                const QString wanted = PlainText(state.text, false);
                if (textChanged && takeText && text->toPlainText() != wanted) {
                    text->setPlainText(wanted);
                }
            }
            break;
        case ControlKind::ComboBox: {
            auto* combo = static_cast<QComboBox*>(widget);
            QStringList items;
            for (const CString& entry : state.items) {
                items.push_back(ComboItemText(entry));
            }
            QStringList shown;
            for (int i = 0; i < combo->count(); ++i) {
                shown.push_back(combo->itemText(i));
            }
            // Refilled only when the entries differ as shown, since clearing drops the current
            // choice. The selection is set afterwards in either case.
            if (items != shown) {
                combo->clear();
                combo->addItems(items);
            }
            // Continues the example above: 77 pixels at 13 + 4 for each entry give 4 visible
            // entries. The inner max avoids a division by zero, the outer one keeps at least one
            // entry visible.
            combo->setMaxVisibleItems(std::max(
                1, (state.rect.Height() - rect.Height()) / std::max(1, window_.fontPixels + 4)));
            combo->setCurrentIndex(state.selection);
            break;
        }
        case ControlKind::ListView: {
            auto* list = static_cast<QTreeWidget*>(widget);
            ApplyExtendedStyle(list, state.extendedStyle);
            // The list is rebuilt from the state at each update, which also drops the selection;
            // it is set again once the rows exist. A row index outside the list selects nothing.
            list->clear();
            list->setColumnCount(std::max<int>(1, static_cast<int>(state.columns.size())));
            QStringList headings;
            for (std::size_t c = 0; c < state.columns.size(); ++c) {
                headings.push_back(ToQString(state.columns[c].heading));
                // A width of 0 or less leaves the column as wide as it was.
                if (state.columns[c].width > 0) {
                    list->setColumnWidth(static_cast<int>(c), state.columns[c].width);
                }
            }
            list->setHeaderLabels(headings);
            for (const auto& row : state.rows) {
                QStringList cells;
                for (const CString& cell : row) {
                    cells.push_back(ToQString(cell));
                }
                list->addTopLevelItem(new QTreeWidgetItem(cells));
            }
            if (state.selectedRow >= 0 && state.selectedRow < list->topLevelItemCount()) {
                list->topLevelItem(state.selectedRow)->setSelected(true);
            }
            break;
        }
    }
    // Qt paints input fields with the Base and Text colours and other widgets with Window and
    // WindowText, so the same colour goes to a different role. Input fields fill their own
    // background and need no automatic fill.
    const bool editLike = state.kind == ControlKind::Edit || state.kind == ControlKind::ComboBox;
    if (state.colours.background || state.colours.textBackground) {
        widget->setAutoFillBackground(!editLike);
        // An input field prefers the colour behind its text and falls back to the general
        // background; other controls use the general one only.
        const auto& fill = editLike && state.colours.textBackground ? state.colours.textBackground
                                                                    : state.colours.background;
        SetColour(widget, editLike ? QPalette::Base : QPalette::Window, fill);
        SetColour(widget, QPalette::Button, state.colours.background);
    }
    SetColour(widget, editLike ? QPalette::Text : QPalette::WindowText, state.colours.text);
    SetColour(widget, QPalette::ButtonText, state.colours.text);
    if (!state.overlay.IsNull()) {
        // The picture label is made on first need and reused later. As a child of the widget it
        // moves and hides with it, and clicks pass through to the widget.
        if (item.overlay == nullptr) {
            item.overlay = new QLabel(widget);
            item.overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        item.overlay->setGeometry(0, 0, state.overlay.Width(), state.overlay.Height());
        item.overlay->setPixmap(QPixmap::fromImage(ToQImage(state.overlay)));
        item.overlay->show();
        item.overlay->raise();
    }
    // Comes after the contents, so a control that appears does so with its new text and colours.
    widget->setVisible(state.visible);
}

// Takes over the new window state before anything else, because ShowFirstTime and the focus test
// in eventFilter read window_ and must see the new values.
void HostDialog::ApplyWindow(const WindowState& state, bool first) {
    window_ = state;
    setWindowTitle(PlainText(state.caption, false));
    if (state.colours.background) {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, ToQColor(*state.colours.background));
        setPalette(palette);
    }
    if (!state.overlay.IsNull()) {
        overlay_->setPixmap(QPixmap::fromImage(ToQImage(state.overlay)));
        overlay_->setGeometry(0, 0, state.overlay.Width(), state.overlay.Height());
        overlay_->show();
        overlay_->raise();
    }
    // Acts only on a change of visibility, so updates to an open window neither raise nor activate
    // it again.
    if (state.visible && !isVisible()) {
        ShowFirstTime();
    } else if (!state.visible && isVisible()) {
        hide();
    }
    const int focus = state.focus;
    // A focus outside the controls, such as -1, leaves the focus where it is. Setting it comes
    // after showing the window, and a widget that already has it is left undisturbed.
    if (focus >= 0 && focus < static_cast<int>(items_.size())) {
        QWidget* wanted = items_[static_cast<std::size_t>(focus)].widget;
        if (!wanted->hasFocus()) {
            wanted->setFocus(Qt::OtherFocusReason);
        }
    }
    (void)first;
}

void HostDialog::ShowFirstTime() {
    // Modal to its owner only: the layer already holds back input to the windows behind a modal
    // run, and the tray icon and the windows of the other threads stay usable, as on the
    // desktop platform, where a modal run disables only its owner.
    setWindowModality(window_.modal ? Qt::WindowModal : Qt::NonModal);
    // Runs each time the window appears, but centres it the first time only, so one that was
    // hidden returns to where the user moved it. On an area of 1920 by 1040 at the origin the
    // centre is (959, 519), which puts a dialog of 400 by 300 at (759, 369).
    if (!shown_ && (window_.style & dlg::Centred) != 0 && screen() != nullptr) {
        const QRect area = screen()->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    shown_ = true;
    show();
    if ((window_.style & dlg::Foreground) != 0) {
        raise();
        activateWindow();
    }
}

// Updates the listed controls and then the window, so that a control shown or enabled by this
// update can take the focus. The flag covers both steps, since setFocus also raises a FocusIn
// event that must not be reported. An index out of range is skipped.
void HostDialog::Apply(const WindowUpdate& update) {
    applying_ = true;
    for (const ControlState& state : update.controls) {
        if (state.index >= 0 && state.index < static_cast<int>(items_.size())) {
            ApplyControl(items_[static_cast<std::size_t>(state.index)], state, false);
        }
    }
    ApplyWindow(update.window, false);
    applying_ = false;
}

// Stores what is needed to recreate the key, posts its description and returns true, which stops
// Qt from delivering it. The widget sees the key only if Replay is called with the token;
// otherwise the key has no effect on it.
bool HostDialog::ForwardKey(QObject* watched, QKeyEvent* event) {
    const std::uint64_t token = nextToken_++;
    pending_[token] = {watched, event->key(), event->modifiers(), event->text()};
    // Replay finds nothing for a token dropped here and does nothing, so the key is lost rather
    // than applied late.
    while (pending_.size() > kMostPendingKeys) {
        pending_.erase(pending_.begin());
    }
    InputEvent input = InputEvent::Of(InputEvent::Type::Key);
    input.key.vk = VirtualKeyOf(*event);
    input.key.alt = (event->modifiers() & Qt::AltModifier) != 0;
    input.key.shift = (event->modifiers() & Qt::ShiftModifier) != 0;
    input.key.control = (event->modifiers() & Qt::ControlModifier) != 0;
    input.key.text = FromQString(event->text());
    input.key.token = token;
    const int index = IndexOf(watched);
    // Whether the list is open is recorded at the moment of the key, because it may have closed by
    // the time the event is handled.
    if (index >= 0 && items_[static_cast<std::size_t>(index)].state.kind == ControlKind::ComboBox) {
        auto* combo = static_cast<QComboBox*>(items_[static_cast<std::size_t>(index)].widget);
        input.key.dropDown = combo->view()->isVisible();
    }
    Post(std::move(input));
    return true;
}

// Delivers a held key to the widget it was meant for, as a press and a release. Each token works
// once; an unknown or used one is ignored.
void HostDialog::Replay(std::uint64_t token) {
    const auto found = pending_.find(token);
    if (found == pending_.end()) {
        return;
    }
    // Copied because erasing the entry destroys it. Erasing before delivery also means that
    // nothing done by the key can replay it a second time.
    const PendingKey key = found->second;
    pending_.erase(found);
    // The widget may have been destroyed while the key was waiting.
    if (key.target.isNull()) {
        return;
    }
    auto* line = qobject_cast<QLineEdit*>(key.target.data());
    const qsizetype before = line != nullptr ? line->text().size() : 0;
    // Tells eventFilter to let these events through; otherwise the press would be caught and
    // posted again without end. sendEvent returns only after delivery, so the flag covers just
    // these two events.
    replaying_ = true;
    QKeyEvent press(QEvent::KeyPress, key.key, key.modifiers, key.text);
    QCoreApplication::sendEvent(key.target, &press);
    QKeyEvent release(QEvent::KeyRelease, key.key, key.modifiers, key.text);
    QCoreApplication::sendEvent(key.target, &release);
    replaying_ = false;
    // Detects a character refused by a full field: with a limit of 4 and "1234" in it, typing 5
    // leaves the length at 4. A selection, a read-only field or a key without a printable
    // character has other reasons for an unchanged length and is excluded.
    if (line != nullptr && !key.text.isEmpty() && key.text[0].isPrint() && !line->isReadOnly() &&
        !line->hasSelectedText() && before == line->maxLength() && line->text().size() == before) {
        const int index = IndexOf(line);
        if (index >= 0) {
            Post(InputEvent::Of(InputEvent::Type::EditMaxText, index));
        }
    }
}

// Returning true swallows the event, returning false lets Qt handle it as usual. Only the dialog
// and the objects given to Watch come through here.
bool HostDialog::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
            return replaying_ ? false : ForwardKey(watched, static_cast<QKeyEvent*>(event));
        case QEvent::KeyRelease:
            // The real release is dropped, because Replay sends one of its own after its press.
            return !replaying_;
        case QEvent::ShortcutOverride:
            if (replaying_) {
                return false;
            }
            // Accepting tells Qt that the key is wanted as ordinary input, so it comes back as a
            // KeyPress and is forwarded instead of triggering a shortcut.
            event->accept();
            return true;
        case QEvent::MouseButtonPress:
        // Qt reports the second press of a quick pair as a double click in place of a press, so
        // both count as a mouse press here.
        case QEvent::MouseButtonDblClick: {
            const int index = IndexOf(watched);
            if (index < 0 || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) {
                return false;
            }
            const ControlKind kind = items_[static_cast<std::size_t>(index)].state.kind;
            // For these kinds the press is only reported and Qt does not act on it. Buttons, lists
            // and the rest need Qt's own handling to work, so their press goes on and the report
            // is marked as observation only.
            const bool ours = kind == ControlKind::Label || kind == ControlKind::Picture ||
                              kind == ControlKind::Edit;
            InputEvent input = InputEvent::Of(InputEvent::Type::MouseDown, index);
            input.observeOnly = !ours;
            Post(std::move(input));
            return ours;
        }
        case QEvent::FocusIn: {
            const int index = IndexOf(watched);
            // Reports only a focus the user moved: not one set during an update, nor one on the
            // control that window_ already names.
            if (!applying_ && index >= 0 && index != window_.focus) {
                Post(InputEvent::Of(InputEvent::Type::Focus, index));
            }
            return false;
        }
        case QEvent::WindowActivate:
            if (watched == this) {
                RaiseOwnedModal();
            }
            return false;
        default:
            return false;
    }
}

void HostDialog::RaiseOwnedModal() {
    // A window this one owns that blocks it stays above it: activating the owner (a click on
    // it) brings the blocking window back on top and gives it the input.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Direct children include the controls as well as owned windows; isWindow sorts out the
        // controls. The first visible modal one found is raised.
        if (child->isWindow() && child->isVisible() && child->isModal()) {
            child->raise();
            child->activateWindow();
            return;
        }
    }
}

void HostDialog::closeEvent(QCloseEvent* event) {
    // The window stays open; the request is only reported, and the window disappears when a later
    // update makes it invisible or its owner destroys it.
    event->ignore();
    Post(InputEvent::Of(InputEvent::Type::Close));
}

void HostDialog::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    // The thin line is drawn only without a caption. It lies inside the client area, one pixel
    // short on the right and bottom so that it is not cut off.
    if ((window_.style & dlg::ThinBorder) != 0 && (window_.style & dlg::Caption) == 0) {
        QPainter painter(this);
        painter.setPen(QColor(100, 100, 100));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

}  // namespace platform
