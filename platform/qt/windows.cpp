// Window classes and windows: the main window as a Qt frame with menu bar and client area,
// placement, visibility, texts, focus, the update region and WM_PAINT, and the system metrics.
#include "platform/drop.h"
#include "platform/qt/instance.h"
#include "platform/qt/native.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QIcon>
#include <QKeySequence>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <list>
#include <strings.h>

namespace {
// A class owns its brush and icon: they go with it, when it is unregistered or when the program
// ends.
void FreeClassObjects(WindowClassEntry& entry)
{
    DeleteObject(entry.wc.hbrBackground);
    DeleteObject(entry.wc.hIcon);
    // Cleared so that the entry never keeps a handle to an object already deleted.
    entry.wc.hbrBackground = nullptr;
    entry.wc.hIcon = nullptr;
}

struct ClassTable {
    // A list, because each top-level window keeps a pointer to its entry and an entry's `wc`
    // points into its own strings; adding or erasing other entries moves nothing.
    std::list<WindowClassEntry> entries;
    ~ClassTable()
    {
        for (auto& entry : entries)
            FreeClassObjects(entry);
    }
};
ClassTable classTable;
std::list<WindowClassEntry>& classes = classTable.entries;
// Timer shots queued by SchedulePaint that DeliverPaint has not yet received, counted over all
// windows, including windows destroyed in the meantime.
int scheduledPaints = 0;

// Compares names without regard to case and falls back to the previous instance only when no class
// registered here matches. `name` must not be null.
const WindowClassEntry* FindClass(const char* name)
{
    for (const auto& entry : classes)
        if (strcasecmp(entry.name.c_str(), name) == 0)
            return &entry;
    return ClassOfPreviousInstance(name);
}

// x goes in the low word and y in the high one, each as 16 signed bits: during a drag outside the
// window x = -5 travels as 0xFFFB, so the receiver must sign-extend it.
LPARAM PointParam(QPoint p) { return MAKELONG(WORD(std::int16_t(p.x())), WORD(std::int16_t(p.y()))); }

// The client area of a top-level window: shows the backing image and turns pointer input into
// messages.
class ClientArea : public QWidget {
public:
    explicit ClientArea(HWND hwnd) : hwnd_(hwnd)
    {
        // Without tracking, Qt reports moves only while a button is held.
        setMouseTracking(true);
        // Tells Qt not to clear the background first, as paintEvent covers every requested pixel
        // from the backing image.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The widget outlives its window until deleteLater takes effect, so events can still
        // arrive when the handle no longer resolves.
        NativeWindow* n = Native(hwnd_);
        if (!n)
            return;
        // Each rectangle asked for, not their bounding box: a text row and a column of the
        // waveform shown together are not the whole area between them.
        QPainter painter(this);
        for (const QRect& r : event->region())
            painter.drawImage(r, n->backing, r);
    }
    void resizeEvent(QResizeEvent*) override
    {
        NativeWindow* n = Native(hwnd_);
        if (!n)
            return;
        DrawHeldText();  // onto the image it was meant for
        // At least 1 × 1, because a QImage of size 0 is null: nothing could be painted on it and
        // AddToUpdate would ignore the window.
        QImage grown(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        grown.fill(Qt::white);
        QPainter painter(&grown);
        // The old pixels stay at the top left; a larger area keeps the white fill around them, a
        // smaller one cuts them off.
        painter.drawImage(0, 0, n->backing);
        painter.end();
        n->backing = grown;
        // The class redraws the whole client area whenever its size changes.
        AddToUpdate(hwnd_, rect(), true);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            SendMessage(hwnd_, WM_LBUTTONDOWN, 0, PointParam(e->position().toPoint()));
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        // Qt sends this event in place of the second press, so a class without CS_DBLCLKS must get
        // an ordinary WM_LBUTTONDOWN here or it would miss every second click of a fast series.
        if (e->button() != Qt::LeftButton)
            return;
        NativeWindow* n = Native(hwnd_);
        bool dblclks = n && n->cls && (n->cls->wc.style & CS_DBLCLKS);
        SendMessage(hwnd_, dblclks ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, 0, PointParam(e->position().toPoint()));
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        // wParam is 0 and carries no button state; a window procedure that drags has to remember
        // the button from the down and up messages.
        SendMessage(hwnd_, WM_MOUSEMOVE, 0, PointParam(e->position().toPoint()));
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            SendMessage(hwnd_, WM_LBUTTONUP, 0, PointParam(e->position().toPoint()));
    }

private:
    HWND hwnd_;
};

// The frame of a top-level window: closing it is the system Close command, refused while a modal
// loop runs (a session's end then learns that the program stays).
class Frame : public QMainWindow {
public:
    explicit Frame(HWND hwnd) : hwnd_(hwnd)
    {
        // Without a window manager nobody else turns Alt+F4 into the Close command.
        auto* close = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F4), this);
        close->setContext(Qt::WindowShortcut);
        QObject::connect(close, &QShortcut::activated, [this] { Close(); });
    }

protected:
    void closeEvent(QCloseEvent* e) override
    {
        // Always ignored, so Qt never closes the frame itself. The window goes only when SC_CLOSE
        // leads through WM_CLOSE to DestroyWindow, and a window procedure can stop that at either
        // message.
        e->ignore();
        Close();
    }

private:
    void Close()
    {
        if (IsWindow(hwnd_) && !RefusesInput(hwnd_))
            SendMessage(hwnd_, WM_SYSCOMMAND, SC_CLOSE, 0);
    }

private:
    HWND hwnd_;
};

