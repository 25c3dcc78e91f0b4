#!/usr/bin/env python3
"""Fails on an #include across the layers that the platform decisions forbid.

    scripts/check_layers.py [ROOT]     (ROOT: the source tree, by default the one holding this script)

- The system (foundation/ page/ document/ plugin/ tools/ search/ library/ resources/) never includes host/:
  it reaches the host only through the function tables of platform/hostapi/.
- platform/win/ includes nothing above it; platform/mfc/ and platform/hostapi/ include only platform/win/
  (and themselves; hostapi/ is the generated part of platform/hostapi/).
- foundation/ (subsystem 1) calls no other subsystem, save the few records listed in LIBRARY_ONLY: library
  code that no command runs, written beside the records of the subsystem it serves.
Every offending line is printed as "FILE:LINE: ..." and the exit code is 1.
"""
import os
import re
import sys

SYSTEM = ["foundation", "page", "document", "plugin", "tools", "search", "library", "resources"]
PLATFORM = ["platform/win", "platform/mfc", "platform/hostapi"]
SUBSYSTEMS = ["page", "document", "plugin", "tools", "search", "library"]

# What each checked folder may include, and why the rest is refused.
ALLOWED = {
    "platform/win": ({"platform/win"}, "platform/win includes nothing above it"),
    "platform/mfc": ({"platform/mfc", "platform/win"}, "platform/mfc builds on platform/win only"),
    "platform/hostapi": ({"platform/hostapi", "platform/win"}, "platform/hostapi builds on platform/win only"),
    "foundation": (set(PLATFORM) | {"foundation", "resources"}, "subsystem 1 (foundation) calls no other subsystem"),
}
# (file, layer it may include): foundation files that no command runs and that build on another subsystem's
# records.
LIBRARY_ONLY = {
    ("foundation/SearchRuleText.cpp", "search"),
    ("foundation/SearchRuleText.h", "search"),
    ("foundation/PageNumberChecks.cpp", "document"),
    ("foundation/HostPageViews.cpp", "document"),
}
for folder in SYSTEM:
    ALLOWED.setdefault(folder, (set(PLATFORM) | set(SYSTEM), "the system reaches the host only through its tables"))

SOURCE = re.compile(r"\.(c|cc|cpp|h|hh|hpp|inc|tbl)$")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')


def layer_of(included):
    """The layer an include path names, or None for anything else (system and library headers)."""
    if included.startswith("hostapi/"):
        return "platform/hostapi"
    for layer in PLATFORM + ["host"] + SYSTEM:
        if included.startswith(layer + "/"):
            return layer
    return None


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    problems = 0
    for folder, (allowed, reason) in sorted(ALLOWED.items()):
        top = os.path.join(root, folder)
        for dirpath, dirnames, filenames in os.walk(top):
            dirnames.sort()
            for name in sorted(filenames):
                if not SOURCE.search(name):
                    continue
                path = os.path.join(dirpath, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        target = layer_of(m.group(1)) if m else None
                        relative = os.path.relpath(path, root)
                        if (relative, target) in LIBRARY_ONLY:
                            continue
                        if target is not None and target not in allowed:
                            print(f"{relative}:{number}: includes {m.group(1)}: {reason}")
                            problems += 1
    if problems:
        print(f"{problems} include(s) across the layers")
        return 1
    print("layer rules kept")
    return 0


if __name__ == "__main__":
    sys.exit(main())
