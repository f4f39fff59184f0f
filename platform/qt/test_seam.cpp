// The test seam of the window layer.
#include "platform/qt/test_seam.h"
#include "platform/application.h"
#include "platform/qt/instance.h"
#include "platform/qt/native.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <cstdlib>
#include <deque>

namespace {
// While true, nobody is there to answer: a dialog without a driver is cancelled and a message box
// without one takes its default button.
bool unattended = false;
// Only its address matters to callers; it has no tie to the lock file or to what
// DetectPreviousInstance found.
InstanceObject simulatedPrevious{1};
// Used up from the front, one for each dialog that starts. Message boxes have their own queue, so
// the two kinds do not take each other's drivers.
std::deque<std::function<void(HWND)>> dialogDrivers;
std::vector<std::string> shownDialogs;
std::deque<std::function<void()>> boxDrivers;

// Every dialog is logged; the next driver runs inside its loop, and a dialog left open by its
// driver, or run with nobody there, is cancelled so that the test goes on.
void DialogStarted(HWND dialog)
{
    NativeWindow* n = Native(dialog);
    shownDialogs.push_back(n->dialogName);
    // A dialog that ended while it was being set up is logged but takes no driver, which stays
    // queued for the next one.
    if (n->dialogEnded)
        return;
    // Stays empty when nobody is there and nothing is queued; the timer below then just cancels
    // the dialog.
    std::function<void(HWND)> driver;
    if (!dialogDrivers.empty()) {
        driver = std::move(dialogDrivers.front());
        dialogDrivers.pop_front();
    } else if (!unattended) {
        // Somebody is there to answer, so the dialog is left to run as usual.
        return;
    }
    // The hook is called before the dialog's loop runs, so the driver has to wait for a timer that
    // fires inside it. With the widget as context, the call is dropped if the dialog is destroyed
    // first.
    QTimer::singleShot(0, n->widget, [dialog, driver] {
        if (driver)
            driver(dialog);
        EndDialogUnanswered(dialog);
    });
}

// A box with a driver runs it inside its loop and, left open, ends without an answer; without one
// it waits for a user, or takes its default when nobody is there.
bool BoxStarting(QWidget* box)
{
    // True lets MessageBox run the box; false makes it return the default answer without showing
    // it.
    if (boxDrivers.empty())
        return !unattended;
    auto driver = std::move(boxDrivers.front());
    boxDrivers.pop_front();
    QTimer::singleShot(0, box, [box, driver] {
        driver();
        // Ends exec(). If the driver pressed a button, that button stays the answer; otherwise no
        // button was clicked and MessageBox returns its unanswered value.
        box->hide();
    });
    return true;
}

// Gives nullptr for an unknown id, which the qobject_cast in the Drive functions turns into doing
// nothing.
QWidget* DialogControl(HWND dialog, int id)
{
    NativeWindow* n = Native(GetDlgItem(dialog, id));
    return n ? n->widget : nullptr;
}
}  // namespace

void SetUnattended(bool value) { unattended = value; }

void QueueDialogDriver(std::function<void(HWND)> driver) { dialogDrivers.push_back(std::move(driver)); }
void QueueMessageBoxDriver(std::function<void()> driver) { boxDrivers.push_back(std::move(driver)); }
const std::vector<std::string>& DialogLog() { return shownDialogs; }
// Drops unused drivers as well, so that one left by a test does not answer the next test's dialog.
// The unattended setting stays.
void ClearDialogLog()
{
    shownDialogs.clear();
    dialogDrivers.clear();
    boxDrivers.clear();
}

void StartTestApplication()
{
    // Later calls do nothing, so each test may call this without knowing whether another did.
    if (qApp)
        return;
    // Must come before the application is made, since Qt picks its platform then. The last
    // argument 0 keeps a value already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Static because QApplication keeps referring to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "tavro-test";
    static char* argv[] = {name, nullptr};
    StartApplication(argc, argv);
    SetDialogHook(DialogStarted);
    SetMessageBoxHook(BoxStarting);
    SetUnattended(true);
}

