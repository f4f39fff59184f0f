// The Qt application, the wake-up that delivers posted messages, the quit message, and the
// check that a display is there before Qt is asked to open it.
#include "platform/application.h"
#include "platform/message.h"
#include "platform/qt/instance.h"
#include "platform/qt/native.h"

#include <QApplication>
#include <QSocketNotifier>

#include <atomic>
#include <cstdlib>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
bool quitTaken = false;
int quitCode = 0;
bool inMessageLoop = false;               // only the message loop ends at the quit message
std::atomic<bool> deliveryQueued{false};  // one queued delivery takes every post made before it

void DeliverPosted()
{
    deliveryQueued.store(false);
    int code = 0;
    if (!DispatchPostedMessages(&code) && !quitTaken) {
        quitTaken = true;
        quitCode = code;
        if (inMessageLoop)
            QCoreApplication::exit(code);
        return;
    }
    {
        TextHold hold;  // the timers fired here ride on this wake, as the device's messages do
        FireTimersNearlyDue();
    }
    DrawHeldTextIfDue();
}

// A command or close request posted to a window that takes none while a modal loop runs; menu
// items post their commands, so this also refuses an item chosen over the accessibility bus.
bool RefusedWhileModal(const MSG& msg)
{
    return (msg.message == WM_COMMAND || msg.message == WM_SYSCOMMAND || msg.message == WM_CLOSE) &&
           RefusesInput(msg.hwnd);
}

// Called from any thread after a post; the delivery itself runs on the UI thread.
void Wake()
{
    if (!deliveryQueued.exchange(true))
        QMetaObject::invokeMethod(qApp, DeliverPosted, Qt::QueuedConnection);
}

bool ConnectsToLocalDisplay(int number)
{
    std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    for (bool abstract : {false, true}) {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::size_t offset = abstract ? 1 : 0;
        path.copy(address.sun_path + offset, sizeof address.sun_path - 1 - offset);
        socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + path.size());
        bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0;
        close(fd);
        if (ok)
            return true;
    }
    return false;
}
}  // namespace

bool DisplayAvailable(std::string* why)
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform && std::string(platform).rfind("xcb", 0) != 0)
        return true;  // offscreen, vnc, ...: Qt needs no X display
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        *why = "no display: DISPLAY is not set, so the window cannot be shown";
        return false;
    }
    std::string d = display;
    std::size_t colon = d.rfind(':');
    if (colon == std::string::npos) {
        *why = "no display: DISPLAY \"" + d + "\" is not a display name";
        return false;
    }
    std::string host = d.substr(0, colon);
    if (!host.empty() && host != "unix")
        return true;  // a remote display: let Qt try it
    int number = std::atoi(d.c_str() + colon + 1);
    if (!ConnectsToLocalDisplay(number)) {
        *why = "no display: cannot connect to display " + d;
        return false;
    }
    return true;
}

void StartApplication(int& argc, char** argv)
{
    auto* app = new QApplication(argc, argv);
    app->setApplicationName("tavro");
    app->setQuitOnLastWindowClosed(false);
    quitTaken = false;
    SetPostWakeup(Wake);
    SetPostedFilter(RefusedWhileModal);
    // A raised wake-up (from a sound callback) is delivered like a post.
    auto* notifier = new QSocketNotifier(WakeDescriptor(), QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, app, [] { DeliverPosted(); });
}

HINSTANCE CurrentInstance() { return ThisInstance(); }
HINSTANCE PreviousInstance() { return DetectPreviousInstance(); }

int RunMessageLoop()
{
    DeliverPosted();
    if (quitTaken)
        return quitCode;
    inMessageLoop = true;
    int code = QApplication::exec();
    inMessageLoop = false;
    return quitTaken ? quitCode : code;
}