// Asks the window procedure for its size limits and applies the minimum to the frame. CreateWindow
// calls this before WM_CREATE, so the procedure must be able to answer WM_GETMINMAXINFO before its
// own setup has run.
void ApplyMinMaxInfo(HWND hwnd)
{
    NativeWindow* n = Native(hwnd);
    MINMAXINFO info;
    info.ptMinTrackSize = {0, 0};
    QSize screen = QApplication::primaryScreen() ? QApplication::primaryScreen()->size() : QSize(800, 600);
    info.ptMaxSize = info.ptMaxTrackSize = {screen.width(), screen.height()};
    SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    // The procedure may have destroyed the window while answering, so the handle is resolved again
    // before the widget is touched.
    if (Native(hwnd) == n && n)
        n->widget->setMinimumSize(std::max<LONG>(0, info.ptMinTrackSize.x), std::max<LONG>(0, info.ptMinTrackSize.y));
}

void DeliverPaint(HWND hwnd)
{
    // Counted down before any early return, as this shot is spent whatever becomes of the window;
    // otherwise PaintsPending would stay true for good.
    --scheduledPaints;
    NativeWindow* n = Native(hwnd);
    if (!n)
        return;
    // Cleared before WM_PAINT is sent, so that an invalidation made during the paint can schedule
    // the next one.
    n->paintScheduled = false;
    // An UpdateWindow call may have painted everything since the shot was queued.
    if (n->update.isEmpty())
        return;
    // WM_PAINT comes after the messages already posted.
    if (HasPostedMessages()) {
        SchedulePaint(hwnd);
        return;
    }
    SendMessage(hwnd, WM_PAINT, 0, 0);
}
}  // namespace

// Returns null for a handle that is no longer a window. Call it again after every SendMessage: the
// window procedure may have destroyed the window, and an earlier pointer would then dangle.
NativeWindow* Native(HWND hwnd) { return IsWindow(hwnd) ? static_cast<NativeWindow*>(hwnd->native) : nullptr; }

// Returns null for a widget that was never tied to a window, and for one whose window
// DestroyWindow has already taken apart.
HWND HandleOf(const QWidget* widget)
{
    return widget ? static_cast<HWND>(widget->property("tavroHandle").value<void*>()) : nullptr;
}

void TieHandle(QWidget* widget, HWND hwnd) { widget->setProperty("tavroHandle", QVariant::fromValue<void*>(hwnd)); }

