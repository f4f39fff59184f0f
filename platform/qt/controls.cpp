// Child controls as Qt widgets: push, radio and check buttons, group boxes, scroll bars, static
// texts and icons, one-line and multi-line edits, list and drop-down boxes; their messages and
// the notifications they send to their parent.
#include "platform/controls.h"
#include "platform/qt/control_accessibility.h"
#include "platform/qt/native.h"
#include "platform/resources.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QValidator>

#include <limits>

#include <strings.h>

namespace {
// Set while the program itself changes a control, so only the user's changes notify.
int programChange = 0;
// A count rather than a flag, so guards may nest: an outer guard still holds when an inner one
// ends. Qt emits its signals synchronously, so the handlers that run inside the guard's scope see
// the count above zero.
struct ProgramChange {
    ProgramChange() { ++programChange; }
    ~ProgramChange() { --programChange; }
};

// The toolkit moves the focus out of the focus widget and back around a menu; for the program
// the focus has not changed.
bool IsFocusChange(const QFocusEvent* e)
{
    return e->reason() != Qt::PopupFocusReason && e->reason() != Qt::MenuBarFocusReason;
}

// The part of a user's change from `before` to `after` that goes beyond `limit` characters, or
// beyond the text the change left when that is longer (the program may put longer text there):
// the end of what the change inserted, as {from, count}.
std::pair<qsizetype, qsizetype> BeyondLimit(const QString& before, const QString& after, qsizetype limit)
{
    // With before "abcd", after "abXYcd" and limit 5, prefix and suffix are both 2, inserted is 2
    // and room is 5 - 4 = 1, so the result is {3, 1}: the Y goes and "abXcd" stays.
    qsizetype most = std::min(before.size(), after.size());
    qsizetype prefix = 0;
    while (prefix < most && before[prefix] == after[prefix])
        ++prefix;
    qsizetype suffix = 0;
    // The bound keeps prefix and suffix from claiming the same character twice. From "aa" to "aaa"
    // the prefix is 2, the suffix stays 0 and one character counts as inserted.
    while (suffix < most - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    qsizetype inserted = after.size() - prefix - suffix;
    // When the unchanged part alone is longer than the limit, room is 0: with ten characters
    // standing and a limit of 5, a typed letter is dropped and the ten stay.
    qsizetype room = std::max<qsizetype>(0, limit - prefix - suffix);
    if (inserted <= room)
        return {0, 0};
    qsizetype from = prefix + room;
    // Cutting between the halves of a surrogate pair would leave half a character, so the cut
    // moves back by one. From "a" to "a" plus an emoji (three units) with limit 2, from goes from
    // 2 to 1 and both halves are removed. The index is valid, as inserted is greater than room
    // here.
    if (from > 0 && after[from].isLowSurrogate())
        --from;
    return {from, prefix + inserted - from};
}

// Without a limit from the program, what the user may type into a one-line edit.
constexpr int DEFAULT_TYPING_LIMIT = 32767;

// Holds the user's typing and pasting in a one-line edit to its limit.
class TypingLimit : public QValidator {
public:
    // The edit becomes the validator's QObject parent and so deletes it. The text that the edit
    // already holds is the first one that changes are compared with.
    TypingLimit(QLineEdit* edit, HWND hwnd) : QValidator(edit), hwnd_(hwnd), before_(edit->text()) {}
    // Corrects the text in place and accepts the result, rather than rejecting it: a paste that is
    // too long keeps the part that fits. Under a ProgramChange neither branch runs and the text is
    // merely recorded.
    State validate(QString& text, int& cursor) const override
    {
        NativeWindow* n = Native(hwnd_);
        if (n && !programChange && RefusesInput(hwnd_->parent)) {
            // The window takes no input while a modal loop runs, and would later read this text.
            text = before_;
            // The restored text may be shorter than the refused one, so the cursor could otherwise
            // lie beyond its end.
            cursor = std::min(cursor, int(text.size()));
        } else if (n && !programChange) {
            auto [from, count] = BeyondLimit(before_, text, n->textLimit > 0 ? n->textLimit : DEFAULT_TYPING_LIMIT);
            if (count > 0) {
                text.remove(from, count);
                // The cursor lands where the kept part of the insertion ends.
                cursor = int(from);
            }
        }
        // Records the corrected text, not what the user tried to enter, so the next comparison
        // starts from what the edit really shows. The member is mutable because validate() is
        // const in Qt.
        before_ = text;
        return Acceptable;
    }

private:
    HWND hwnd_;
    mutable QString before_;  // the text before the change being validated
};

// Reports focus changes to the parent. Qt's own handling runs first, so the edit has already taken
// or given up the focus when the parent's procedure runs.
class EditControl : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent* e) override
    {
        QLineEdit::focusInEvent(e);
        if (IsFocusChange(e))
            SendNotification(HandleOf(this), EN_SETFOCUS);
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        QLineEdit::focusOutEvent(e);
        if (IsFocusChange(e))
            SendNotification(HandleOf(this), EN_KILLFOCUS);
    }
};