// Runs until no posted message and no paint is left, since handling one may bring about another.
// The limit of 50 rounds keeps a window that posts to itself without end from hanging the test.
void PumpEvents()
{
    for (int round = 0; round < 50; ++round) {
        QApplication::processEvents(QEventLoop::AllEvents);
        QApplication::sendPostedEvents();
        // Windows destroyed outside an event loop go now.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!HasPostedMessages() && !PaintsPending())
            break;
    }
    // One more pass for events that the last round's deletions and sends left behind.
    QApplication::processEvents(QEventLoop::AllEvents);
}

void ResizeClient(HWND frame, int width, int height)
{
    NativeWindow* n = Native(frame);
    if (!n || !n->client)
        return;
    // What the frame adds around the client area, such as the menu bar. If the frame is 640 by 520
    // and the client 640 by 490, the extra is 0 by 30, and a client of 300 by 200 needs a frame of
    // 300 by 230.
    QSize extra = n->widget->size() - n->client->size();
    n->widget->resize(width + extra.width(), height + extra.height());
    PumpEvents();
}

// Sizes of the frame widget, menu bar included; both are 0 for an unknown window.
void FrameSize(HWND frame, int* width, int* height)
{
    NativeWindow* n = Native(frame);
    *width = n ? n->widget->width() : 0;
    *height = n ? n->widget->height() : 0;
}

void RequestClose(HWND frame)
{
    if (NativeWindow* n = Native(frame))
        n->widget->close();
    // Lets the messages that the close request posted run before the caller looks at the result.
    PumpEvents();
}

// ClientImage draws the held text first, so the result includes it. The copy is the caller's own
// and does not change with later drawing.
QImage ClientPixels(HWND hwnd)
{
    if (QImage* image = ClientImage(hwnd))
        return image->copy();
    // A dialog as its widgets draw it.
    NativeWindow* n = Native(hwnd);
    return n && n->kind == NativeKind::Dialog ? n->widget->grab().toImage() : QImage();
}

// Reads the screen instead of the backing image and does not ask for held text to be drawn, so it
// can show that an update has not yet reached the screen.
QImage ShownClientPixels(HWND hwnd)
{
    NativeWindow* n = Native(hwnd);
    if (!n || !n->client || !n->client->screen())
        return QImage();
    QWidget* top = n->client->window();
    // grabWindow counts from the corner of the top-level window, so the client's offset within it
    // is needed.
    const QPoint at = n->client->mapTo(top, QPoint(0, 0));
    const QPixmap shown =
        n->client->screen()->grabWindow(top->winId(), at.x(), at.y(), n->client->width(), n->client->height());
    return shown.toImage().convertToFormat(QImage::Format_RGB32);
}

COLORREF ClientPixel(HWND hwnd, int x, int y)
{
    QImage* image = ClientImage(hwnd);
    // 0xFFFFFFFF stands for no pixel: the window has no image, or the point lies outside it.
    if (!image || !image->rect().contains(x, y))
        return 0xFFFFFFFF;
    return FromQColor(QColor(image->pixel(x, y)));
}

