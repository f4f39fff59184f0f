// Modal dialogs built from dialog templates: controls placed in dialog units converted through
// the font metrics, WM_INITDIALOG, notifications to the dialog procedure, Enter and Escape, a
// nested loop until EndDialog; the calls on dialog items by id; and the modal loops' hold on the
// main window.
#include "platform/controls.h"
#include "platform/msgbox.h"
#include "platform/qt/native.h"
#include "platform/resources.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEventLoop>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <cstdio>
#include <cstdlib>

namespace {
void (*dialogHook)(HWND) = nullptr;
int modalLoops = 0;

class DialogWidget : public QDialog {
public:
    DialogWidget(HWND hwnd, QWidget* owner) : QDialog(owner), hwnd_(hwnd) {}

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        NativeWindow* n = Native(hwnd_);
        if (!n)
            return;
        if (e->key() == Qt::Key_Escape) {
            SendMessage(hwnd_, WM_COMMAND, 2, MAKELONG(0, BN_CLICKED));
            return;
        }
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            HWND focused = HandleOf(QApplication::focusWidget());
            int id = n->defaultId;
            if (NativeWindow* f = Native(focused); f && f->kind == NativeKind::PushButton && focused->parent == hwnd_)
                id = focused->id;
            // A grayed button cannot be pressed, by Enter either.
            if (HWND button = GetDlgItem(hwnd_, id); button && !IsWindowEnabled(button))
                return;
            SendMessage(hwnd_, WM_COMMAND, WPARAM(id), MAKELONG(0, BN_CLICKED));
            return;
        }
        QDialog::keyPressEvent(e);
    }
    // The close button of the frame is the Cancel command; the procedure decides.
    void reject() override
    {
        if (Native(hwnd_))
            SendMessage(hwnd_, WM_COMMAND, 2, MAKELONG(0, BN_CLICKED));
    }

private:
    HWND hwnd_;
};

struct ItemClass {
    const char* className;
    DWORD style;
};

ItemClass ClassOf(const DialogItemResource& item)
{
    DWORD own = item.style & ~DWORD(0xFFFF0000);
    switch (item.kind) {
    case DialogItemKind::Static: return {"static", item.style};
    case DialogItemKind::PushButton: return {"button", (item.style & ~BS_TYPEMASK) | BS_PUSHBUTTON};
    case DialogItemKind::DefPushButton: return {"button", (item.style & ~BS_TYPEMASK) | BS_DEFPUSHBUTTON};
    case DialogItemKind::RadioButton:
        return {"button",
                (own & BS_TYPEMASK) == BS_AUTORADIOBUTTON ? item.style : (item.style & ~BS_TYPEMASK) | BS_RADIOBUTTON};
    case DialogItemKind::CheckBox:
        return {"button",
                (own & BS_TYPEMASK) == BS_AUTOCHECKBOX ? item.style : (item.style & ~BS_TYPEMASK) | BS_CHECKBOX};
    case DialogItemKind::GroupBox: return {"button", (item.style & ~BS_TYPEMASK) | BS_GROUPBOX};
    case DialogItemKind::Edit: return {"edit", item.style | WS_BORDER};
    case DialogItemKind::ListBox: return {"listbox", item.style};
    case DialogItemKind::ComboBox: return {"combobox", item.style};
    case DialogItemKind::ScrollBar: return {"scrollbar", item.style};
    case DialogItemKind::Icon: return {"static", (item.style & ~DWORD(0x0F)) | SS_ICON};
    case DialogItemKind::Frame: return {"static", (item.style & ~DWORD(0x0F)) | SS_BLACKFRAME};
    }
    return {"static", item.style};
}

// A one-line text the font makes wider than its place would wrap away or cut its last letters
// (a label, or the text beside a radio button or check box): it gets the width it needs, keeping
// the side its alignment holds (where the dialog leaves room).
void FitOneLine(HWND control, QRect geometry, int twoLines)
{
    NativeWindow* n = Native(control);
    if (!n || geometry.height() >= twoLines)
        return;
    int need = 0;
    DWORD align = SS_LEFT;
    if (auto* label = qobject_cast<QLabel*>(n->widget)) {
        if (label->text().contains(QLatin1Char('\n')))
            return;
        need = QFontMetrics(label->font()).horizontalAdvance(label->text()) + 2;
        align = n->style & 0x0F;
    } else if (auto* button = qobject_cast<QAbstractButton*>(n->widget)) {
        if (!qobject_cast<QRadioButton*>(button) && !qobject_cast<QCheckBox*>(button))
            return;
        need = button->sizeHint().width();
    } else {
        return;
    }
    const int more = need - geometry.width();
    if (more <= 0)
        return;
    int left = align == SS_RIGHT ? more : align == SS_CENTER ? more / 2 : 0;
    left = std::min(left, geometry.x());
    geometry.adjust(-left, 0, more - left, 0);
    n->widget->setGeometry(geometry);
}