// QPlainTextEdit takes no validator, so a user's change is corrected after it has happened: the
// textChanged handler in MakeMultiEdit calls either Refuse or HoldToLimit. Both depend on before_
// being the text from before that change.
class MultiEditControl : public QPlainTextEdit {
public:
    MultiEditControl(const QString& text, QWidget* parent) : QPlainTextEdit(text, parent), before_(text) {}

    // After a change by the user: what it inserted beyond the limit goes again.
    void HoldToLimit(int limit)
    {
        // A limit of 0 or less means no limit here, unlike the one-line edit, which then falls
        // back to DEFAULT_TYPING_LIMIT.
        auto [from, count] = limit > 0 ? BeyondLimit(before_, toPlainText(), limit) : std::pair<qsizetype, qsizetype>{};
        if (count > 0) {
            QTextCursor cursor = textCursor();
            cursor.setPosition(int(from));
            cursor.setPosition(int(from + count), QTextCursor::KeepAnchor);
            // Removing the text emits textChanged again; the guard makes the handler in
            // MakeMultiEdit return at once, so the cut is not itself treated as typing and the
            // parent gets one EN_CHANGE for the change.
            ProgramChange guard;
            cursor.removeSelectedText();
            // textCursor() gave a copy, so the edit's own cursor has to be set to the place of the
            // cut.
            setTextCursor(cursor);
        }
        // Needed when nothing was cut as well, or the next change would be compared with an
        // outdated text.
        TakeText();
    }
    // The text from which the user's next change counts.
    void TakeText() { before_ = toPlainText(); }
    // After a change by the user that the window refuses: the text goes back to what it was.
    void Refuse()
    {
        // setPlainText emits textChanged; without the guard the handler would call Refuse again,
        // without end.
        ProgramChange guard;
        setPlainText(before_);
    }

protected:
    void focusInEvent(QFocusEvent* e) override
    {
        QPlainTextEdit::focusInEvent(e);
        if (IsFocusChange(e))
            SendNotification(HandleOf(this), EN_SETFOCUS);
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        QPlainTextEdit::focusOutEvent(e);
        if (IsFocusChange(e))
            SendNotification(HandleOf(this), EN_KILLFOCUS);
    }

private:
    QString before_;
};

// Taking the focus chooses no line: only the user's choice does.
class ListControl : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    void focusInEvent(QFocusEvent* e) override
    {
        int before = currentRow();
        // Both the row that Qt may pick on focus and its removal below emit currentRowChanged. The
        // guard keeps them from reaching the parent as LBN_SELCHANGE.
        ProgramChange guard;
        QListWidget::focusInEvent(e);
        if (before < 0 && currentRow() >= 0)
            setCurrentRow(-1);
    }
};

// A path on one line, cut in its middle when it does not fit; the text itself (read back, read
// by screen readers, shown as the tooltip) stays whole.
class PathLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The cut is worked out at each paint from the current text and width, so a resize or a
        // new text needs no further step. QLabel's own painting is not called, as it would draw
        // the uncut text.
        QPainter painter(this);
        QRect r = contentsRect();
        painter.drawText(r, int(alignment()), fontMetrics().elidedText(text(), Qt::ElideMiddle, r.width()));
    }
};

