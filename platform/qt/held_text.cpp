// Text drawn outside painting while the window thread answers the sound device, held and drawn
// with the next frame. During a silence that thread wakes once a device cycle and draws the play
// position once or twice each time; the first drawing after a wake costs many warm ones, so the
// held text is drawn about every kFrameMs instead. Whatever reads or draws on a window's image
// draws what is held first, so only the clock can tell that a text waited.
#include "platform/message.h"
#include "platform/qt/native.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <vector>

namespace {
struct Held {
    HWND window;
    COLORREF bk;
    COLORREF text;
    int x;
    int y;
    QString string;
    bool operator==(const Held&) const = default;
};
// A frame a little shorter than the play position's 100 ms timer, so a silence's position is
// drawn as often as the timer draws it elsewhere; the deadline lies past the third device cycle.
constexpr int kFrameMs = 80;           // a delivery this long after the oldest held text draws it
constexpr int kDeadlineMs = 120;       // and no text waits longer, deliveries or not
constexpr std::size_t kMostHeld = 32;  // a longer list is drawn at once

std::vector<Held> held;  // UI thread only, in the order drawn
QElapsedTimer heldSince;
QTimer* deadline = nullptr;
int holds = 0;

void ArmDeadline()
{
    if (!deadline) {
        deadline = new QTimer;
        deadline->setSingleShot(true);
        QObject::connect(deadline, &QTimer::timeout, [] { DrawHeldText(); });
        qAddPostRoutine([] {
            delete deadline;
            deadline = nullptr;
            held.clear();
        });
    }
    deadline->start(kDeadlineMs);
}
}  // namespace

TextHold::TextHold() { ++holds; }
TextHold::~TextHold() { --holds; }

bool HoldsText() { return holds > 0 || AnsweringDeviceNotice(); }

void HoldText(HWND window, COLORREF bk, COLORREF text, int x, int y, const QString& string)
{
    Held next{window, bk, text, x, y, string};
    // The same text in the same place and colours sets every pixel the earlier one set, and to the
    // same value, whatever was drawn between them.
    std::erase(held, next);
    if (held.size() >= kMostHeld)
        DrawHeldText();
    if (held.empty()) {
        heldSince.start();
        ArmDeadline();
    }
    held.push_back(std::move(next));
}

void DrawHeldText()
{
    if (held.empty())
        return;
    std::vector<Held> now;
    now.swap(held);  // what the drawing reads of the image finds nothing held
    if (deadline)
        deadline->stop();
    HWND window = nullptr;
    HDC dc = nullptr;
    for (const Held& h : now) {
        if (h.window != window) {
            if (dc)
                ReleaseDC(window, dc);
            window = h.window;
            dc = GetDC(window);
        }
        if (!dc)
            continue;
        DrawTextNow(dc, h.bk, h.text, h.x, h.y, h.string);
    }
    if (dc)
        ReleaseDC(window, dc);
}

void DrawHeldTextIfDue()
{
    if (!held.empty() && heldSince.elapsed() >= kFrameMs)
        DrawHeldText();
}

void ForgetHeldText(HWND window)
{
    std::erase_if(held, [window](const Held& h) { return h.window == window; });
}
