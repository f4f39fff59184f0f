// The message core: a set of live window objects and one queue of posted messages.
#include "platform/message.h"

#include <deque>
#include <mutex>
#include <unordered_set>

namespace {
// Posted messages wait in one locked queue until the UI thread takes them in order and passes each
// to SendMessage, which calls the window's procedure directly. A handle is live only while it is
// in this set, so a message sent or delivered to a destroyed window yields 0 instead of a call
// through a dangling pointer. The set is read and changed without the lock, which is why windows
// must be created, destroyed and sent to on the UI thread.
std::unordered_set<HWND> liveWindows;  // UI thread only

std::mutex queueLock;  // guards the fields below
std::deque<MSG> queue;
bool quitPosted = false;
int quitCode = 0;
void (*postWakeup)() = nullptr;
bool (*refusePosted)(const MSG&) = nullptr;  // UI thread only
int noticesAnswered = 0;                     // UI thread only: device messages being handled
}  // namespace

HWND CreateWindowObject(WindowProc proc, HWND parent, int id)
{
    auto* w = new WindowObject{proc, parent, id, nullptr};
    liveWindows.insert(w);
    return w;
}

void DestroyWindowObject(HWND hwnd)
{
    if (liveWindows.erase(hwnd))
        delete hwnd;
}

bool IsWindow(HWND hwnd) { return hwnd && liveWindows.count(hwnd) != 0; }

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!IsWindow(hwnd) || !hwnd->proc)
        return 0;
    const bool notice = message >= MM_WOM_OPEN && message <= MM_WIM_DATA;
    // A count rather than a flag: when a nested device notice returns, the outer one is still
    // marked.
    noticesAnswered += notice;
    const LRESULT result = hwnd->proc(hwnd, message, wParam, lParam);
    noticesAnswered -= notice;
    return result;
}

bool AnsweringDeviceNotice() { return noticesAnswered > 0; }

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    void (*wakeup)() = nullptr;
    {
        std::lock_guard<std::mutex> guard(queueLock);
        queue.push_back({hwnd, message, wParam, lParam});
        wakeup = postWakeup;
    }
    // Called with the lock released, so the wake-up may itself use the queue without deadlocking
    // on the mutex.
    if (wakeup)
        wakeup();
    return TRUE;
}

void PostQuitMessage(int exitCode)
{
    void (*wakeup)() = nullptr;
    {
        std::lock_guard<std::mutex> guard(queueLock);
        quitPosted = true;
        quitCode = exitCode;
        wakeup = postWakeup;
    }
    if (wakeup)
        wakeup();
}

bool DispatchPostedMessages(int* exitCode)
{
    RunWakeHandlers();  // what they post is delivered in this round
    std::size_t pendingCount;
    {
        std::lock_guard<std::mutex> guard(queueLock);
        // Fixes the size of this round: with 3 queued and the first posting another, 3 are taken
        // and the fourth waits.
        pendingCount = queue.size();
    }
    for (std::size_t i = 0; i < pendingCount; ++i) {
        MSG msg;
        {
            std::lock_guard<std::mutex> guard(queueLock);
            // A procedure may have cleared the queue or dispatched from a nested loop, leaving
            // fewer messages than were counted.
            if (queue.empty())
                break;
            msg = queue.front();
            queue.pop_front();
        }
        if (refusePosted && refusePosted(msg))
            continue;
        SendMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
    }
    std::lock_guard<std::mutex> guard(queueLock);
    // Quit waits until the queue is drained, and the flag stays set, so later calls report it
    // again.
    if (quitPosted && queue.empty()) {
        if (exitCode)
            *exitCode = quitCode;
        return false;
    }
    return true;
}

bool HasPostedMessages()
{
    std::lock_guard<std::mutex> guard(queueLock);
    return !queue.empty();
}

void SetPostWakeup(void (*wakeup)())
{
    std::lock_guard<std::mutex> guard(queueLock);
    postWakeup = wakeup;
}

void SetPostedFilter(bool (*refuse)(const MSG&)) { refusePosted = refuse; }

void ClearPostedMessages()
{
    std::lock_guard<std::mutex> guard(queueLock);
    queue.clear();
    quitPosted = false;
    quitCode = 0;
}
