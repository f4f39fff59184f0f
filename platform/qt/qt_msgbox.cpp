// The window program's message box: a QMessageBox with the caption, text, buttons, icon and
// default button asked for; a queued test answer is taken without showing it.
#include "platform/msgbox.h"
#include "platform/msgbox_seam.h"
#include "platform/qt/native.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {
QMessageBox::StandardButton ButtonFor(int id)
{
    switch (id) {
    case IDOK: return QMessageBox::Ok;
    case IDCANCEL: return QMessageBox::Cancel;
    case IDABORT: return QMessageBox::Abort;
    case IDRETRY: return QMessageBox::Retry;
    case IDIGNORE: return QMessageBox::Ignore;
    case IDYES: return QMessageBox::Yes;
    case IDNO: return QMessageBox::No;
    default: return QMessageBox::NoButton;
    }
}

QMessageBox::Icon IconFor(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}
}  // namespace

int MessageBox(HWND owner, const char* text, const char* caption, UINT type)
{
    RecordMessageBox(text, caption, type);
    int answer = 0;
    if (TakeQueuedAnswer(&answer))
        return answer;
    if (Unattended())
        return MessageBoxDefaultAnswer(type);
    NativeWindow* n = Native(owner);
    QMessageBox box(IconFor(type), FromText(caption), FromText(text), QMessageBox::NoButton,
                    n ? n->widget : QApplication::activeWindow());
    std::vector<int> ids = MessageBoxButtons(type);
    for (int id : ids)
        box.addButton(ButtonFor(id));
    box.setDefaultButton(ButtonFor(MessageBoxDefaultAnswer(type)));
    // Escape answers Cancel where there is one, and OK in a box with OK alone.
    for (int id : ids)
        if (id == IDCANCEL || ids.size() == 1)
            box.setEscapeButton(box.button(ButtonFor(id)));
    box.exec();
    for (int id : ids)
        if (box.clickedButton() == box.button(ButtonFor(id)))
            return id;
    return MessageBoxDefaultAnswer(type);
}

void MessageBeep(UINT)
{
    CountBeep();
    QApplication::beep();
}
