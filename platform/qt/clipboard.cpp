// The wave format over QClipboard (written under all three wave MIME types, read from the first
// present), and the viewer chain: the first viewer learns of every change of the system
// clipboard as WM_DRAWCLIPBOARD.
#include "platform/clipboard.h"
#include "platform/memory.h"
#include "platform/qt/native.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
// Wave data is copied between global memory blocks and the Qt clipboard, and reading, writing or
// emptying it works only between OpenClipboard and CloseClipboard. Viewers form a separate list in
// which only the front one is notified, so each viewer has to pass messages on to the next.
std::vector<HWND> chain;  // the first is the one told of changes
bool connected = false;
constexpr const char* WAVE_TYPES[] = {"audio/wav", "audio/x-wav", "audio/vnd.wave"};
HGLOBAL held = nullptr;  // what GetClipboardData handed out, until CloseClipboard
bool open = false;

// GlobalFree returns nullptr, so this also clears the handle and no block is freed twice.
void ReleaseHeld() { held = GlobalFree(held); }

void ClipboardChanged()
{
    if (!chain.empty())
        SendMessage(chain.front(), WM_DRAWCLIPBOARD, 0, 0);
}
}  // namespace

BOOL IsClipboardFormatAvailable(UINT format)
{
    if (format != CF_WAVE)
        return FALSE;
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data)
        return FALSE;
    for (const char* type : WAVE_TYPES)
        if (data->hasFormat(type))
            return TRUE;
    return FALSE;
}

BOOL OpenClipboard(HWND)
{
    if (open)
        return FALSE;
    // Guards only against a second open within this program; others can still change the
    // clipboard.
    open = true;
    return TRUE;
}

BOOL CloseClipboard()
{
    if (!open)
        return FALSE;
    ReleaseHeld();
    open = false;
    return TRUE;
}

BOOL EmptyClipboard()
{
    if (!open)
        return FALSE;
    ReleaseHeld();
    QApplication::clipboard()->clear();
    return TRUE;
}

HGLOBAL SetClipboardData(UINT format, HGLOBAL block)
{
    if (!open || format != CF_WAVE || !block)
        return nullptr;
    // This constructor copies the bytes, so the block can be freed below.
    QByteArray bytes(reinterpret_cast<const char*>(GlobalLock(block)), qsizetype(GlobalSize(block)));
    GlobalUnlock(block);
    auto* data = new QMimeData;
    for (const char* type : WAVE_TYPES)
        data->setData(type, bytes);
    // On success the block is consumed; after the early return above it still belongs to the
    // caller.
    GlobalFree(block);
    QApplication::clipboard()->setMimeData(data);
    // Serves only as a sign of success, since the block is already freed.
    return block;
}

HGLOBAL GetClipboardData(UINT format)
{
    if (!open || format != CF_WAVE)
        return nullptr;
    // Each call ends the life of the block returned by the previous one.
    ReleaseHeld();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data)
        return nullptr;
    for (const char* type : WAVE_TYPES)
        if (data->hasFormat(type)) {
            const QByteArray bytes = data->data(type);
            held = GlobalAlloc(GMEM_MOVEABLE, DWORD(bytes.size()));
            // Empty data still yields a block, with nothing to copy; a failed allocation returns
            // nullptr.
            if (held && !bytes.isEmpty())
                std::memcpy(GlobalLock(held), bytes.constData(), std::size_t(bytes.size()));
            return held;
        }
    return nullptr;
}

HWND SetClipboardViewer(HWND hwnd)
{
    if (!connected) {
        // Connected once only, as a second connection would notify the viewer twice per change.
        QObject::connect(QApplication::clipboard(), &QClipboard::dataChanged, qApp, ClipboardChanged);
        connected = true;
    }
    HWND next = chain.empty() ? nullptr : chain.front();
    chain.insert(chain.begin(), hwnd);
    // The new viewer is told at once, so it can show what the clipboard already holds.
    SendMessage(hwnd, WM_DRAWCLIPBOARD, 0, 0);
    return next;
}

BOOL ChangeClipboardChain(HWND hwnd, HWND next)
{
    auto it = std::find(chain.begin(), chain.end(), hwnd);
    if (it == chain.end())
        return FALSE;
    chain.erase(it);
    // With A, B, C in the chain, removing B tells A that B's successor is C, so A can relink.
    if (!chain.empty())
        SendMessage(chain.front(), WM_CHANGECBCHAIN, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(next));
    return TRUE;
}
