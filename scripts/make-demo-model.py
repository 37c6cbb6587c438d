#!/usr/bin/env python3
"""Writes the game model files the client reads at start-up into a data
root: the object classes and their attribute definitions
(Data/Base/Scripts/Server/classes), the buff decals
(Data/Base/Scripts/Server/init/buffdecals.txt), one tech-tree filter file
(Data/Base/Scripts/Server/settings/demo.ttree) and the text tables with
their two lists (Data/Base/Texts; the client asks for "data/base/texts",
which Windows and Wine find without regard to case).

    make-demo-model.py <data root>

The classes are named after the demo scenario's objects
(testing/peer/demo.scenario), in the order that gives their ids: Beacon 0,
Hut 1, Wreck 2, Walker 3.
"""
import os
import sys

CLASSES = [
    # name, script class, hit points
    ("Beacon", "CBeacon", 200),
    ("Hut", "CHut", 400),
    ("Wreck", "CWreck", 50),
    ("Walker", "CWalker", 100),
]


def classes_txt():
    lines = ["Root {"]
    for name, script_class, hp in CLASSES:
        lines += [
            "\t%s {" % name,
            "\t\tclassattribs {",
            "\t\t\tclassname = '%s'" % script_class,
            "\t\t\tdefanim = 'idle'",
            "\t\t}",
            "\t\tobjectattribs {",
            "\t\t\thp {",
            "\t\t\t\tdef = '%d'" % hp,
            "\t\t\t\ttype = 'INT'",
            "\t\t\t}",
            "\t\t}",
            "\t}",
        ]
    lines.append("}")
    return "\n".join(lines) + "\n"


ATTRIBS_DEF = """Root {
\tcategories = 'pos stats'
\tattribs {
\t\thp {
\t\t\ttype = 'int'
\t\t\tdefault = '100'
\t\t\tflags = 'stats'
\t\t}
\t}
}
"""

# The start tree lists the classes a player may build; the one filter takes
# the wreck out again, so a definition that switches it on shows in the tree.
TECH_TREE = """Root {
\tStartTT {
\t\tObjects {
\t\t\tBeacon = '1'
\t\t\tHut = '1'
\t\t\tWreck = '1'
\t\t}
\t}
\tFilters {
\t\tDemo {
\t\t\tNoWreck {
\t\t\t\tpriority = '1'
\t\t\t\tModificators {
\t\t\t\t\tdropWreck {
\t\t\t\t\t\top = 'remove'
\t\t\t\t\t\tpath = '/Objects/Wreck'
\t\t\t\t\t}
\t\t\t\t}
\t\t\t}
\t\t}
\t}
}
"""

# The decal tile shown under objects with the attribute, and from which
# visibility level on (0..3).
BUFF_DECALS = """Root {
\tburning {
\t\tattrib = 'burning'
\t\ttile = '0'
\t\tvisibility = '1'
\t}
}
"""

# Master texts: id; text; ruler length; comment. The English table repeats
# them, so the language the client starts with has every text.
TEXTS = [("_Demo_Title", "Tessaland demo"), ("_Demo_Island", "The island"), ("_OK", "OK"), ("_Cancel", "Cancel")]


def master_csv():
    rows = ["Wefa Localization Master File;text;ruler;comment"]
    rows += ["%s;%s;%d;demo" % (key, text, len(text) + 4) for key, text in TEXTS]
    return "\n".join(rows) + "\n"


def translation_csv():
    rows = ["Wefa Localization File;uk ASCII"]
    rows += ["%s;%s" % (key, text) for key, text in TEXTS]
    return "\n".join(rows) + "\n"


def write(root, relative, text):
    path = os.path.join(root, *relative.split("/"))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", newline="\n") as f:
        f.write(text)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make-demo-model.py <data root>")
    root = sys.argv[1]
    server = "Data/Base/Scripts/Server/"
    write(root, server + "classes/classes.txt", classes_txt())
    write(root, server + "classes/attribs_def.txt", ATTRIBS_DEF)
    write(root, server + "init/buffdecals.txt", BUFF_DECALS)
    write(root, server + "settings/demo.ttree", TECH_TREE)
    # The lists name their tables relative to the data root.
    write(root, "Data/Base/Texts/demo_master.csv", master_csv())
    write(root, "Data/Base/Texts/demo_uk.csv", translation_csv())
    write(root, "Data/Base/Texts/_lmflist.txt", "# master text tables\nData/Base/Texts/demo_master.csv\n")
    write(root, "Data/Base/Texts/_ltflist.txt", "# translations\nData/Base/Texts/demo_uk.csv\n")


if __name__ == "__main__":
    main()
