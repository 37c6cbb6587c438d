#!/usr/bin/env python3
"""The client libraries' include order. Each library under client/ includes
only the libraries below it, so the order below has no loop:

    clnObjects < clnWorld < clnGui < clnSeq < clnApp < the program (main/)

A library's tests may also include the test helpers of the libraries below
it. A public header is named "<library>/<header>"; any other quoted include
is the file's own library's (private headers, test helpers beside it).

    client-layers.py          prints the includes between libraries, counted
                              per pair
    client-layers.py --check  exit code 1 when a file includes a library
                              above its own, or a test helper of one
"""
import os
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "client")
# Folder, library name; lowest first.
ORDER = [("objects", "clnObjects"), ("world", "clnWorld"), ("gui", "clnGui"),
         ("sequencer", "clnSeq"), ("app", "clnApp"), ("main", "TLClient")]
RANK = {name: i for i, (_, name) in enumerate(ORDER)}
FOLDER = {folder: name for folder, name in ORDER}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def sources():
    for folder, name in ORDER:
        top = os.path.join(ROOT, folder)
        for base, _, files in os.walk(top):
            for file in files:
                if file.endswith((".h", ".cpp")):
                    yield name, os.path.join(base, file)


def test_helpers():
    """Test helper header -> library whose tests folder holds it."""
    helpers = {}
    for folder, name in ORDER:
        top = os.path.join(ROOT, folder, "tests")
        for base, _, files in os.walk(top):
            for file in files:
                if file.endswith(".h"):
                    helpers[file] = name
    return helpers


def target(include, own, helpers):
    first = include.split("/", 1)[0]
    if first in RANK:
        return first
    name = os.path.basename(include)
    if name in helpers and include == name:
        return helpers[name]
    return own


def main():
    check = "--check" in sys.argv[1:]
    helpers = test_helpers()
    pairs = {}
    breaches = []
    for own, path in sources():
        with open(path, encoding="utf-8", errors="replace") as stream:
            text = stream.read()
        for include in INCLUDE.findall(text):
            lib = target(include, own, helpers)
            if lib == own:
                continue
            pairs[(own, lib)] = pairs.get((own, lib), 0) + 1
            if RANK[lib] > RANK[own]:
                breaches.append(f"{os.path.relpath(path, ROOT)}: {own} includes {lib} ({include})")
    if not check:
        for (own, lib), count in sorted(pairs.items(), key=lambda item: (RANK[item[0][0]], RANK[item[0][1]])):
            print(f"{own} -> {lib}: {count}")
    for line in breaches:
        print(line)
    return 1 if breaches else 0


if __name__ == "__main__":
    sys.exit(main())