RECT ControlRect(HWND control)
{
    NativeWindow* n = Native(control);
    if (!n)
        return {};
    QRect g = n->widget->geometry();
    // Right and bottom lie one past the last pixel, as in a Windows RECT. With left 10 and width
    // 50 this gives 60, where QRect::right() would give 59.
    return RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

std::string ControlTextOf(HWND control) { return ControlText(control).toStdString(); }

// True only while the control's window is the active one too, which is why DriveFocus activates it
// first.
bool HasFocus(HWND control)
{
    NativeWindow* n = Native(control);
    return n && n->widget->hasFocus();
}

// Titles come as the actions hold them, with the '&' of their mnemonics.
std::vector<std::string> MenuPopupTitles(HWND hwnd)
{
    HMENU menu = GetMenu(hwnd);
    std::vector<std::string> titles;
    if (menu)
        for (QAction* a : menu->popups)
            titles.push_back(a->text().toStdString());
    return titles;
}

std::vector<std::string> MenuRightEndTitles(HWND hwnd)
{
    HMENU menu = GetMenu(hwnd);
    std::vector<std::string> titles;
    if (!menu || !menu->rightEnd)
        return titles;
    const QList<QAction*> actions = menu->bar->actions();
    // In a bar of File, Edit, separator and Help the separator has index 2, so the loop starts at
    // 3 and yields Help. If it were not found, indexOf would give -1, i would start at 0 and the
    // loop would not run.
    for (qsizetype i = actions.indexOf(menu->rightEnd) + 1; i > 0 && i < actions.size(); ++i)
        titles.push_back(actions[i]->text().toStdString());
    return titles;
}

std::vector<std::string> MenuItemTexts(HWND hwnd, int position)
{
    HMENU menu = GetMenu(hwnd);
    std::vector<std::string> texts;
    if (!menu || position < 0 || position >= int(menu->popups.size()))
        return texts;
    // A separator gives an empty string, so an index in the result is also the item's position in
    // the pop-up.
    for (QAction* a : menu->popups[position]->menu()->actions())
        texts.push_back(a->isSeparator() ? "" : a->text().toStdString());
    return texts;
}

std::string MenuItemShortcut(HWND hwnd, UINT id)
{
    HMENU menu = GetMenu(hwnd);
    if (!menu || !menu->items.count(id))
        return {};
    // The portable form does not depend on the language or platform. An item without a shortcut
    // gives an empty string, as an unknown id does.
    return menu->items.at(id)->shortcut().toString(QKeySequence::PortableText).toStdString();
}

// Does what a click could do and no more: a grayed item or pop-up refuses. True means the command
// was posted, not that the window has handled it, so the caller has to pump events before checking
// its effect.
bool ChooseMenuItem(HWND hwnd, UINT id)
{
    HMENU menu = GetMenu(hwnd);
    if (!menu)
        return false;
    auto it = menu->items.find(id);
    if (it == menu->items.end() || !it->second->isEnabled())
        return false;
    // Graying a pop-up grays only its title; the user cannot open it to reach its items.
    for (QAction* popup : menu->popups)
        if (popup->menu()->actions().contains(it->second) && !popup->isEnabled())
            return false;
    it->second->trigger();
    return true;
}

// Goes the way of the user's typing rather than the program's SetControlText.
void DriveSetText(HWND dialog, int id, const char* text) { TypeControlText(GetDlgItem(dialog, id), FromText(text)); }

void DriveSelect(HWND dialog, int id, int index)
{
    QWidget* w = DialogControl(dialog, id);
    if (auto* list = qobject_cast<QListWidget*>(w)) {
        list->setCurrentRow(index);
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        combo->setCurrentIndex(index);
        // Qt emits activated only for a user's choice, not for setCurrentIndex, so it is sent by
        // hand.
        emit combo->activated(index);
    }
}

void DriveDoubleClick(HWND dialog, int id, int index)
{
    if (auto* list = qobject_cast<QListWidget*>(DialogControl(dialog, id))) {
        // The first click of a real double click selects the row, so it is made current before the
        // signal.
        list->setCurrentRow(index);
        // An index outside the list has no item, and no signal is sent.
        if (QListWidgetItem* item = list->item(index))
            emit list->itemDoubleClicked(item);
    }
}

// A disabled button ignores click(), as it would ignore the mouse.
void DrivePress(HWND dialog, int id)
{
    if (auto* button = qobject_cast<QAbstractButton*>(DialogControl(dialog, id)))
        button->click();
}

// Acts as a press on the arrow: the bar moves by its single step and stops at the ends of its
// range.
void DriveScrollArrow(HWND dialog, int id, bool up)
{
    if (auto* bar = qobject_cast<QAbstractSlider*>(DialogControl(dialog, id)))
        bar->triggerAction(up ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd);
}

void DriveFocus(HWND control)
{
    NativeWindow* n = Native(control);
    if (!n)
        return;
    // In an inactive window setFocus is only remembered, so the window is activated first; the
    // pump then lets both take effect.
    n->widget->window()->activateWindow();
    n->widget->setFocus(Qt::MouseFocusReason);
    PumpEvents();
}

void DriveKey(HWND dialog, DriveKeyName key)
{
    NativeWindow* n = Native(dialog);
    if (!n)
        return;
    QKeyEvent press(QEvent::KeyPress, key == DriveKeyName::Enter ? Qt::Key_Return : Qt::Key_Escape, Qt::NoModifier);
    // Handled before this returns, and sent to the dialog itself whichever control has the focus.
    // Unlike PressKeys, it does not come in as input from the window system.
    QApplication::sendEvent(n->widget, &press);
}

// Qt's entry for key input from the window system, the one QTest types with.
void qt_handleKeyEvent(QWindow* window, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                       const QString& text = QString(), bool autorepeat = false, ushort count = 1);

void PressKeys(HWND window, const char* keys, bool activate)
{
    NativeWindow* n = Native(window);
    // Without a known window the keys go to whichever window has the focus. A widget not yet given
    // a native window has no handle, and nothing is pressed.
    QWindow* target = n ? n->widget->window()->windowHandle() : QGuiApplication::focusWindow();
    if (!target)
        return;
    // A caller that passes false presses the keys with activation left as it is.
    if (activate) {
        target->requestActivate();
        PumpEvents();
    }
    // Strokes are separated by commas: "Alt+F, X" presses and releases Alt+F, then X.
    const QKeySequence sequence(QString::fromLatin1(keys), QKeySequence::PortableText);
    for (int i = 0; i < sequence.count(); ++i) {
        const QKeyCombination key = sequence[i];
        // Entering here lets shortcuts be matched before a widget sees the key. No text goes
        // along, so a plain letter acts as a key but types nothing into an edit.
        qt_handleKeyEvent(target, QEvent::KeyPress, key.key(), key.keyboardModifiers());
        qt_handleKeyEvent(target, QEvent::KeyRelease, key.key(), key.keyboardModifiers());
    }
}

HINSTANCE SimulatedPreviousInstance() { return &simulatedPrevious; }

bool DragOver(HWND window, const QMimeData& data, bool drop)
{
    NativeWindow* n = Native(window);
    if (!n || !n->client)
        return false;
    // The events are sent to the frame, so the centre of the client area is given in the frame's
    // coordinates.
    const QPoint at = n->client->mapTo(n->widget, n->client->rect().center());
    // A move is offered as well as a copy, so that the check at the end can tell which one the
    // window chose.
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(n->widget, &enter);
    // A window that refuses the drag on entry gets neither a move nor a leave event.
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(n->widget, &move);
    // Without a drop the answer is whether the window would take one here. The leave event ends
    // the drag, so the window does not go on believing that something hovers over it.
    if (!move.isAccepted() || !drop) {
        QDragLeaveEvent leave;
        QApplication::sendEvent(n->widget, &leave);
        return move.isAccepted();
    }
    QDropEvent dropped(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(n->widget, &dropped);
    // Accepting is not enough: the drop counts only as a copy, since a move would let the source
    // remove its data.
    return dropped.isAccepted() && dropped.dropAction() == Qt::CopyAction;
}

RECT MenuTitleRect(HWND hwnd, int position)
{
    HMENU menu = GetMenu(hwnd);
    if (!menu || position < 0 || position >= int(menu->popups.size()))
        return {};
    // Counted from the menu bar's corner, not the window's; right and bottom again lie one past
    // the title.
    QRect g = menu->bar->actionGeometry(menu->popups[position]);
    return RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

int MenuBarWidth(HWND hwnd)
{
    HMENU menu = GetMenu(hwnd);
    return menu ? menu->bar->width() : 0;
}

std::string AccessibleNameOf(HWND control)
{
    NativeWindow* n = Native(control);
    QAccessibleInterface* a = n ? QAccessible::queryAccessibleInterface(n->widget) : nullptr;
    return a ? a->text(QAccessible::Name).toStdString() : std::string();
}

// Collects what a screen reader could learn of the control. A control without an accessible
// interface gives a view with its default values.
AccessibleView AccessibleOf(HWND control)
{
    AccessibleView view;
    NativeWindow* n = Native(control);
    QAccessibleInterface* a = n ? QAccessible::queryAccessibleInterface(n->widget) : nullptr;
    if (!a)
        return view;
    view.role = a->role();
    view.name = a->text(QAccessible::Name).toStdString();
    if (QAccessibleTextInterface* text = a->textInterface())
        view.text = text->text(0, text->characterCount()).toStdString();
    if (QAccessibleValueInterface* value = a->valueInterface()) {
        // Tells a control whose value is 0 from one that has no value at all.
        view.hasValue = true;
        view.value = value->currentValue().toDouble();
        view.minimum = value->minimumValue().toDouble();
        view.maximum = value->maximumValue().toDouble();
    }
    if (QAccessibleActionInterface* actions = a->actionInterface())
        for (const QString& name : actions->actionNames())
            view.actions.push_back(name.toStdString());
    QAccessible::State state = a->state();
    // Qt reports the negative states disabled and invisible, which are turned round here.
    view.enabled = !state.disabled;
    view.focused = state.focused;
    view.checkable = state.checkable;
    view.checked = state.checked;
    view.showing = !state.invisible;
    return view;
}

// The name is one of those AccessibleOf lists in actions. A control without actions is left alone.
void DoAccessibleAction(HWND control, const char* name)
{
    NativeWindow* n = Native(control);
    QAccessibleInterface* a = n ? QAccessible::queryAccessibleInterface(n->widget) : nullptr;
    if (QAccessibleActionInterface* actions = a ? a->actionInterface() : nullptr)
        actions->doAction(QString::fromUtf8(name));
}

// Sets the value through the accessible interface, as assistive software would, not through the
// window functions.
void SetAccessibleValue(HWND control, double value)
{
    NativeWindow* n = Native(control);
    QAccessibleInterface* a = n ? QAccessible::queryAccessibleInterface(n->widget) : nullptr;
    if (QAccessibleValueInterface* v = a ? a->valueInterface() : nullptr)
        v->setCurrentValue(value);
}

bool ControlTextFits(HWND control)
{
    NativeWindow* n = Native(control);
    // Push buttons count as fitting whatever their size; a radio button or check box fits when its
    // preferred width is no more than its actual width.
    if (auto* button = n ? qobject_cast<QAbstractButton*>(n->widget) : nullptr)
        return (!qobject_cast<QRadioButton*>(button) && !qobject_cast<QCheckBox*>(button)) ||
               button->sizeHint().width() <= button->width();
    auto* label = n ? qobject_cast<QLabel*>(n->widget) : nullptr;
    if (!label)
        return true;
    // A wrapping label fits if its wrapped lines fit the height or the whole text fits on one
    // line. Text 90 wide in a label 100 wide fits even where the label is lower than the height Qt
    // asks for.
    if (label->wordWrap())
        return label->heightForWidth(label->width()) <= label->height() ||
               QFontMetrics(label->font()).horizontalAdvance(label->text()) <= label->width();
    return label->sizeHint().width() <= label->width();
}

std::vector<HWND> ChildWindows(HWND parent)
{
    NativeWindow* n = Native(parent);
    // The list is a copy, so the caller can go through it while windows are created or destroyed.
    return n ? n->children : std::vector<HWND>{};
}
