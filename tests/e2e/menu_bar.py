# The running program's menu bar as a screen reader finds it over AT-SPI.
import time

import pyatspi


def children(acc):
    return [acc.getChildAtIndex(i) for i in range(acc.childCount)]


def sensitive(acc):
    return acc.getState().contains(pyatspi.STATE_SENSITIVE)


def find_menu_bar(tries=200):
    """The menu bar of the window "Multimedia Tavro", or None when it does not show in time."""
    for _ in range(tries):
        for app in pyatspi.Registry.getDesktop(0):
            if app is None or app.name != "tavro":
                continue
            for frame in children(app):
                if frame.name != "Multimedia Tavro":
                    continue
                for child in children(frame):
                    if child.getRoleName() == "menu bar":
                        return child
        time.sleep(0.1)
    return None
