// The main window showing a document, with the user's left button on its client area.
#pragma once

#include "platform/qt/native.h"
#include "tests/support/window_fixture.h"
#include "view/block_views.h"

#include <QMouseEvent>
#include <QWidget>

inline constexpr COLORREF TEAL = RGB(0, 128, 128);
inline constexpr COLORREF BLACK = RGB(0, 0, 0);
inline constexpr COLORREF Inverted(COLORREF c) { return c ^ 0xFFFFFF; }

class BlockViewTest : public WindowTest {
protected:
    void Show(const Bytes& image, int width = 640, int height = 480)
    {
        if (!IsWindow(hWnd))
            Start();
        ResizeClient(hWnd, width, height);
        Load(image, "views.voc", true);
        Repaint();
    }
    static void Repaint()
    {
        InvalidateRect(hWnd, nullptr, TRUE);
        PumpEvents();
    }
    // The user's left button on the client area.
    static void Mouse(QEvent::Type type, int x, int y)
    {
        QWidget* client = Native(hWnd)->client;
        QMouseEvent event(type, QPointF(x, y), client->mapToGlobal(QPointF(x, y)), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(client, &event);
        PumpEvents();
    }
    static void Click(int x, int y)
    {
        Mouse(QEvent::MouseButtonPress, x, y);
        Mouse(QEvent::MouseButtonRelease, x, y);
    }
    static int TileRow() { return int(0.55 * ysize) + 10; }
    // Opens the first block as a double click on its tile does.
    static void OpenFirstBlock()
    {
        SendMessage(hWnd, WM_LBUTTONDBLCLK, 0, MAKELONG(5, WORD(TileRow())));
        PumpEvents();
        ASSERT_TRUE(bBlockOpen);
    }
    // Selects from x 200 to 400 of the open block with a drag of the mouse.
    static void DragSelection()
    {
        Mouse(QEvent::MouseButtonPress, 200, BoxTop() + 3);
        Mouse(QEvent::MouseMove, 300, BoxTop() + 3);
        Mouse(QEvent::MouseButtonRelease, 400, BoxTop() + 3);
        ASSERT_TRUE(bSelected);
    }
    // Shows the image and opens its first block.
    void ShowOpen(const Bytes& image, int width = 640, int height = 480)
    {
        Show(image, width, height);
        OpenFirstBlock();
    }
};