QFont LayerFont()
{
    QFont font = QApplication::font();
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
COLORREF FromQColor(QColor c) { return RGB(BYTE(c.red()), BYTE(c.green()), BYTE(c.blue())); }

namespace {
// The handle must resolve to a live window; both callers check that first.
QString ShownText(HWND hwnd)
{
    NativeWindow* n = Native(hwnd);
    return n->kind == NativeKind::Frame || n->kind == NativeKind::Dialog ? n->widget->windowTitle() : ControlText(hwnd);
}
}  // namespace

// Call this after the widget has received the text: it records what the widget then shows, and
// WindowTextBytes compares against that to detect a change.
void RememberGivenText(HWND hwnd, const char* text)
{
    NativeWindow* n = Native(hwnd);
    if (!n)
        return;
    n->given.bytes = text ? text : "";
    // Bytes that are not valid UTF-8 mark the text as Latin-1: "caf" followed by the single byte
    // 0xE9 sets the flag, plain ASCII does not.
    n->given.latin1 = !IsUtf8(QByteArray::fromStdString(n->given.bytes));
    n->given.shown = ShownText(hwnd);
}

QByteArray WindowTextBytes(HWND hwnd)
{
    NativeWindow* n = Native(hwnd);
    if (!n)
        return {};
    QString shown = ShownText(hwnd);
    // Unchanged text returns the program's exact bytes, so anything the toolkit altered when
    // showing it does not leak back.
    if (shown == n->given.shown)
        return QByteArray::fromStdString(n->given.bytes);
    // Changed by the user: a multi-line edit gives its line breaks as CR LF.
    if (n->kind == NativeKind::MultiEdit)
        shown.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    // Edited text keeps the encoding it was given in where it can: a Latin-1 text stays Latin-1
    // until a character above 0xFF is typed, and then the whole text comes back as UTF-8.
    return ToText(shown, n->given.latin1);
}

ATOM RegisterClass(const WNDCLASS* wc)
{
    if (!wc || !wc->lpfnWndProc || !wc->lpszClassName || !*wc->lpszClassName)
        return 0;
    // Names that differ only in case count as the same class, and the second registration fails.
    for (const auto& entry : classes)
        if (strcasecmp(entry.name.c_str(), wc->lpszClassName) == 0)
            return 0;
    WindowClassEntry entry{*wc, wc->lpszClassName, wc->lpszMenuName ? wc->lpszMenuName : ""};
    classes.push_back(entry);
    // The entry was copied into the list, so its pointers are set to the strings of that copy; the
    // caller's strings need not outlive this call.
    classes.back().wc.lpszClassName = classes.back().name.c_str();
    // An empty menu name becomes null, which CreateWindow takes as no menu bar.
    classes.back().wc.lpszMenuName = classes.back().menuName.empty() ? nullptr : classes.back().menuName.c_str();
    return ATOM(classes.size());
}

BOOL UnregisterClass(const char* className, HINSTANCE)
{
    for (auto it = classes.begin(); it != classes.end(); ++it)
        if (className && strcasecmp(it->name.c_str(), className) == 0) {
            FreeClassObjects(*it);
            classes.erase(it);
            return TRUE;
        }
    return FALSE;
}

// With a parent this makes a control, without one a top-level window of a registered class. For a
// top-level window the handle, widgets, menu and backing image all exist before the first message
// is sent, since the window procedure may use any of them.
HWND CreateWindow(const char* className, const char* text, DWORD style, int x, int y, int width, int height,
                  HWND parent, int id, HINSTANCE)
{
    if (!className)
        return nullptr;
    if (parent) {
        if (!Native(parent))
            return nullptr;
        NativeKind kind = ControlKind(className, style);
        // Frame here means that the class name is not that of a control; children of registered
        // classes are refused.
        if (kind == NativeKind::Frame)
            return nullptr;
        return CreateControl(kind, text, style, QRect(x, y, width, height), parent, id);
    }
    const WindowClassEntry* cls = FindClass(className);
    if (!cls)
        return nullptr;
    HWND hwnd = CreateWindowObject(cls->wc.lpfnWndProc, nullptr, 0);
    auto* n = new NativeWindow;
    hwnd->native = n;
    n->kind = NativeKind::Frame;
    n->cls = cls;
    n->style = style;
    auto* frame = new Frame(hwnd);
    TieHandle(frame, hwnd);
    frame->setWindowTitle(FromText(text));
    frame->setFont(LayerFont());
    if (cls->wc.hIcon && !cls->wc.hIcon->image.isNull())
        frame->setWindowIcon(QIcon(QPixmap::fromImage(cls->wc.hIcon->image)));
    auto* client = new ClientArea(hwnd);
    TieHandle(client, hwnd);
    frame->setCentralWidget(client);
    n->widget = frame;
    n->client = client;
    RememberGivenText(hwnd, text);
    if (cls->wc.lpszMenuName)
        n->menu = BuildMenu(cls->wc.lpszMenuName, frame);
    frame->setGeometry(x, y, std::max(width, 1), std::max(height, 1));
    // Lay the frame out now so the client size is known while the window is being created.
    frame->ensurePolished();
    if (frame->layout())
        frame->layout()->activate();
    // Made before WM_CREATE, so that the procedure can already draw and GetClientRect reports the
    // laid-out size.
    n->backing = QImage(client->size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    n->backing.fill(Qt::white);
    ApplyMinMaxInfo(hwnd);
    // A result of -1 refuses the window. DestroyWindow still sends WM_DESTROY, so the procedure
    // must cope with that after a setup that stopped halfway.
    if (SendMessage(hwnd, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (IsWindow(hwnd) && (style & WS_VISIBLE))
        ShowWindow(hwnd, SW_SHOW);
    // The procedure may have destroyed the window during WM_CREATE or while it was being shown.
    return IsWindow(hwnd) ? hwnd : nullptr;
}

// Sends WM_DESTROY while the window and its children are still whole, then destroys the children,
// then releases what the window holds, and gives up the handle last.
BOOL DestroyWindow(HWND hwnd)
{
    NativeWindow* n = Native(hwnd);
    // A modal loop running over it holds it: its box or dialog would lose its owner.
    if (!n || RefusesInput(hwnd))
        return FALSE;
    SendMessage(hwnd, WM_DESTROY, 0, 0);
    // The procedure may have called DestroyWindow itself while handling the message, in which case
    // the work is done.
    n = Native(hwnd);
    if (!n)
        return TRUE;
    // Walks a copy, because each child removes itself from `children` as it goes.
    for (HWND child : std::vector<HWND>(n->children))
        DestroyWindow(child);
    // Must come while the handle still resolves: StopTimers finds the timers through Native.
    StopTimers(hwnd);
    ForgetHeldText(hwnd);
    if (hwnd->parent)
        if (NativeWindow* p = Native(hwnd->parent))
            p->children.erase(std::remove(p->children.begin(), p->children.end(), hwnd), p->children.end());
    QWidget* widget = n->widget;
    if (widget) {
        // The widget lives on for a while, so it is untied first and HandleOf cannot return a dead
        // handle.
        TieHandle(widget, nullptr);
        if (n->client)
            TieHandle(n->client, nullptr);
        widget->hide();
        // Deleted later, because this can run inside one of the widget's own event handlers, such
        // as the frame's closeEvent. A dialog's widget is only hidden here.
        if (n->kind != NativeKind::Dialog)
            widget->deleteLater();
    }
    delete n->menu;
    delete n;
    hwnd->native = nullptr;
    DestroyWindowObject(hwnd);
    return TRUE;
}

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_SYSCOMMAND:
        // The low four bits of a system command are reserved for the system and are masked off
        // before comparing.
        if ((wParam & 0xFFF0) == SC_CLOSE)
            SendMessage(hwnd, WM_CLOSE, 0, 0);
        return 0;
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_QUERYDROPFILES: return 1;
    case WM_PAINT:
        // Whatever the window procedure left invalid is erased and validated, so that it is
        // not asked for again; after a paint of its own nothing is left and nothing is done.
        if (NativeWindow* n = Native(hwnd); n && !n->update.isEmpty()) {
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
        }
        return 0;
    default: return 0;
    }
}

// Returns whether the window was shown before. Every command other than SW_HIDE simply shows it,
// and a frame that was hidden is invalidated as a whole.
BOOL ShowWindow(HWND hwnd, int command)
{
    NativeWindow* n = Native(hwnd);
    if (!n)
        return FALSE;
    BOOL was = !n->widget->isHidden();
    if (command == SW_HIDE) {
        n->widget->hide();
    } else {
        n->widget->show();
        if (n->kind == NativeKind::Frame && !was) {
            if (QGuiApplication::platformName() != "offscreen") {
                n->widget->raise();
                n->widget->activateWindow();
            }
            InvalidateRect(hwnd, nullptr, TRUE);
        }
    }
    return was;
}

void AddToUpdate(HWND hwnd, const QRect& rect, bool erase)
{
    NativeWindow* n = Native(hwnd);
    if (!n || n->backing.isNull())
        return;
    // Parts outside the backing image are dropped, so a rectangle wholly outside schedules no
    // paint.
    QRect clipped = rect.intersected(n->backing.rect());
    if (clipped.isEmpty())
        return;
    n->update = n->update.united(clipped);
    // One request to erase holds for the whole pending region; a later request without it does not
    // take it back.
    n->updateErase = n->updateErase || erase;
    SchedulePaint(hwnd);
}

void SchedulePaint(HWND hwnd)
{
    NativeWindow* n = Native(hwnd);
    if (!n || n->paintScheduled)
        return;
    n->paintScheduled = true;
    ++scheduledPaints;
    // Captures the handle, not the NativeWindow, which may be gone by then. However many
    // rectangles are added before the shot arrives, they share one WM_PAINT.
    QTimer::singleShot(0, qApp, [hwnd] { DeliverPaint(hwnd); });
}

bool PaintsPending() { return scheduledPaints > 0; }

// Paints at once, ahead of posted messages, where a scheduled paint would wait for them. With
// nothing invalid no message is sent.
BOOL UpdateWindow(HWND hwnd)
{
    NativeWindow* n = Native(hwnd);
    if (!n)
        return FALSE;
    if (!n->update.isEmpty())
        SendMessage(hwnd, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase)
{
    NativeWindow* n = Native(hwnd);
    if (!n)
        return FALSE;
    // Controls and dialogs are painted by Qt, so the rectangle and `erase` play no part for them.
    if (n->kind != NativeKind::Frame) {
        n->widget->update();
        return TRUE;
    }
    // A RECT excludes its right and bottom edges, while QRect's corner points are included: {10,
    // 20, 30, 25} becomes the corners (10, 20) and (29, 24), 20 × 5 pixels.
    QRect r =
        rect ? QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1)) : n->backing.rect();
    AddToUpdate(hwnd, r, erase);
    return TRUE;
}

QImage* ClientImage(HWND hwnd)
{
    DrawHeldText();  // whatever reads or draws on the image comes after it
    return ClientImageAsDrawn(hwnd);
}

// Leaves held text undrawn, unlike ClientImage. The pointer leads into the NativeWindow, so it
// must not be kept beyond the window's life; anything but a frame gives null.
QImage* ClientImageAsDrawn(HWND hwnd)
{
    NativeWindow* n = Native(hwnd);
    return n && n->kind == NativeKind::Frame ? &n->backing : nullptr;
}

void ShowClientChanges(HWND hwnd, const QRect& changed, bool now)
{
    NativeWindow* n = Native(hwnd);
    if (!n || !n->client || changed.isEmpty())
        return;
    // repaint() paints before it returns; update() lets Qt merge several changes into one later
    // paint.
    if (now)
        n->client->repaint(changed);
    else
        n->client->update(changed);
}

BOOL GetClientRect(HWND hwnd, RECT* rect)
{
    NativeWindow* n = Native(hwnd);
    if (!n || !rect)
        return FALSE;
    QWidget* w = n->client ? n->client : n->widget;
    *rect = RECT{0, 0, w->width(), w->height()};
    // For a frame the backing image counts, not the widget, because drawing and the update region
    // are bound to the image's size.
    if (n->kind == NativeKind::Frame)
        *rect = RECT{0, 0, n->backing.width(), n->backing.height()};
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    NativeWindow* n = Native(hwnd);
    if (!n)
        return FALSE;
    n->widget->setGeometry(x, y, std::max(width, 0), std::max(height, 0));
    if (repaint)
        n->widget->update();
    return TRUE;
}

// Returns whether the window was disabled before. Qt also reports a control as disabled while its
// parent is.
BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    NativeWindow* n = Native(hwnd);
    if (!n)
        return FALSE;
    BOOL wasDisabled = !n->widget->isEnabled();
    n->widget->setEnabled(enable != 0);
    return wasDisabled;
}