// Sends the scroll message to the parent, with the code in wParam and position and id in lParam:
// thumb 40 of control 7 gives low word 40 and high word 7. The handle must still have its native
// window, as it is used unchecked. The parent's procedure may destroy the control, so callers look
// up Native() again before they go on.
void SendScroll(HWND hwnd, WPARAM code, int thumb)
{
    HWND parent = hwnd->parent;
    if (RefusesInput(parent))
        return;
    UINT message = (Native(hwnd)->style & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
    SendMessage(parent, message, code, MAKELONG(WORD(thumb), WORD(hwnd->id)));
}

// The thumb follows the user only while dragging; otherwise it stays where SetScrollPos put it.
class ScrollBarControl : public QScrollBar {
public:
    ScrollBarControl(Qt::Orientation o, QWidget* parent) : QScrollBar(o, parent)
    {
        // Qt emits actionTriggered when the slider position has been moved but the value has not
        // yet followed. That gap lets Action put the position back before it takes effect.
        connect(this, &QAbstractSlider::actionTriggered, [this](int action) { Action(action); });
        connect(this, &QAbstractSlider::sliderReleased, [this] {
            HWND h = HandleOf(this);
            if (!Native(h))
                return;
            // Read before the message goes out, as the parent may move or destroy the bar while it
            // handles it.
            int thumb = sliderPosition();
            SendScroll(h, SB_THUMBPOSITION, thumb);
            // Looked up again because the parent may have destroyed the window. The thumb then
            // goes to scrollPos: where the parent set it in answer, or where it was before the
            // drag if the parent did not set it.
            if (NativeWindow* n = Native(h)) {
                ProgramChange guard;
                setValue(n->scrollPos);
            }
        });
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // The base class emits sliderReleased here, so a drag sends SB_THUMBPOSITION before the
        // closing SB_ENDSCROLL. The handle is looked up afterwards, since that message may have
        // ended the window.
        QScrollBar::mouseReleaseEvent(e);
        if (HWND h = HandleOf(this); Native(h))
            SendScroll(h, SB_ENDSCROLL, Native(h)->scrollPos);
    }

private:
    void Action(int action)
    {
        HWND h = HandleOf(this);
        NativeWindow* n = Native(h);
        if (!n || programChange)
            return;
        WPARAM code;
        switch (action) {
        case SliderSingleStepAdd: code = SB_LINEDOWN; break;
        case SliderSingleStepSub: code = SB_LINEUP; break;
        case SliderPageStepAdd: code = SB_PAGEDOWN; break;
        case SliderPageStepSub: code = SB_PAGEUP; break;
        case SliderToMinimum: code = SB_TOP; break;
        case SliderToMaximum: code = SB_BOTTOM; break;
        // While dragging, the position under the pointer is sent and the thumb is left there;
        // scrollPos changes if the parent calls SetScrollPos.
        case SliderMove: SendScroll(h, SB_THUMBTRACK, sliderPosition()); return;
        default: return;
        }
        // Undoes the step Qt has just proposed. At 50, an arrow click makes Qt propose 51; the
        // slider returns to 50, SB_LINEDOWN goes out with 50, and the parent decides how far to
        // move.
        setSliderPosition(n->scrollPos);
        SendScroll(h, code, n->scrollPos);
    }
};

// "&File" shows as "File", unless SS_NOPREFIX asks for the ampersand to be kept.
QString LabelText(DWORD style, const QString& text) { return (style & SS_NOPREFIX) ? text : WithoutMnemonics(text); }

Qt::Alignment EditAlignment(DWORD style)
{
    if (style & ES_CENTER)
        return Qt::AlignHCenter | Qt::AlignVCenter;
    if (style & ES_RIGHT)
        return Qt::AlignRight | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// Uncheck the other automatic radio buttons of the same group (between WS_GROUP marks). A button
// its parent does not list has no group; listed handles whose windows are gone are stepped over.
void CheckInGroup(HWND hwnd)
{
    // The parent's children stand in creation order, which defines the groups. With A (marked), B,
    // C and D (marked), checking B walks back to A, then unchecks A and C where they are radio
    // buttons and stops at D.
    NativeWindow* p = Native(hwnd->parent);
    if (!p)
        return;
    const auto& kids = p->children;
    auto self = std::find(kids.begin(), kids.end(), hwnd);
    if (self == kids.end())
        return;
    auto marked = [](HWND child) {
        NativeWindow* n = Native(child);
        return n && (n->style & WS_GROUP);
    };
    // Stops at the button itself if it carries the mark, or at the first child if no mark comes
    // before it.
    auto first = self;
    while (first != kids.begin() && !marked(*first))
        --first;
    for (auto it = first; it != kids.end(); ++it) {
        // The mark on the first child opens this group; a mark on a later one opens the next.
        if (it != first && marked(*it))
            break;
        NativeWindow* n = Native(*it);
        if (n && n->kind == NativeKind::RadioButton && *it != hwnd) {
            // Keeps the toggled handler of the button being cleared from acting as if the user had
            // clicked it.
            ProgramChange guard;
            static_cast<QAbstractButton*>(n->widget)->setChecked(false);
        }
    }
}

// List boxes and drop-down boxes answer the same messages, each at its own base (LB_ADDSTRING,
// CB_ADDSTRING), through one path over this view of the widget. Items keep the bytes they were
// given, so texts that are not UTF-8 come back unchanged.
struct ItemList {
    virtual ~ItemList() = default;
    virtual int Count() const = 0;
    virtual QString Shown(int row) const = 0;
    // How a line given as bytes shows.
    virtual QString Shown(const QByteArray& bytes) const { return FromText(bytes.constData()); }
    virtual QByteArray Bytes(int row) const = 0;
    virtual void Insert(int row, const QString& shown, const QByteArray& bytes) = 0;
    virtual void Clear() = 0;
    virtual int Current() const = 0;
    virtual void SetCurrent(int row) = 0;
};

struct ListItems final : ItemList {
    QListWidget* list;
    explicit ListItems(QListWidget* l) : list(l) {}
    int Count() const override { return list->count(); }
    QString Shown(int row) const override { return list->item(row)->text(); }
    // List lines are file names: bytes that are no UTF-8 show as replacement characters, and
    // LB_GETTEXT still gives back the bytes.
    QString Shown(const QByteArray& bytes) const override { return QString::fromUtf8(bytes); }
    // The bytes as given lie under Qt::UserRole, beside the text that is shown. The row must
    // exist, as item() is null beyond the list.
    QByteArray Bytes(int row) const override { return list->item(row)->data(Qt::UserRole).toByteArray(); }
    void Insert(int row, const QString& shown, const QByteArray& bytes) override
    {
        list->insertItem(row, shown);
        list->item(row)->setData(Qt::UserRole, bytes);
    }
    void Clear() override { list->clear(); }
    int Current() const override { return list->currentRow(); }
    void SetCurrent(int row) override { list->setCurrentRow(row); }
};

struct ComboItems final : ItemList {
    QComboBox* combo;
    explicit ComboItems(QComboBox* c) : combo(c) {}
    int Count() const override { return combo->count(); }
    QString Shown(int row) const override { return combo->itemText(row); }
    using ItemList::Shown;
    // itemData reads Qt::UserRole by default, where insertItem stored the bytes.
    QByteArray Bytes(int row) const override { return combo->itemData(row).toByteArray(); }
    void Insert(int row, const QString& shown, const QByteArray& bytes) override
    {
        combo->insertItem(row, shown, bytes);
        // A drop-down box starts without a choice, whatever Qt picks for its first item.
        if (combo->count() == 1)
            combo->setCurrentIndex(-1);
    }
    void Clear() override { combo->clear(); }
    int Current() const override { return combo->currentIndex(); }
    void SetCurrent(int row) override { combo->setCurrentIndex(row); }
};

// Offsets of the messages from their base; both kinds use the same order.
enum ItemMessage : UINT { ADD, RESET, SETCUR, GETCUR, GETTEXT, GETTEXTLEN, GETCOUNT };
// The offsets are computed by subtraction from the base, so a new message must lie at the same
// distance from LB_ADDSTRING and from CB_ADDSTRING.
static_assert(LB_GETCOUNT - LB_ADDSTRING == GETCOUNT && CB_GETCOUNT - CB_ADDSTRING == GETCOUNT);
static_assert(LB_GETTEXT - LB_ADDSTRING == GETTEXT && CB_GETLBTEXT - CB_ADDSTRING == GETTEXT);

// For ADD, lParam points to a terminated string; for GETTEXT, to the caller's buffer; for the row
// messages, wParam is the row. Rows count from 0 and an invalid one gives -1.
LRESULT ItemListMessage(ItemList& items, bool sorted, UINT offset, WPARAM wParam, LPARAM lParam)
{
    constexpr LRESULT error = -1;  // LB_ERR and CB_ERR
    // The program is changing the list, so the row changes that follow do not go back to the
    // parent as the user's choice.
    ProgramChange guard;
    switch (offset) {
    case ADD: {
        QByteArray bytes(reinterpret_cast<const char*>(lParam));
        QString shown = items.Shown(bytes);
        int row = items.Count();
        // Finds the first line that sorts after the new one, which relies on the lines already
        // being in order. Equal texts go behind those present: adding "banana" to "apple",
        // "Banana" gives row 2. Unsorted lists append.
        if (sorted)
            for (row = 0; row < items.Count() && QString::compare(items.Shown(row), shown, Qt::CaseInsensitive) <= 0;)
                ++row;
        items.Insert(row, shown, bytes);
        return row;
    }
    case RESET: items.Clear(); return 0;
    case SETCUR:
        // The cast makes a -1 passed as an unsigned wParam negative again. Such a row clears the
        // choice and still returns the error value, so a caller that clears on purpose gets -1
        // too.
        if (LONG(wParam) < 0 || int(wParam) >= items.Count()) {
            items.SetCurrent(-1);
            return error;
        }
        items.SetCurrent(int(wParam));
        return LRESULT(wParam);
    case GETCUR: return items.Current() < 0 ? error : items.Current();
    case GETCOUNT: return items.Count();
    case GETTEXT:
    case GETTEXTLEN: {
        // This check has to come before Bytes(), which for a list box uses item(row) without
        // testing it.
        if (LONG(wParam) < 0 || int(wParam) >= items.Count())
            return error;
        QByteArray bytes = items.Bytes(int(wParam));
        // The message carries no buffer size, so the caller must provide the length from
        // GETTEXTLEN plus one for the terminator. Both messages return the length in bytes without
        // it, which can differ from the number of characters shown.
        if (offset == GETTEXT)
            CopyText(bytes, reinterpret_cast<char*>(lParam), int(bytes.size()) + 1);
        return bytes.size();
    }
    default: return 0;
    }
}

LRESULT ListMessage(NativeWindow* n, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The range is checked before the subtraction, since the message number is unsigned and a
    // smaller one would wrap round to a huge offset.
    if (message < LB_ADDSTRING || message > LB_GETCOUNT)
        return 0;
    ListItems items(static_cast<QListWidget*>(n->widget));
    return ItemListMessage(items, n->style & LBS_SORT, message - LB_ADDSTRING, wParam, lParam);
}

LRESULT ComboMessage(NativeWindow* n, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message < CB_ADDSTRING || message > CB_GETCOUNT)
        return 0;
    ComboItems items(static_cast<QComboBox*>(n->widget));
    return ItemListMessage(items, n->style & CBS_SORT, message - CB_ADDSTRING, wParam, lParam);
}

// The window procedure that CreateControl gives its controls. It answers messages the program
// sends; what the user does arrives through the Qt signals connected in the factories.
LRESULT ControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    NativeWindow* n = Native(hwnd);
    if (!n)
        return 0;
    switch (n->kind) {
    case NativeKind::Edit:
    case NativeKind::MultiEdit:
        // Stores the limit without touching the text that stands. TypingLimit and HoldToLimit read
        // it at the user's next change.
        if (message == EM_LIMITTEXT)
            n->textLimit = int(wParam);
        return 0;
    case NativeKind::RadioButton:
    case NativeKind::CheckBox:
        if (message == BM_GETCHECK)
            return static_cast<QAbstractButton*>(n->widget)->isChecked() ? 1 : 0;
        if (message == BM_SETCHECK) {
            // Without the guard the toggled handler would take this for a click and turn back the
            // check of a button that is not automatic. It also means that checking a radio button
            // here leaves its group alone, so CheckRadioButton sends BM_SETCHECK to each id in its
            // range.
            ProgramChange guard;
            static_cast<QAbstractButton*>(n->widget)->setChecked(wParam != 0);
        }
        return 0;
    case NativeKind::ListBox: return ListMessage(n, message, wParam, lParam);
    case NativeKind::ComboBox: return ComboMessage(n, message, wParam, lParam);
    default: return 0;
    }
}

