// WinHelp as a help window that shows the bundled HTML help pages.
#include "platform/help.h"
#include "platform/qt/native.h"
#include "platform/qt/test_seam.h"
#include "platform/resources.h"

#include <QImage>
#include <QPointer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTextBrowser>
#include <QUrl>

namespace {
// Pages come from the resources (type "HELP", by file name); links between them stay inside.
class HelpBrowser : public QTextBrowser {
public:
    QVariant loadResource(int type, const QUrl& name) override
    {
        QByteArray file = name.fileName().toUtf8();
        RawResource page = FindRawResource(file.constData(), "HELP");
        if (page.bytes && page.size)
            return QByteArray(reinterpret_cast<const char*>(page.bytes), qsizetype(page.size));
        return QTextBrowser::loadResource(type, name);
    }
};

QPointer<HelpBrowser> helpWindow;
}  // namespace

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
        helpWindow = new HelpBrowser;
        helpWindow->setWindowTitle("Tavro Help");
        helpWindow->setOpenLinks(true);
        helpWindow->resize(640, 480);
        if (NativeWindow* n = Native(hwnd))
            helpWindow->setWindowIcon(n->widget->windowIcon());
    }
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
            QVariant data = helpWindow->loadResource(QTextDocument::ImageResource, QUrl(format.toImageFormat().name()));
            if (!QImage().loadFromData(data.toByteArray()))
                return -1;
            ++loaded;
        }
    return loaded;
}
