#!/usr/bin/python3
"""Prints what a screen reader finds in the running QVX Configuration
window: every toolbar button, text field and spin button with its role and
accessible name, through AT-SPI (Debian: python3-pyatspi). Run it inside
the program's D-Bus session; scripts/atspi-names.sh does all of that.
Exits 1 when one of them has no name, 2 when the window or its toolbar
and fields are not there."""

import sys
import time

import pyatspi

ROLES = {"push button", "text", "spin button", "progress bar", "combo box", "icon", "image"}


def find_app(name, seconds=20):
    deadline = time.time() + seconds
    while time.time() < deadline:
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == name:
                return app
        time.sleep(0.2)
    return None


def walk(node, path, found):
    try:
        role = node.getRoleName()
        name = node.name
        count = node.childCount
    except Exception:
        return
    here = path + [role]
    if role in ROLES:
        found.append((" > ".join(p for p in here if p in ("tool bar", "page tab", "dialog", "frame")), role, name))
    for k in range(count):
        walk(node.getChildAtIndex(k), here, found)


def main():
    app = find_app(sys.argv[1] if len(sys.argv) > 1 else "com.tarnwell.QVXConfiguration")
    if app is None:
        print("atspi-names: the program did not appear on the accessibility bus", file=sys.stderr)
        return 2
    time.sleep(1.0)
    found = []
    walk(app, [], found)
    unnamed = 0
    for where, role, name in found:
        print("%-32s %-13s %s" % (where, role, repr(name) if name else "(no name)"))
        unnamed += not name
    print("%d controls, %d without a name" % (len(found), unnamed))
    buttons = sum(1 for where, role, _ in found if where.endswith("tool bar") and role == "push button")
    if buttons == 0 or len(found) == buttons:
        print("atspi-names: no toolbar buttons or no fields found", file=sys.stderr)
        return 2
    return 1 if unnamed else 0


if __name__ == "__main__":
    sys.exit(main())
