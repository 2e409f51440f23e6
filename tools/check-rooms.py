#!/usr/bin/env python3
"""Checks that the rooms of src/ keep to their order.

A file may include headers of its own room and of the rooms below it, never
of a room above. The Qt-free rooms (the platform core, the engine's three
rooms, storage and every area's rules/) include no Qt header, and include
from no room that does. Prints each offence; exits 1 when there is one.
"""
import pathlib
import re
import sys

# Bottom to top: the order in which the libraries link.
ROOMS = [
    "platform", "platform/qt",
    "engine/model", "engine/preparation", "engine/search",
    "storage",
    "widgets", "generation", "shell", "solution", "dataentry", "planning", "reports", "exchange",
]
QT_FREE_ROOMS = {"platform", "engine/model", "engine/preparation", "engine/search", "storage"}


def room_of(relative):
    """The room of a path under src/ (a file or an included header)."""
    parts = relative.split("/")
    if len(parts) >= 3 and parts[1] == "rules":
        return parts[0] + "/rules"
    for length in (2, 1):
        candidate = "/".join(parts[:length])
        if candidate in ROOMS:
            return candidate
    return None


def rank(room):
    if room.endswith("/rules"):
        return ROOMS.index(room[: -len("/rules")])
    return ROOMS.index(room)


def qt_free(room):
    return room in QT_FREE_ROOMS or room.endswith("/rules")


def main():
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".") / "src"
    include = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
    offences = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        relative = path.relative_to(src).as_posix()
        room = room_of(relative)
        if room is None:
            continue  # the program's main: it may include every room
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = include.match(line)
            if not match:
                continue
            bracket, header = match.groups()
            where = f"{relative}:{number}: {header}"
            if bracket == "<":
                if qt_free(room) and re.match(r"Q|qt", header):
                    offences.append(f"{where}: Qt in the Qt-free room {room}")
                continue
            target = room_of(header)
            if target is None:
                continue
            if qt_free(room) and not qt_free(target):
                offences.append(f"{where}: the Qt-free room {room} includes from {target}")
            elif rank(target) > rank(room):
                offences.append(f"{where}: {room} includes from the higher room {target}")
    for offence in offences:
        print(offence)
    return 1 if offences else 0


if __name__ == "__main__":
    sys.exit(main())
