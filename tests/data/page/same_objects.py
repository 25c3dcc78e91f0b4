#!/usr/bin/env python3
"""Compares PDF objects of two files through qpdf's JSON, references followed.

same_objects.py ORIGINAL COPY KEY N1 N2 ...: object Ni of ORIGINAL against item i of the array under KEY in
COPY's catalog. Stream data is compared decoded (general filters), numbers within 1e-3, and a top-level
dictionary of the copy holds the original's annotation keys (it was written by the annotation key list).
Prints the first difference and exits 1; exits 0 when all are the same.
"""
import base64
import json
import subprocess
import sys

ANNOT_KEYS = {"/" + k for k in "Subtype Contents Rect NM M F BS C CA T TU TM H R RC AC OC Border DA BC BG MK FT Ff "
                                "V DV Opt AS AP Kids".split()}


def objects(path):
    out = subprocess.run(["qpdf", "--json=2", "--json-key=qpdf", "--json-stream-data=inline",
                          "--decode-level=generalized", path], capture_output=True, check=False).stdout
    return json.loads(out)["qpdf"][1]


def value(objs, ref):
    entry = objs.get("obj:" + ref)
    if entry is None:
        return None
    return entry.get("value", entry.get("stream"))


class Comparer:
    def __init__(self, a, b):
        self.a, self.b, self.seen = a, b, set()

    def same(self, x, y, where, subset=False):
        if isinstance(x, str) and x.endswith(" R") and isinstance(y, str) and y.endswith(" R"):
            if (x, y) in self.seen:
                return True
            self.seen.add((x, y))
            return self.same(value(self.a, x), value(self.b, y), where + "->" + x, subset)
        if isinstance(x, str) and x.endswith(" R"):
            x = value(self.a, x)
        if isinstance(y, str) and y.endswith(" R"):
            y = value(self.b, y)
        if isinstance(x, (int, float)) and isinstance(y, (int, float)) and not isinstance(x, bool):
            if abs(x - y) > 1e-3:
                return self.fail(where, x, y)
            return True
        if isinstance(x, dict) and "dict" in x and isinstance(y, dict) and "dict" in y:
            drop = {"/Length", "/Filter", "/DecodeParms"}
            dx = {k: v for k, v in x["dict"].items() if k not in drop}
            dy = {k: v for k, v in y["dict"].items() if k not in drop}
            if base64.b64decode(x.get("data", "")) != base64.b64decode(y.get("data", "")):
                return self.fail(where + " data", len(x.get("data", "")), len(y.get("data", "")))
            return self.same(dx, dy, where + " dict")
        if isinstance(x, dict) and isinstance(y, dict):
            keys = set(x) & ANNOT_KEYS if subset else set(x)
            if set(y) != keys:
                return self.fail(where + " keys", sorted(x), sorted(y))
            return all(self.same(x.get(k), y.get(k), where + k) for k in sorted(keys))
        if isinstance(x, list) and isinstance(y, list):
            if len(x) != len(y):
                return self.fail(where + " length", len(x), len(y))
            return all(self.same(p, q, "%s[%d]" % (where, i)) for i, (p, q) in enumerate(zip(x, y)))
        return x == y or self.fail(where, x, y)

    @staticmethod
    def fail(where, x, y):
        print("differ at %s: %r != %r" % (where, x, y))
        return False


def main():
    original, copy, key = sys.argv[1], sys.argv[2], sys.argv[3]
    a, b = objects(original), objects(copy)
    trailer = b["trailer"]["value"]
    catalog = value(b, trailer["/Root"])
    items = catalog[key]
    if isinstance(items, str):
        items = value(b, items)
    numbers = sys.argv[4:]
    if len(items) != len(numbers):
        print("copy holds %d objects, %d expected" % (len(items), len(numbers)))
        return 1
    comparer = Comparer(a, b)
    for number, item in zip(numbers, items):
        if not comparer.same(number + " 0 R", item, "obj " + number, subset=True):
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