BOOL IsWindowVisible(HWND hwnd)
{
    NativeWindow* n = Native(hwnd);
    if (!n || n->widget->isHidden())
        return FALSE;
    // A window counts as visible only if no window above it is hidden.
    return hwnd->parent ? IsWindowVisible(hwnd->parent) : TRUE;
}

BOOL IsWindowEnabled(HWND hwnd)
{
    NativeWindow* n = Native(hwnd);
    return n && n->widget->isEnabled();
}

BOOL SetWindowText(HWND hwnd, const char* text)
{
    NativeWindow* n = Native(hwnd);
    if (!n)
        return FALSE;
    if (n->kind == NativeKind::Frame || n->kind == NativeKind::Dialog) {
        n->widget->setWindowTitle(FromText(text));
        RememberGivenText(hwnd, text);
    } else {
        SetControlText(hwnd, text);
    }
    return TRUE;
}

int GetWindowText(HWND hwnd, char* buffer, int max) { return CopyText(WindowTextBytes(hwnd), buffer, max); }

// Counts bytes without the terminating 0, so a buffer for GetWindowText needs one more; "é" held
// as UTF-8 counts 2.
int GetWindowTextLength(HWND hwnd) { return int(WindowTextBytes(hwnd).size()); }

HWND GetFocus()
{
    // The focus may sit on an inner widget that has no handle, so the search climbs to the nearest
    // one that does.
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (HWND h = HandleOf(w))
            return h;
    return nullptr;
}