// The parent must have a native window. Its client widget comes first, so that control positions
// count from the client area; a dialog is its own client.
QWidget* ParentWidget(HWND parent)
{
    NativeWindow* p = Native(parent);
    return p->client ? p->client : p->widget;
}

// One factory per kind of control: each makes the widget and connects the notifications it sends.
using ControlFactory = QWidget* (*)(HWND hwnd, const char* text, DWORD style, QWidget* parent);

QWidget* MakePushButton(HWND hwnd, const char* text, DWORD, QWidget* parent)
{
    auto* b = new QPushButton(FromText(text), parent);
    // Qt makes push buttons in a dialog auto-default, so the focused one would take over as
    // default. Here DialogBox sets the default button and DialogWidget decides what Enter presses.
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, [hwnd] { SendNotification(hwnd, BN_CLICKED); });
    return b;
}

// Radio buttons and check boxes report every click; automatic ones check themselves (a radio
// button unchecking the others of its group), the others wait for the procedure to check them.
QWidget* ReportClicks(QAbstractButton* b, HWND hwnd, DWORD style, bool radio)
{
    // The groups are ours (CheckInGroup); the accessibility bus still sees a radio button, as
    // control_accessibility.cpp reports the kind, not Qt's exclusivity.
    b->setAutoExclusive(false);
    // The button types are values within the mask, not single bits, so they are compared whole.
    bool automatic = (style & BS_TYPEMASK) == BS_AUTORADIOBUTTON || (style & BS_TYPEMASK) == BS_AUTOCHECKBOX;
    // Qt emits toggled before clicked, so the check state is settled by the time BN_CLICKED
    // reaches the parent.
    QObject::connect(b, &QAbstractButton::toggled, [hwnd, b, automatic, radio](bool checked) {
        if (programChange || !Native(hwnd))
            return;
        if (!automatic) {
            // Only the procedure checks these buttons; a click just reports itself.
            ProgramChange guard;
            // A click on an unchecked button arrives here as checked = true and is set back to
            // false. BN_CLICKED follows, and the procedure answers with BM_SETCHECK if it wants
            // the mark.
            b->setChecked(!checked);
        } else if (checked && radio) {
            CheckInGroup(hwnd);
        }
    });
    QObject::connect(b, &QAbstractButton::clicked, [hwnd] { SendNotification(hwnd, BN_CLICKED); });
    return b;
}

