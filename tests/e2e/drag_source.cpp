// The drop test's drag source, another program as a file manager is: a small window at X, Y that,
// when the left button is pressed on it, drags the URLs named after X and Y (offering to copy or
// move them) and prints what the window it was dropped on last said it would do: "copy", "move"
// or "refused". It stays a few seconds more, since on X the window takes the data after the drop.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {
class Source : public QWidget {
public:
    explicit Source(QList<QUrl> urls) : urls_(std::move(urls)) {}

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        auto* drag = new QDrag(this);
        auto* mime = new QMimeData;
        mime->setUrls(urls_);
        drag->setMimeData(mime);
        const Qt::DropAction done = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
        std::printf("%s\n", done == Qt::CopyAction ? "copy" : done == Qt::MoveAction ? "move" : "refused");
        std::fflush(stdout);
        QTimer::singleShot(3000, qApp, &QApplication::quit);
    }

private:
    QList<QUrl> urls_;
};
}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: drag_source X Y URL...\n");
        return 2;
    }
    QList<QUrl> urls;
    for (int i = 3; i < argc; ++i)
        urls.push_back(QUrl(QString::fromLocal8Bit(argv[i])));
    Source source(urls);
    source.setWindowTitle("Drag Source");
    source.setGeometry(std::atoi(argv[1]), std::atoi(argv[2]), 120, 80);
    source.show();
    return app.exec();
}
