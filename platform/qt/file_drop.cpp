// Files dropped on a top-level window: a drag is taken only when it is one local file that is no
// folder, no modal window is up and the window's procedure takes it now (asked at each move and
// at the drop); the drop then reaches the window as a posted WM_DROPFILES.
#include "platform/drop.h"
#include "platform/qt/native.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

struct DropObject {
    std::vector<std::string> files;
};

namespace {
bool OnThisMachine(const QUrl& url)
{
    const QString host = url.host();
    if (host.isEmpty() || host == QLatin1String("localhost"))
        return true;
    char name[256] = {};
    return ::gethostname(name, sizeof name - 1) == 0 && host == QString::fromLocal8Bit(name);
}

// The path of the one local file that `data` names, as bytes (a name that is not UTF-8 stays as it
// is); empty for several files, a folder or anything else.
std::string DraggedFile(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return {};
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls[0].isLocalFile() || !OnThisMachine(urls[0]))
        return {};
    const std::string path = QByteArray::fromPercentEncoding(urls[0].path(QUrl::FullyEncoded).toLatin1()).toStdString();
    struct stat st;
    if (path.empty() || (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)))
        return {};
    return path;
}

// Watches the frame of one window for drags; the frame's children take none.
class DropTarget : public QObject {
public:
    DropTarget(HWND hwnd, QObject* frame) : QObject(frame), hwnd_(hwnd) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::DragEnter && e->type() != QEvent::DragMove && e->type() != QEvent::Drop)
            return false;
        auto* drag = static_cast<QDropEvent*>(e);
        const std::string path = DraggedFile(drag->mimeData());
        // Taken as a copy, so that the program the file comes from never deletes it. Entering is
        // decided by the kind alone: a drag refused there gets no moves.
        if (path.empty() || !(drag->possibleActions() & Qt::CopyAction) ||
            (e->type() != QEvent::DragEnter && (RefusesInput(hwnd_) || !SendMessage(hwnd_, WM_QUERYDROPFILES, 0, 0)))) {
            drag->ignore();
            return true;
        }
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        if (e->type() == QEvent::Drop)
            PostMessage(hwnd_, WM_DROPFILES, reinterpret_cast<WPARAM>(new DropObject{{path}}), 0);
        return true;
    }

private:
    HWND hwnd_;
};
}  // namespace

void DragAcceptFiles(HWND hwnd, BOOL accept)
{
    NativeWindow* n = Native(hwnd);
    if (!n || n->kind != NativeKind::Frame)
        return;
    QWidget* frame = n->widget;
    for (QObject* child : frame->children())
        delete dynamic_cast<DropTarget*>(child);
    frame->setAcceptDrops(accept != 0);
    if (accept)
        frame->installEventFilter(new DropTarget(hwnd, frame));
}

UINT DragQueryFile(HDROP drop, UINT index, char* buffer, UINT size)
{
    if (!drop)
        return 0;
    if (index == 0xFFFFFFFF)
        return UINT(drop->files.size());
    if (index >= drop->files.size())
        return 0;
    const std::string& name = drop->files[index];
    if (!buffer)
        return UINT(name.size());
    if (size == 0)
        return 0;
    const UINT length = std::min<UINT>(UINT(name.size()), size - 1);
    name.copy(buffer, length);
    buffer[length] = '\0';
    return length;
}

void DragFinish(HDROP drop) { delete drop; }
