// The clipboard query for the wave format over QClipboard, and the viewer chain: the first
// viewer learns of every change of the system clipboard as WM_DRAWCLIPBOARD.
#include "platform/clipboard.h"
#include "platform/qt/native.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include <algorithm>
#include <vector>

namespace {
std::vector<HWND> chain;  // the first is the one told of changes
bool connected = false;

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
    for (const char* type : {"audio/wav", "audio/x-wav", "audio/vnd.wave"})
        if (data->hasFormat(type))
            return TRUE;
    return FALSE;
}

HWND SetClipboardViewer(HWND hwnd)
{
    if (!connected) {
        QObject::connect(QApplication::clipboard(), &QClipboard::dataChanged, qApp, ClipboardChanged);
        connected = true;
    }
    HWND next = chain.empty() ? nullptr : chain.front();
    chain.insert(chain.begin(), hwnd);
    SendMessage(hwnd, WM_DRAWCLIPBOARD, 0, 0);
    return next;
}

BOOL ChangeClipboardChain(HWND hwnd, HWND next)
{
    auto it = std::find(chain.begin(), chain.end(), hwnd);
    if (it == chain.end())
        return FALSE;
    chain.erase(it);
    if (!chain.empty())
        SendMessage(chain.front(), WM_CHANGECBCHAIN, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(next));
    return TRUE;
}
