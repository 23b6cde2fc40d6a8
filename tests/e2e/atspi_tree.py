#!/usr/bin/env python3
"""Prints the accessibility tree of one application as AT-SPI shows it to a
screen reader: one line per object, indented by its depth, with its role,
name and description separated by tabs. Prints nothing (status 1) while no
application of that name is on the accessibility bus.

    atspi_tree.py APPLICATION_NAME
"""
import sys

import pyatspi


def dump(accessible, depth, out):
    try:
        role = accessible.getRoleName()
        name = accessible.name or ""
        description = accessible.description or ""
        count = accessible.childCount
    except Exception:  # an object gone while walking
        return
    out.append("%s%s\t%s\t%s" % ("  " * depth, role, name.replace("\n", "\\n"),
                                  description.replace("\n", "\\n")))
    for index in range(count):
        try:
            child = accessible.getChildAtIndex(index)
        except Exception:
            continue
        if child is not None:
            dump(child, depth + 1, out)


def main():
    wanted = sys.argv[1]
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        application = desktop.getChildAtIndex(index)
        if application is not None and application.name == wanted:
            out = []
            dump(application, 0, out)
            print("\n".join(out))
            return 0
    return 1


if __name__ == "__main__":
    sys.exit(main())