// A text whose place holds several lines but fewer than it wraps into would lose its last ones:
// it gets the height its lines need, downwards (it is drawn from its top).
void FitWrapped(HWND control, QRect geometry, int twoLines)
{
    NativeWindow* n = Native(control);
    auto* label = n ? qobject_cast<QLabel*>(n->widget) : nullptr;
    if (!label || !label->wordWrap() || geometry.height() < twoLines)
        return;
    const int need = label->heightForWidth(geometry.width());
    if (need > geometry.height()) {
        geometry.setHeight(need);
        label->setGeometry(geometry);
    }
}

bool TakesInput(DialogItemKind kind)
{
    return kind == DialogItemKind::Edit || kind == DialogItemKind::ListBox || kind == DialogItemKind::ComboBox ||
           kind == DialogItemKind::ScrollBar;
}

bool CanLabel(DialogItemKind kind) { return kind == DialogItemKind::Static || kind == DialogItemKind::GroupBox; }

// The text that labels an input control, as a reader of the dialog sees it: the nearest text
// on its row to its left, else the nearest text just above it. Null when there is none.
const DialogItemResource* LabelOf(const DialogResource& dialog, const DialogItemResource& control)
{
    const DialogItemResource* best = nullptr;
    int bestGap = 0;
    for (const DialogItemResource& item : dialog.items) {
        if (!CanLabel(item.kind) || !item.text || !*item.text)
            continue;
        bool sameRow = item.y < control.y + control.cy && control.y < item.y + item.cy;
        int gap = control.x - (item.x + item.cx);
        if (sameRow && gap >= -2 && (!best || gap < bestGap)) {
            best = &item;
            bestGap = gap;
        }
    }
    if (best)
        return best;
    for (const DialogItemResource& item : dialog.items) {
        if (item.kind != DialogItemKind::Static || !item.text || !*item.text)
            continue;
        bool sameColumn = item.x < control.x + control.cx && control.x < item.x + item.cx;
        int gap = control.y - (item.y + item.cy);
        if (sameColumn && gap >= -1 && gap <= 16 &&
            (!best || gap < bestGap ||
             (gap == bestGap && std::abs(item.x - control.x) < std::abs(best->x - control.x)))) {
            best = &item;
            bestGap = gap;
        }
    }
    return best;
}

// Screen readers speak an input control by its label; `controls` are the template's items as built.
void NameByLabel(const DialogResource& resource, const std::vector<HWND>& controls)
{
    for (std::size_t i = 0; i < resource.items.size(); ++i) {
        const DialogItemResource* label =
            TakesInput(resource.items[i].kind) ? LabelOf(resource, resource.items[i]) : nullptr;
        NativeWindow* c = Native(controls[i]);
        NativeWindow* l = label ? Native(controls[std::size_t(label - resource.items.data())]) : nullptr;
        if (!c || !l)
            continue;
        c->widget->setAccessibleName(ControlText(controls[std::size_t(label - resource.items.data())]));
        if (auto* text = qobject_cast<QLabel*>(l->widget))
            text->setBuddy(c->widget);
    }
}

}  // namespace

LRESULT DialogWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    NativeWindow* n = Native(hwnd);
    return n && n->dialogProc ? n->dialogProc(hwnd, message, wParam, lParam) : FALSE;
}

LONG GetDialogBaseUnits()
{
    // The mean width of the letters, which the templates were laid out with, so that texts fit
    // the places the templates give them.
    QFontMetrics metrics(LayerFont());
    const int letters =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return MAKELONG((letters / 26 + 1) / 2, metrics.height());
}