void SetAccessibleName(HWND hwnd, const char* name)
{
    if (NativeWindow* n = Native(hwnd))
        n->widget->setAccessibleName(FromText(name));
}

HWND SetFocus(HWND hwnd)
{
    HWND previous = GetFocus();
    // A frame passes the focus to its client area. A handle that does not resolve leaves the focus
    // where it is.
    if (NativeWindow* n = Native(hwnd))
        (n->client ? n->client : n->widget)->setFocus(Qt::OtherFocusReason);
    return previous;
}

namespace {
HWND captured = nullptr;
}

HWND SetCapture(HWND hwnd)
{
    HWND previous = captured;
    if (NativeWindow* n = Native(hwnd)) {
        captured = hwnd;
        // Qt can grab the mouse only for a visible widget; the capture is recorded either way.
        if (n->client && n->client->isVisible())
            n->client->grabMouse();
    }
    return previous;
}

// DestroyWindow does not reset `captured`, so the handle is checked here.
HWND GetCapture() { return IsWindow(captured) ? captured : nullptr; }

void ReleaseCapture()
{
    if (NativeWindow* n = Native(captured))
        if (n->client)
            n->client->releaseMouse();
    captured = nullptr;
}

int GetSystemMetrics(int index)
{
    QStyle* style = QApplication::style();
    QScreen* screen = QApplication::primaryScreen();
    QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    switch (index) {
    case SM_CYHSCROLL:
    case SM_CXVSCROLL: return style ? style->pixelMetric(QStyle::PM_ScrollBarExtent) : 16;
    case SM_CXFULLSCREEN: return avail.width();
    // The title bar is taken off the available height; with neither screen nor style the fallbacks
    // give 600 - 20 = 580.
    case SM_CYFULLSCREEN: return avail.height() - (style ? style->pixelMetric(QStyle::PM_TitleBarHeight) : 20);
    default: return 0;
    }
}
