// Window timers over QTimer, and the millisecond clock.
#include "platform/qt/native.h"
#include "platform/timer.h"

#include <QTimer>

#include <chrono>

UINT SetTimer(HWND hwnd, UINT id, UINT milliseconds, void*)
{
    NativeWindow* n = Native(hwnd);
    if (!n)
        return 0;
    QTimer*& timer = n->timers[id];
    if (!timer) {
        timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [hwnd, id] { SendMessage(hwnd, WM_TIMER, id, 0); });
    }
    timer->start(int(milliseconds));
    return id;
}

BOOL KillTimer(HWND hwnd, UINT id)
{
    NativeWindow* n = Native(hwnd);
    if (!n)
        return FALSE;
    auto it = n->timers.find(id);
    if (it == n->timers.end())
        return FALSE;
    it->second->stop();
    it->second->deleteLater();
    n->timers.erase(it);
    return TRUE;
}

void StopTimers(HWND hwnd)
{
    NativeWindow* n = Native(hwnd);
    if (!n)
        return;
    for (auto& [id, timer] : n->timers) {
        timer->stop();
        timer->deleteLater();
    }
    n->timers.clear();
}

DWORD GetCurrentTime()
{
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    return DWORD(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}
