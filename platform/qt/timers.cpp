// Window timers over QTimer, and the millisecond clock.
#include "platform/qt/native.h"
#include "platform/timer.h"

#include <QTimer>

#include <chrono>
#include <utility>
#include <vector>

namespace {
std::vector<std::pair<HWND, UINT>> running;  // UI thread only: every window timer set and not killed

void Forget(HWND hwnd, UINT id) { std::erase(running, std::make_pair(hwnd, id)); }
}  // namespace

UINT SetTimer(HWND hwnd, UINT id, UINT milliseconds, void*)
{
    NativeWindow* n = Native(hwnd);
    if (!n)
        return 0;
    QTimer*& timer = n->timers[id];
    if (!timer) {
        timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [hwnd, id] { SendMessage(hwnd, WM_TIMER, id, 0); });
        running.emplace_back(hwnd, id);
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
    Forget(hwnd, id);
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
        Forget(hwnd, id);
    }
    n->timers.clear();
}

void FireTimersNearlyDue()
{
    // By index, without a copy (this runs at every delivery): a timer's message may set, kill or
    // destroy timers, and one moved past by an erase fires on its own instead.
    for (std::size_t i = 0; i < running.size(); ++i) {
        const auto [hwnd, id] = running[i];
        NativeWindow* n = Native(hwnd);
        if (!n)
            continue;
        auto it = n->timers.find(id);
        if (it == n->timers.end())
            continue;
        QTimer* timer = it->second;
        if (timer->remainingTime() > timer->interval() / 4)
            continue;
        timer->start();  // its next interval counts from this message
        SendMessage(hwnd, WM_TIMER, id, 0);
    }
}

DWORD GetCurrentTime()
{
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    return DWORD(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}
