// WinHelp as a help window that shows the bundled HTML help pages, their pictures scaled down
// (smoothly, never up) to the window's width.
#include "platform/help.h"
#include "platform/qt/native.h"
#include "platform/qt/test_seam.h"
#include "platform/resources.h"

#include <QAbstractTextDocumentLayout>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>

#include <cmath>

namespace {
// Looks up only the last part of the URL's path, so directories and anchors do not matter. A
// missing resource and one of size zero both give an empty array; otherwise the bytes are copied.
QByteArray HelpFile(const QUrl& name)
{
    RawResource file = FindRawResource(name.fileName().toUtf8().constData(), "HELP");
    return file.bytes && file.size ? QByteArray(reinterpret_cast<const char*>(file.bytes), qsizetype(file.size))
                                   : QByteArray();
}

// Decodes the file afresh on each call. A missing or undecodable file gives a null image, which
// callers test with isNull().
QImage HelpPicture(const QUrl& name)
{
    QImage image;
    image.loadFromData(HelpFile(name));
    return image;
}

// Every picture the document shows, once each.
QList<QUrl> Pictures(const QTextDocument* page)
{
    QList<QUrl> names;
    for (QTextBlock block = page->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            const QUrl name(format.isImageFormat() ? format.toImageFormat().name() : QString());
            // Fragments that are not pictures come out as an empty name and are skipped here.
            if (!name.isEmpty() && !names.contains(name))
                names.push_back(name);
        }
    return names;
}

// Pages come from the resources (type "HELP", by file name); links between them stay inside.
class HelpBrowser : public QTextBrowser {
public:
    // The document asks here for the page and for whatever it refers to. Pictures go out already
    // fitted to the window; one that does not decode falls through to its raw bytes and then to
    // the base class.
    QVariant loadResource(int type, const QUrl& name) override
    {
        if (type == QTextDocument::ImageResource) {
            const QImage& picture = Original(name);
            if (!picture.isNull())
                return Fitted(picture);
        }
        QByteArray file = HelpFile(name);
        if (!file.isEmpty())
            return file;
        return QTextBrowser::loadResource(type, name);
    }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QTextBrowser::resizeEvent(e);
        // The room depends on the width alone, so a change of height ends here without rescaling.
        if (Room() == fittedTo_)
            return;
        for (const QUrl& name : Pictures(document())) {
            const QImage& picture = Original(name);
            // Replaces the copy the document keeps under this name; without it the page would go
            // on showing the old width.
            if (!picture.isNull())
                document()->addResource(QTextDocument::ImageResource, name, Fitted(picture));
        }
        // The new sizes take effect only when the whole text is laid out again.
        document()->markContentsDirty(0, document()->characterCount());
    }

private:
    // Each picture as its file holds it, decoded once: a resize fits every picture of the page
    // again, at each step of a drag.
    const QImage& Original(const QUrl& name)
    {
        // Null pictures are kept too, so a missing file is looked up once. The reference points
        // into the hash and must be used before the next insertion.
        auto it = originals_.find(name);
        if (it == originals_.end())
            it = originals_.insert(name, HelpPicture(name));
        return *it;
    }
    // The widest a picture may be without a horizontal scroll bar, whether the vertical one
    // shows or not (it may come only once the page is laid out).
    int Room() const
    {
        // With a width of 640, a frame of 1, a bar of 16 and a margin of 4 this gives 640 - 2 - 16
        // - 8 = 614. A tiny window can give zero or less.
        return width() - 2 * frameWidth() - verticalScrollBar()->sizeHint().width() -
               2 * int(std::ceil(document()->documentMargin()));
    }
    // Scaled down smoothly when wider than the room, so it stays sharp; never scaled up.
    QImage Fitted(const QImage& picture)
    {
        // Noted before the early return, so a picture that needs no scaling also counts as fitted
        // to this room.
        fittedTo_ = Room();
        if (fittedTo_ <= 0 || picture.width() <= fittedTo_)
            return picture;
        // The height keeps the proportion: 1200 by 600 in a room of 600 becomes 600 by 300.
        return picture.scaledToWidth(fittedTo_, Qt::SmoothTransformation);
    }

    int fittedTo_ = -1;
    QHash<QUrl, QImage> originals_;
};

// Becomes null by itself when the window is deleted, so a test of it tells whether one exists.
// Closing merely hides the window, and the next WinHelp shows it again.
QPointer<HelpBrowser> helpWindow;
}  // namespace

// One window serves all callers. The file name and the data are ignored, and any command but
// HELP_QUIT opens the index page.
BOOL WinHelp(HWND hwnd, const char*, UINT command, DWORD)
{
    if (command == HELP_QUIT) {
        if (helpWindow) {
            helpWindow->close();
            delete helpWindow;
        }
        return TRUE;
    }
    if (!helpWindow) {
        // It has no parent, so it lives until HELP_QUIT deletes it.
        helpWindow = new HelpBrowser;
        helpWindow->setWindowTitle("Tavro Help");
        helpWindow->setOpenLinks(true);
        helpWindow->resize(640, 480);
        if (NativeWindow* n = Native(hwnd))
            helpWindow->setWindowIcon(n->widget->windowIcon());
    }
    // Checked first, so that an absent or empty index gives a message in place of a blank page.
    RawResource index = FindRawResource("index.html", "HELP");
    if (index.bytes && index.size)
        helpWindow->setSource(QUrl("index.html"));
    else
        helpWindow->setHtml("<h1>Tavro Help</h1><p>The help pages are not installed.</p>");
    helpWindow->show();
    helpWindow->raise();
    return TRUE;
}

bool HelpWindowOpen() { return helpWindow && helpWindow->isVisible(); }

std::string HelpWindowPage()
{
    return helpWindow && helpWindow->isVisible() ? helpWindow->source().fileName().toStdString() : std::string();
}

// Counts every occurrence, a repeated picture each time. No window or a single unreadable picture
// gives -1, a page without pictures 0.
int HelpPageImagesLoaded()
{
    if (!helpWindow)
        return -1;
    int loaded = 0;
    QTextDocument* page = helpWindow->document();
    for (QTextBlock block = page->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            if (HelpPicture(QUrl(format.toImageFormat().name())).isNull())
                return -1;
            ++loaded;
        }
    return loaded;
}

// For each picture in page order: its width in the file, the width the layout gives it, and the
// width of the image the document holds.
std::vector<HelpPictureWidths> HelpPagePictures()
{
    std::vector<HelpPictureWidths> pictures;
    if (!helpWindow)
        return pictures;
    QTextDocument* page = helpWindow->document();
    QTextObjectInterface* layout = page->documentLayout()->handlerForObject(QTextFormat::ImageObject);
    for (QTextBlock block = page->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QUrl name(format.toImageFormat().name());
            const QSizeF shown = layout->intrinsicSize(page, it.fragment().position(), format);
            pictures.push_back({HelpPicture(name).width(), int(std::lround(shown.width())),
                                page->resource(QTextDocument::ImageResource, name).value<QImage>().width()});
        }
    return pictures;
}

bool HelpScrollsSideways() { return helpWindow && helpWindow->horizontalScrollBar()->isVisible(); }

void ShowHelpPage(const char* page)
{
    if (helpWindow)
        helpWindow->setSource(QUrl(page));
}

// The resize event that follows fits the pictures again.
void ResizeHelpWindow(int width, int height)
{
    if (helpWindow)
        helpWindow->resize(width, height);
}