QWidget* MakeRadioButton(HWND hwnd, const char* text, DWORD style, QWidget* parent)
{
    return ReportClicks(new QRadioButton(FromText(text), parent), hwnd, style, true);
}

QWidget* MakeCheckBox(HWND hwnd, const char* text, DWORD style, QWidget* parent)
{
    return ReportClicks(new QCheckBox(FromText(text), parent), hwnd, style, false);
}

QWidget* MakeGroupBox(HWND, const char* text, DWORD, QWidget* parent)
{
    auto* g = new QGroupBox(FromText(text), parent);
    // The box is a sibling of the controls it surrounds, not their parent, and may lie over them;
    // clicks have to pass through.
    g->setAttribute(Qt::WA_TransparentForMouseEvents);
    return g;
}

QWidget* MakeBlackFrame(HWND, const char*, DWORD, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    return frame;
}

QWidget* MakeScrollBar(HWND, const char*, DWORD style, QWidget* parent)
{
    auto* bar = new ScrollBarControl((style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
    bar->setRange(0, 100);  // the range a new NativeWindow holds
    return bar;
}

QWidget* MakeStatic(HWND, const char* text, DWORD style, QWidget* parent)
{
    bool path = style & SS_PATHELLIPSIS;
    QString shown = LabelText(style, FromText(text));
    QLabel* label = path ? new PathLabel(shown, parent) : new QLabel(shown, parent);
    DWORD align = style & 0x0F;
    label->setAlignment(align == SS_CENTER  ? Qt::AlignHCenter | Qt::AlignTop
                        : align == SS_RIGHT ? Qt::AlignRight | Qt::AlignTop
                                            : Qt::AlignLeft | Qt::AlignTop);
    // A path stays on one line for PathLabel to cut; other texts wrap. FitWrapped in dialogs.cpp
    // goes by this flag.
    label->setWordWrap(!path);
    if (path)
        label->setToolTip(label->text());
    return label;
}

QWidget* MakeIcon(HWND, const char* text, DWORD, QWidget* parent)
{
    // Without a matching resource the label stays empty, but the control still exists and keeps
    // its id.
    auto* label = new QLabel(parent);
    if (const char* const* xpm = FindBitmapResource(text))
        label->setPixmap(QPixmap(xpm));
    return label;
}

QWidget* MakeEdit(HWND hwnd, const char* text, DWORD style, QWidget* parent)
{
    auto* edit = new EditControl(FromText(text), parent);
    edit->setAlignment(EditAlignment(style));
    edit->setReadOnly(style & ES_READONLY);
    edit->setFrame(style & WS_BORDER);
    // The program's own text is never cut; the typing limit is the validator's.
    edit->setMaxLength(std::numeric_limits<int>::max());
    // Created after the edit has its text, because the validator takes that text as its starting
    // point.
    edit->setValidator(new TypingLimit(edit, hwnd));
    // For the user's changes; SetControlText holds the guard and sends its own EN_CHANGE.
    QObject::connect(edit, &QLineEdit::textChanged, [hwnd] {
        if (!programChange)
            SendNotification(hwnd, EN_CHANGE);
    });
    return edit;
}

QWidget* MakeMultiEdit(HWND hwnd, const char* text, DWORD style, QWidget* parent)
{
    auto* edit = new MultiEditControl(FromText(text), parent);
    edit->setReadOnly(style & ES_READONLY);
    edit->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    // A refused change is undone without a notification. Otherwise the text is cut first and
    // EN_CHANGE comes last, so the parent reads the text within the limit. The limit is looked up
    // at each change, so a new EM_LIMITTEXT counts from the next one.
    QObject::connect(edit, &QPlainTextEdit::textChanged, [hwnd, edit] {
        if (!Native(hwnd) || programChange)
            return;
        if (RefusesInput(hwnd->parent))
            return edit->Refuse();
        edit->HoldToLimit(Native(hwnd)->textLimit);
        SendNotification(hwnd, EN_CHANGE);
    });
    return edit;
}

QWidget* MakeListBox(HWND hwnd, const char*, DWORD style, QWidget* parent)
{
    auto* list = new ListControl(parent);
    // Without LBS_NOTIFY the parent hears of neither choices nor double clicks and has to ask with
    // LB_GETCURSEL.
    if (style & LBS_NOTIFY) {
        QObject::connect(list, &QListWidget::currentRowChanged, [hwnd] {
            if (!programChange)
                SendNotification(hwnd, LBN_SELCHANGE);
        });
        QObject::connect(list, &QListWidget::itemDoubleClicked, [hwnd] { SendNotification(hwnd, LBN_DBLCLK); });
    }
    // A line chosen without a click (a screen reader selects it) becomes the current one, as a
    // click makes it.
    QObject::connect(list, &QListWidget::itemSelectionChanged, [list] {
        // Making the line current emits currentRowChanged, which tells the parent where LBS_NOTIFY
        // is set. The comparison with the current row leaves alone a choice that is already
        // current.
        const QList<QListWidgetItem*> chosen = list->selectedItems();
        if (!programChange && !chosen.isEmpty() && list->row(chosen.front()) != list->currentRow())
            list->setCurrentRow(list->row(chosen.front()));
    });
    return list;
}

QWidget* MakeComboBox(HWND hwnd, const char*, DWORD style, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setEditable((style & 0x0F) == CBS_DROPDOWN || (style & 0x0F) == CBS_SIMPLE);
    // Qt emits activated for a choice by the user, even of the same item again, and not for
    // setCurrentIndex, so no programChange test is needed.
    QObject::connect(combo, &QComboBox::activated, [hwnd] { SendNotification(hwnd, CBN_SELCHANGE); });
    return combo;
}

// Null stands for kinds that are not controls, such as Frame and Dialog. A new kind of control
// needs its case here as well as in ControlKind and, if it has text, in ControlText and
// SetControlText.
ControlFactory FactoryOf(NativeKind kind)
{
    switch (kind) {
    case NativeKind::PushButton: return MakePushButton;
    case NativeKind::RadioButton: return MakeRadioButton;
    case NativeKind::CheckBox: return MakeCheckBox;
    case NativeKind::GroupBox: return MakeGroupBox;
    case NativeKind::BlackFrame: return MakeBlackFrame;
    case NativeKind::ScrollBar: return MakeScrollBar;
    case NativeKind::Static: return MakeStatic;
    case NativeKind::Icon: return MakeIcon;
    case NativeKind::Edit: return MakeEdit;
    case NativeKind::MultiEdit: return MakeMultiEdit;
    case NativeKind::ListBox: return MakeListBox;
    case NativeKind::ComboBox: return MakeComboBox;
    default: return nullptr;
    }
}
}  // namespace

// Drops each marking ampersand and keeps the character after it, so a doubled one becomes single;
// one at the very end stays. "Save && &Quit&" becomes "Save & Quit&".
QString WithoutMnemonics(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

// Class names are matched without regard to case. An unknown name gives Frame, for which FactoryOf
// has no factory.
NativeKind ControlKind(const char* className, DWORD style)
{
    if (strcasecmp(className, "button") == 0) {
        switch (style & BS_TYPEMASK) {
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX: return NativeKind::CheckBox;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return NativeKind::RadioButton;
        case BS_GROUPBOX: return NativeKind::GroupBox;
        default: return NativeKind::PushButton;
        }
    }
    if (strcasecmp(className, "scrollbar") == 0)
        return NativeKind::ScrollBar;
    if (strcasecmp(className, "static") == 0)
        return (style & 0x0F) == SS_ICON         ? NativeKind::Icon
               : (style & 0x0F) == SS_BLACKFRAME ? NativeKind::BlackFrame
                                                 : NativeKind::Static;
    if (strcasecmp(className, "edit") == 0)
        return (style & ES_MULTILINE) ? NativeKind::MultiEdit : NativeKind::Edit;
    if (strcasecmp(className, "listbox") == 0)
        return NativeKind::ListBox;
    if (strcasecmp(className, "combobox") == 0)
        return NativeKind::ComboBox;
    return NativeKind::Frame;
}

// The parent must already have its native window and widget. Returns null for a kind without a
// factory, before anything has been created.
HWND CreateControl(NativeKind kind, const char* text, DWORD style, const QRect& geometry, HWND parent, int id)
{
    ControlFactory make = FactoryOf(kind);
    if (!make)
        return nullptr;
    HWND hwnd = CreateWindowObject(ControlProc, parent, id);
    auto* n = new NativeWindow;
    // The native window is attached and its kind and style set before the factory runs, so signals
    // that fire early find a valid record.
    hwnd->native = n;
    n->kind = kind;
    n->style = style;
    QWidget* w = make(hwnd, text, style, ParentWidget(parent));
    n->widget = w;
    // The handle must be tied before ExposeControl, and before the calls below can cause events
    // whose handlers use HandleOf.
    TieHandle(w, hwnd);
    ExposeControl(w);
    w->setFont(LayerFont());
    w->setGeometry(geometry);
    w->setEnabled(!(style & WS_DISABLED));
    // Without WS_TABSTOP the widget keeps the focus policy that Qt gave it.
    if (style & WS_TABSTOP)
        w->setFocusPolicy(Qt::StrongFocus);
    w->setVisible(style & WS_VISIBLE);
    // The order of this list matters: CheckInGroup reads the radio groups from it, DialogBox the
    // first control to get the focus, and GetDlgItem returns the first match for an id.
    Native(parent)->children.push_back(hwnd);
    RememberGivenText(hwnd, text);
    return hwnd;
}

// wParam holds the id alone and the notification code is in the high word of lParam, with the low
// word 0. Signals may come from a control whose window is gone, so the handle is tested before its
// parent is read. While a modal loop runs, a frame window gets no notifications.
void SendNotification(HWND control, WORD code)
{
    if (!IsWindow(control) || !control->parent || RefusesInput(control->parent))
        return;
    SendMessage(control->parent, WM_COMMAND, WPARAM(control->id), MAKELONG(0, code));
}

// Gives the text as the widget holds it: buttons keep their ampersands, while labels have already
// lost theirs in LabelText. Kinds without a case, such as list boxes and scroll bars, give an
// empty text.
QString ControlText(HWND hwnd)
{
    NativeWindow* n = Native(hwnd);
    if (!n)
        return {};
    switch (n->kind) {
    case NativeKind::PushButton:
    case NativeKind::RadioButton:
    case NativeKind::CheckBox: return static_cast<QAbstractButton*>(n->widget)->text();
    case NativeKind::GroupBox: return static_cast<QGroupBox*>(n->widget)->title();
    case NativeKind::Static: return static_cast<QLabel*>(n->widget)->text();
    case NativeKind::Edit: return static_cast<QLineEdit*>(n->widget)->text();
    case NativeKind::MultiEdit: return static_cast<QPlainTextEdit*>(n->widget)->toPlainText();
    case NativeKind::ComboBox: return static_cast<QComboBox*>(n->widget)->currentText();
    default: return {};
    }
}

void SetControlText(HWND hwnd, const char* bytes)
{
    NativeWindow* n = Native(hwnd);
    if (!n)
        return;
    QString text = FromText(bytes);
    bool changed = false;
    {
        // The guard ends with this block, before EN_CHANGE is sent. The parent may open a dialog
        // in answer, and with the guard still held, what the user does there would count as the
        // program's change.
        ProgramChange guard;
        switch (n->kind) {
        case NativeKind::PushButton:
        case NativeKind::RadioButton:
        case NativeKind::CheckBox: static_cast<QAbstractButton*>(n->widget)->setText(text); break;
        case NativeKind::GroupBox: static_cast<QGroupBox*>(n->widget)->setTitle(text); break;
        case NativeKind::Static: {
            auto* label = static_cast<QLabel*>(n->widget);
            label->setText(LabelText(n->style, text));
            if (n->style & SS_PATHELLIPSIS)
                label->setToolTip(label->text());
            break;
        }
        case NativeKind::Edit: {
            auto* edit = static_cast<QLineEdit*>(n->widget);
            // Compared before the text is set: a one-line edit notifies when the text differs, a
            // multi-line one each time.
            changed = edit->text() != text;
            edit->setText(text);
            break;
        }
        case NativeKind::MultiEdit: {
            auto* edit = static_cast<MultiEditControl*>(n->widget);
            edit->setPlainText(text);
            // The textChanged handler returns early under the guard, so the new text has to be
            // recorded here, or the next typed letter would be compared with the old one.
            edit->TakeText();
            changed = true;
            break;
        }
        case NativeKind::ComboBox: {
            auto* combo = static_cast<QComboBox*>(n->widget);
            if (combo->isEditable())
                combo->setEditText(text);
            break;
        }
        default: break;
        }
    }
    // Done before the notification, as the parent may read the text or destroy the control while
    // handling it.
    RememberGivenText(hwnd, bytes);
    if (changed)
        SendNotification(hwnd, EN_CHANGE);
}

// Replaces the text as the user would, deliberately without a ProgramChange: in edits the limit,
// the refusal during a modal loop and EN_CHANGE apply as they do to typing. A drop-down box sends
// nothing, as its notification hangs on activated.
void TypeControlText(HWND hwnd, const QString& text)
{
    NativeWindow* n = Native(hwnd);
    if (!n)
        return;
    if (n->kind == NativeKind::Edit) {
        auto* edit = static_cast<QLineEdit*>(n->widget);
        edit->selectAll();
        edit->insert(text);
    } else if (n->kind == NativeKind::MultiEdit) {
        auto* edit = static_cast<QPlainTextEdit*>(n->widget);
        edit->selectAll();
        edit->insertPlainText(text);
    } else if (n->kind == NativeKind::ComboBox) {
        static_cast<QComboBox*>(n->widget)->setEditText(text);
    }
}

// Sends what a drag by hand sends, in the same order: SB_THUMBTRACK, SB_THUMBPOSITION,
// SB_ENDSCROLL. A disabled bar ignores it. The parent may destroy the bar during each message, so
// the handle is looked up again after the first two.
void DragScrollThumb(HWND hwnd, int thumb)
{
    NativeWindow* n = Native(hwnd);
    if (!n || n->kind != NativeKind::ScrollBar || !n->widget->isEnabled())
        return;
    thumb = std::clamp(thumb, n->scrollMin, n->scrollMax);
    SendScroll(hwnd, SB_THUMBTRACK, thumb);
    if (Native(hwnd))
        SendScroll(hwnd, SB_THUMBPOSITION, thumb);
    if (NativeWindow* after = Native(hwnd)) {
        {
            ProgramChange guard;
            // The thumb goes where the parent left scrollPos, which need not be the position asked
            // for.
            static_cast<QScrollBar*>(after->widget)->setValue(after->scrollPos);
        }
        SendScroll(hwnd, SB_ENDSCROLL, after->scrollPos);
    }
}

BOOL SetScrollRange(HWND hwnd, int, int min, int max, BOOL)
{
    NativeWindow* n = Native(hwnd);
    if (!n || n->kind != NativeKind::ScrollBar)
        return FALSE;
    n->scrollMin = min;
    // A maximum below the minimum is raised to it, which std::clamp needs here and in the other
    // functions. The position follows the range: at 80, a new range of 0 to 50 moves it to 50.
    n->scrollMax = std::max(min, max);
    n->scrollPos = std::clamp(n->scrollPos, n->scrollMin, n->scrollMax);
    // setRange may itself move the slider's value, so the guard comes before it.
    ProgramChange guard;
    auto* bar = static_cast<QScrollBar*>(n->widget);
    bar->setRange(n->scrollMin, n->scrollMax);
    bar->setValue(n->scrollPos);
    return TRUE;
}

// Sends no scroll message, so a parent may call it while handling WM_VSCROLL without starting a
// loop. Returns the position before the call, and 0 for a handle that is no scroll bar.
int SetScrollPos(HWND hwnd, int, int pos, BOOL)
{
    NativeWindow* n = Native(hwnd);
    if (!n || n->kind != NativeKind::ScrollBar)
        return 0;
    int old = n->scrollPos;
    n->scrollPos = std::clamp(pos, n->scrollMin, n->scrollMax);
    ProgramChange guard;
    static_cast<QScrollBar*>(n->widget)->setValue(n->scrollPos);
    return old;
}

// Answers from scrollPos, not from the widget: during a drag it gives the position last set, while
// the one under the pointer comes with SB_THUMBTRACK.
int GetScrollPos(HWND hwnd, int)
{
    NativeWindow* n = Native(hwnd);
    return n && n->kind == NativeKind::ScrollBar ? n->scrollPos : 0;
}

// Either pointer may be null if the caller wants just one end. On failure neither is written.
BOOL GetScrollRange(HWND hwnd, int, int* min, int* max)
{
    NativeWindow* n = Native(hwnd);
    if (!n || n->kind != NativeKind::ScrollBar)
        return FALSE;
    if (min)
        *min = n->scrollMin;
    if (max)
        *max = n->scrollMax;
    return TRUE;
}