int DialogBox(HINSTANCE, const char* name, HWND owner, DLGPROC proc)
{
    const DialogResource* resource = name ? FindDialogResource(name) : nullptr;
    if (!resource)
        return -1;
    HWND dialog = CreateWindowObject(DialogWindowProc, owner, 0);
    auto* n = new NativeWindow;
    dialog->native = n;
    n->kind = NativeKind::Dialog;
    n->dialogProc = proc;
    n->dialogName = resource->name;
    NativeWindow* o = Native(owner);
    auto* widget = new DialogWidget(dialog, o ? o->widget : nullptr);
    TieHandle(widget, dialog);
    n->widget = widget;
    n->client = widget;
    widget->setWindowTitle(FromText(resource->caption));
    RememberGivenText(dialog, resource->caption);
    widget->setFont(LayerFont());
    widget->setModal(true);
    // Only a dialog with a system menu offers the frame's close button.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (resource->style & WS_SYSMENU)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    widget->setWindowFlags(flags);
    const LONG base = GetDialogBaseUnits();
    const int bx = LOWORD(base), by = HIWORD(base);
    auto px = [bx](int u) { return u * bx / 4; };
    auto py = [by](int u) { return u * by / 8; };
    widget->setFixedSize(px(resource->cx), py(resource->cy));
    QPoint origin = o && o->client ? o->client->mapToGlobal(QPoint(0, 0)) : QPoint(0, 0);
    widget->move(origin + QPoint(px(resource->x), py(resource->y)));
    std::vector<HWND> controls;
    for (const DialogItemResource& item : resource->items) {
        ItemClass c = ClassOf(item);
        QRect geometry(px(item.x), py(item.y), px(item.cx), py(item.cy));
        if (item.kind == DialogItemKind::ComboBox)
            geometry.setHeight(std::min(geometry.height(), QComboBox().sizeHint().height()));
        HWND control = CreateWindow(c.className, item.text, c.style | WS_CHILD | WS_VISIBLE, geometry.x(), geometry.y(),
                                    geometry.width(), geometry.height(), dialog, item.id, nullptr);
        controls.push_back(control);
        if ((item.kind == DialogItemKind::Static || item.kind == DialogItemKind::RadioButton ||
             item.kind == DialogItemKind::CheckBox) &&
            control)
            FitOneLine(control, geometry, 2 * by);
        if (item.kind == DialogItemKind::Static && control)
            FitWrapped(control, geometry, 2 * by);
        if (item.kind == DialogItemKind::DefPushButton && control) {
            n->defaultId = item.id;
            static_cast<QPushButton*>(Native(control)->widget)->setDefault(true);
        }
    }
    NameByLabel(*resource, controls);
    HWND firstFocus = nullptr;
    for (HWND child : n->children)
        if (NativeWindow* c = Native(child); c && c->widget->focusPolicy() != Qt::NoFocus && c->widget->isEnabled()) {
            firstFocus = child;
            break;
        }
    if (SendMessage(dialog, WM_INITDIALOG, WPARAM(0), 0) && firstFocus && Native(firstFocus))
        Native(firstFocus)->widget->setFocus(Qt::OtherFocusReason);
    if (dialogHook)
        dialogHook(dialog);
    if (Native(dialog) && !n->dialogEnded) {
        // A loop of our own rather than exec(): the procedure may end the dialog while it is
        // being shown (on a focus notification), before exec() would have started its loop.
        widget->show();
        QEventLoop loop;
        n->dialogLoop = &loop;
        if (!n->dialogEnded) {
            ModalLoop modal;
            loop.exec(QEventLoop::DialogExec);
        }
        n->dialogLoop = nullptr;
        // Ended by the application's end rather than by its procedure.
        if (!n->dialogEnded)
            EndDialogUnanswered(dialog);
    }
    int result = n->dialogResult;
    DestroyWindow(dialog);
    delete widget;
    return result;
}

void EndDialog(HWND dialog, int result)
{
    NativeWindow* n = Native(dialog);
    if (!n || n->kind != NativeKind::Dialog)
        return;
    n->dialogEnded = true;
    n->dialogResult = result;
    n->widget->hide();
    if (n->dialogLoop)
        n->dialogLoop->quit();
}

HWND GetDlgItem(HWND dialog, int id)
{
    NativeWindow* n = Native(dialog);
    if (!n)
        return nullptr;
    for (HWND child : n->children)
        if (IsWindow(child) && child->id == id)
            return child;
    return nullptr;
}

int GetDlgCtrlID(HWND control) { return IsWindow(control) ? control->id : 0; }

BOOL SetDlgItemText(HWND dialog, int id, const char* text) { return SetWindowText(GetDlgItem(dialog, id), text); }

int GetDlgItemText(HWND dialog, int id, char* buffer, int max)
{
    return GetWindowText(GetDlgItem(dialog, id), buffer, max);
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned)
{
    char text[16];
    if (isSigned)
        std::snprintf(text, sizeof text, "%d", int(value));
    else
        std::snprintf(text, sizeof text, "%u", value);
    return SetDlgItemText(dialog, id, text);
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check)
{
    for (int id = first; id <= last; ++id)
        if (HWND b = GetDlgItem(dialog, id))
            SendMessage(b, BM_SETCHECK, id == check ? 1 : 0, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) { return UINT(SendMessage(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0)); }

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    return SendMessage(GetDlgItem(dialog, id), message, wParam, lParam);
}

void EndDialogUnanswered(HWND dialog)
{
    if (!Native(dialog) || Native(dialog)->dialogEnded)
        return;
    SendMessage(dialog, WM_COMMAND, IDCANCEL, MAKELONG(0, BN_CLICKED));
    if (Native(dialog) && !Native(dialog)->dialogEnded)
        EndDialog(dialog, -1);
}

void SetDialogHook(void (*hook)(HWND)) { dialogHook = hook; }

ModalLoop::ModalLoop() { ++modalLoops; }
ModalLoop::~ModalLoop() { --modalLoops; }

bool RefusesInput(HWND window)
{
    NativeWindow* n = Native(window);
    return modalLoops > 0 && n && n->kind == NativeKind::Frame;
}
