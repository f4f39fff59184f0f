# The running program's windows and controls as a screen reader finds them over AT-SPI: finding a
# window, running a control's action, and reading every control of a window in one line each,
# after checking that each has what a screen reader needs for its kind.
import sys
import time

import pyatspi


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def children(acc):
    """The children that are still there: a window closing takes its own with it."""
    found = (acc.getChildAtIndex(i) for i in range(acc.childCount))
    return [child for child in found if child is not None]


def has(acc, state):
    return acc.getState().contains(state)


def window(role, title, tries=100):
    """The program's top-level window of `role` ("frame", "dialog") titled `title`, or None."""
    for _ in range(tries):
        for app in pyatspi.Registry.getDesktop(0):
            if app is None or app.name != "tavro":
                continue
            for top in children(app):
                try:
                    if top.getRoleName() == role and top.name == title and has(top, pyatspi.STATE_SHOWING):
                        return top
                except Exception:  # gone while being read
                    continue
        time.sleep(0.1)
    return None


def wait_gone(role, title):
    for _ in range(100):
        if window(role, title, tries=1) is None:
            return True
        time.sleep(0.1)
    return False


def actions(acc):
    try:
        action = acc.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def act(acc, name):
    """Runs the control's action `name` as a screen reader does."""
    names = actions(acc)
    if name not in names:
        fail("%s \"%s\" has no action %s (it has %s)" % (acc.getRoleName(), acc.name, name, names))
    acc.queryAction().doAction(names.index(name))


def text_of(acc):
    try:
        text = acc.queryText()
    except NotImplementedError:
        return None
    return text.getText(0, -1)


def wait_until(check, what):
    for _ in range(100):
        if check():
            return
        time.sleep(0.1)
    fail(what)


def find(top, role, name):
    """The showing control of `role` named `name` under `top`."""
    for acc in controls(top):
        if acc.getRoleName() == role and acc.name == name:
            return acc
    fail("no %s \"%s\" in %s \"%s\"" % (role, name, top.getRoleName(), top.name))


# The kinds of control a window of the program holds, and what a click does on each: its first
# action. Pictures and frames take no click and need no name.
CLICK = {"push button": "Press", "radio button": "Toggle", "check box": "Toggle", "text": "SetFocus",
         "combo box": None, "list": None, "label": None, "scroll bar": None, "panel": None}
PICTURES = {"image", "filler"}
# Controls whose own parts (an edit's scroll bars, a drop-down's list) are theirs, not the window's.
WHOLE = {"text", "combo box", "scroll bar", "list", "push button", "radio button", "check box", "label"}


def controls(top):
    """The showing controls under `top` in the order of the tree, the menu bar left out."""
    found = []

    def walk(acc):
        for child in children(acc):
            role = child.getRoleName()
            if role in ("menu bar", "menu"):
                continue
            if has(child, pyatspi.STATE_SHOWING) and (role in CLICK or role in PICTURES):
                if role != "filler":
                    found.append(child)
                if role in WHOLE:
                    continue
            walk(child)

    walk(top)
    return found


def check_control(acc, where):
    """Fails unless the control has the name, actions, value and text its kind needs."""
    role = acc.getRoleName()
    what = "%s: %s \"%s\"" % (where, role, acc.name)
    if role not in CLICK and role not in PICTURES:
        fail(what + " is of a kind a screen reader is not told how to use")
    if role in PICTURES:
        return
    if not acc.name:
        fail(what + " has no name")
    names = actions(acc)
    click = CLICK[role]
    if click and (not names or names[0] != click):
        fail("%s does not offer %s as its first action (it offers %s)" % (what, click, names))
    if role == "combo box" and not names:
        fail(what + " offers no action to open it")
    if role == "list":
        items = children(acc)
        if any(actions(item)[:1] != ["Toggle"] for item in items):
            fail(what + " has lines a screen reader cannot choose")
    if role == "scroll bar":
        try:
            value = acc.queryValue()
        except NotImplementedError:
            fail(what + " has no value")
        if not value.minimumValue <= value.currentValue <= value.maximumValue:
            fail("%s: value %s outside %s..%s" % (what, value.currentValue, value.minimumValue, value.maximumValue))
        if not any(n.startswith("Scroll ") for n in names) or "Next Page" not in names:
            fail("%s has no arrows or pages to click (it offers %s)" % (what, names))
    if role in ("label", "text") and text_of(acc) is None:
        fail(what + " offers no text")
    if role == "text" and not has(acc, pyatspi.STATE_FOCUSABLE):
        fail(what + " cannot take the focus")


def labels(acc):
    """The names of the texts that label the control."""
    names = []
    for relation in acc.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            names += [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return names


def describe(acc):
    """One line: role, name, the label it is labelled by where that is not its name, the states
    that differ from a plain enabled control, and a label's text where it is not its name."""
    line = "%s \"%s\"" % (acc.getRoleName(), acc.name) if acc.name else acc.getRoleName()
    for label in labels(acc):
        if label != acc.name:
            line += " labelled \"%s\"" % label
    if has(acc, pyatspi.STATE_CHECKED):
        line += " checked"
    if not has(acc, pyatspi.STATE_SENSITIVE) or not has(acc, pyatspi.STATE_ENABLED):
        line += " disabled"
    if has(acc, pyatspi.STATE_FOCUSED):
        line += " focused"
    text = text_of(acc)
    if acc.getRoleName() == "label" and text is not None and text != acc.name:
        line += " = " + text
    if acc.getRoleName() == "scroll bar":
        value = acc.queryValue()
        line += " %g of %g..%g" % (value.currentValue, value.minimumValue, value.maximumValue)
    return line


def read_window(top, where):
    """Every showing control of the window checked and described, one line each."""
    lines = []
    for acc in controls(top):
        check_control(acc, where)
        lines.append(describe(acc))
    return lines
