// The menu bar built from a menu resource: pop-ups by position (those marked for the right end
// follow a separator that the bar's style turns into right alignment, so every pop-up stays in
// one bar for the keyboard and for screen readers), items by command id, each item posting its
// command to the window; an item's shortcut is shown beside it and, like a click, is taken only
// while the item and its pop-up are enabled (Qt takes no shortcut of a disabled menu's items).
#include "platform/qt/native.h"
#include "platform/resources.h"

#include <QAction>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>

namespace {
// The application's style, except that a separator in the bar sends what follows it to the
// right end.
class RightEndStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override
    {
        if (hint == SH_DrawMenuBarSeparator)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};
}  // namespace

MenuObject* BuildMenu(const char* name, QMainWindow* frame)
{
    auto* menu = new MenuObject;
    menu->bar = frame->menuBar();
    const MenuResource* resource = FindMenuResource(name);
    if (!resource)
        return menu;
    HWND owner = HandleOf(frame);
    for (const PopupResource& popupResource : resource->popups) {
        if (popupResource.atRightEnd && !menu->rightEnd) {
            auto* style = new RightEndStyle;
            style->setParent(menu->bar);
            menu->bar->setStyle(style);
            menu->rightEnd = menu->bar->addSeparator();
        }
        QMenu* popup = menu->bar->addMenu(FromText(popupResource.text));
        for (const MenuItemResource& item : popupResource.items) {
            if (item.id == 0 && (!item.text || !*item.text)) {
                popup->addSeparator();
                continue;
            }
            QAction* action = popup->addAction(FromText(item.text));
            if (item.keys)
                action->setShortcut(QKeySequence(QString::fromLatin1(item.keys), QKeySequence::PortableText));
            UINT id = item.id;
            QObject::connect(action, &QAction::triggered, [owner, id] { PostMessage(owner, WM_COMMAND, id, 0); });
            menu->items[id] = action;
        }
        menu->popups.push_back(popup->menuAction());
    }
    return menu;
}

HMENU GetMenu(HWND hwnd)
{
    NativeWindow* n = Native(hwnd);
    return n ? n->menu : nullptr;
}

namespace {
QAction* FindItem(HMENU menu, UINT item, UINT flags)
{
    if (!menu)
        return nullptr;
    if (flags & MF_BYPOSITION)
        return item < menu->popups.size() ? menu->popups[item] : nullptr;
    auto it = menu->items.find(item);
    return it == menu->items.end() ? nullptr : it->second;
}
}  // namespace

int EnableMenuItem(HMENU menu, UINT item, UINT flags)
{
    QAction* action = FindItem(menu, item, flags);
    if (!action)
        return -1;
    int previous = action->isEnabled() ? int(MF_ENABLED) : int(MF_GRAYED);
    action->setEnabled(!(flags & (MF_GRAYED | MF_DISABLED)));
    return previous;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags)
{
    QAction* action = FindItem(menu, item, flags);
    if (!action)
        return UINT(-1);
    return action->isEnabled() ? MF_ENABLED : MF_GRAYED;
}

void DrawMenuBar(HWND hwnd)
{
    if (HMENU menu = GetMenu(hwnd)) {
        menu->bar->update();
    }
}
