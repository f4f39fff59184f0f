// The window program's message box: a QMessageBox with the caption, text, buttons, icon and
// default button asked for; ended without an answer, it answers Cancel (or No, or its one OK).
// A queued test answer is taken without showing it.
#include "platform/msgbox.h"
#include "platform/msgbox_seam.h"
#include "platform/qt/native.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {
bool (*boxHook)(QWidget*) = nullptr;
// The property of each button that holds its id.
constexpr const char* BUTTON_ID = "tavroId";

QMessageBox::StandardButton ButtonFor(int id)
{
    switch (id) {
    case IDOK: return QMessageBox::Ok;
    case IDCANCEL: return QMessageBox::Cancel;
    case IDRETRY: return QMessageBox::Retry;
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
    NativeWindow* n = Native(owner);
    QMessageBox box(IconFor(type), FromText(caption), FromText(text), QMessageBox::NoButton,
                    n ? n->widget : QApplication::activeWindow());
    for (int id : MessageBoxButtons(type))
        box.addButton(ButtonFor(id))->setProperty(BUTTON_ID, id);
    box.setDefaultButton(ButtonFor(MessageBoxDefaultAnswer(type)));
    // Escape gives what a box ended without an answer gives.
    box.setEscapeButton(box.button(ButtonFor(MessageBoxUnanswered(type))));
    if (boxHook && !boxHook(&box))
        return MessageBoxDefaultAnswer(type);
    {
        ModalLoop modal;
        box.exec();
    }
    QAbstractButton* clicked = box.clickedButton();
    return clicked ? clicked->property(BUTTON_ID).toInt() : MessageBoxUnanswered(type);
}

void SetMessageBoxHook(bool (*hook)(QWidget*)) { boxHook = hook; }

void MessageBeep(UINT)
{
    CountBeep();
    QApplication::beep();
}
