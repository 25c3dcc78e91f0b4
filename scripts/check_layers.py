#!/usr/bin/env python3
"""Fails on an #include across the layers.

    scripts/check_layers.py [ROOT]     (ROOT: the source tree, by default the one holding this script)

The plug-in's subsystems are stacked; each folder may use the folders below it and never one above:

    foundation < page < document < library < plugin < tools < search

- resources/ (dialog templates and their identifiers) may be used by every subsystem and uses none.
- The system never includes host/: it reaches the host only through the function tables of
  platform/hostapi/.
- platform/win/ includes nothing above it; platform/mfc/ and platform/hostapi/ include only platform/win/
  (and themselves; hostapi/ is the generated part of platform/hostapi/).
- tests/<subsystem>/ may use its subsystem and those below, their test folders, tests/support/, and the
  host and the platform with their test folders (the host is under the whole plug-in); the other test
  folders the host and the platform with their test folders. tests/support/ is shared by every test
  program and uses no other test folder.
- bench/ and fuzz/ may use the system, the host and the platform, never tests/. testkit/ holds the helpers
  the tests and the benchmarks share, and may be used by both; it uses no test folder either.
Every include form counts: quoted or angle brackets, with the folder named or relative to the including
file ("../"). Every offending line is printed as "FILE:LINE: ..." and the exit code is 1.
"""
import os
import re
import sys

ORDER = ["foundation", "page", "document", "library", "plugin", "tools", "search"]
SYSTEM = ORDER + ["resources"]
PLATFORM = ["platform/win", "platform/mfc", "platform/hostapi"]

# The test folders of the host and the platform, whose helpers every test program may use.
HOST_TESTS = ["tests/host", "tests/hostapi", "tests/platform"]

SOURCE = re.compile(r"\.(c|cc|cpp|h|hh|hpp|inc|tbl)$")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')


def allowed_for(folder):
    """What FOLDER may include, and why the rest is refused."""
    if folder == "platform/win":
        return {"platform/win"}, "platform/win includes nothing above it"
    if folder == "platform/mfc":
        return {"platform/mfc", "platform/win"}, "platform/mfc builds on platform/win only"
    if folder == "platform/hostapi":
        return {"platform/hostapi", "platform/win"}, "platform/hostapi builds on platform/win only"
    if folder == "resources":
        return {"resources"}, "resources use no subsystem"
    if folder in ORDER:
        below = ORDER[: ORDER.index(folder) + 1]
        if folder == ORDER[0]:
            reason = f"{folder} is the lowest subsystem: it uses no other"
        else:
            reason = f"{folder} uses only the subsystems below it ({' < '.join(below)})"
        return set(PLATFORM) | set(below) | {"resources"}, reason
    if folder in ("bench", "fuzz", "testkit"):
        return set(PLATFORM) | set(SYSTEM) | {"host", "testkit", folder}, f"{folder} uses no test folder"
    if folder == "tests/support":
        return (set(PLATFORM) | set(SYSTEM) | {"host", "testkit", "tests/support"},
                "tests/support uses no other test folder")
    if folder.startswith("tests/"):
        mirrored = folder[len("tests/"):]
        common = set(PLATFORM) | {"host", "testkit", "tests/support", folder} | set(HOST_TESTS)
        if mirrored in ORDER:
            below = ORDER[: ORDER.index(mirrored) + 1]
            return (common | set(below) | {"tests/" + f for f in below} | {"resources"},
                    f"tests of {mirrored} use only the subsystems up to it ({' < '.join(below)})")
        return common, f"{folder} tests the host and the platform only"
    return None


def checked_folders(root):
    """Every folder the rules cover: the platform, the subsystems, the test folders, bench and fuzz."""
    folders = PLATFORM + SYSTEM + ["bench", "fuzz", "testkit", "tests/support"]
    tests = os.path.join(root, "tests")
    if os.path.isdir(tests):
        for name in sorted(os.listdir(tests)):
            if os.path.isdir(os.path.join(tests, name)) and name not in ("support", "data"):
                folders.append("tests/" + name)
    return folders


def layer_of(path):
    """The layer of a path relative to the root, or None for anything else."""
    if path.startswith("hostapi/"):
        return "platform/hostapi"
    if path.startswith("tests/"):
        parts = path.split("/")
        if len(parts) < 3:
            return None
        if parts[1] == "data":
            return None
        return "tests/" + parts[1]
    for layer in PLATFORM + ["host", "bench", "fuzz", "testkit"] + SYSTEM:
        if path.startswith(layer + "/"):
            return layer
    return None


def resolve(root, including, bracket, name):
    """The root-relative path an include names: a quoted name beside the including file first."""
    if bracket == '"':
        beside = os.path.normpath(os.path.join(os.path.dirname(including), name))
        if os.path.isfile(os.path.join(root, beside)) or name.startswith("../"):
            return beside
    return os.path.normpath(name)


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    problems = 0
    for folder in sorted(checked_folders(root)):
        allowed, reason = allowed_for(folder)
        top = os.path.join(root, folder)
        # Subfolders belong to the checked folder above them (tests/host/api/core to tests/host).
        for dirpath, dirnames, filenames in os.walk(top):
            dirnames.sort()
            for name in sorted(filenames):
                if not SOURCE.search(name):
                    continue
                path = os.path.join(dirpath, name)
                relative = os.path.relpath(path, root)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = layer_of(resolve(root, relative, m.group(1), m.group(2)))
                        if target is not None and target not in allowed:
                            why = reason
                            if target == "host" and folder in SYSTEM:
                                why = "the system reaches the host only through its tables"
                            print(f"{relative}:{number}: includes {m.group(2)}: {why}")
                            problems += 1
    if problems:
        print(f"{problems} include(s) across the layers")
        return 1
    print("layer rules kept")
    return 0


if __name__ == "__main__":
    sys.exit(main())
