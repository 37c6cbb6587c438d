#!/usr/bin/env python3
"""Writes the command-reader table of the commands fuzz target: every
`bool Read<Channel><N>...(const CMsgBlock& p_krBlock, ...)` declared in the
shared model's command headers, with outputs made here for each parameter.

    make_cmd_readers.py <output.inc> <header>...

Run at build time, so a new reader is fuzzed as soon as it is declared; a
parameter form this script does not know stops the build with its name.
"""
import re
import sys

CHANNELS = ["SConnect", "SGameCmd", "SGObjCmd", "SIObjCmd", "SScapCmd", "SFrstCmd", "SRegions", "SFOW", "SSeqEd",
            "SUnTT", "SSound", "SAtmo", "LLaunch", "LSetting", "LConnect"]
NAME = re.compile(r"^Read(%s)(\d+)(?:_\d+|Head)?$" % "|".join(CHANNELS))
DECL = re.compile(r"^bool (Read\w+)\(const CMsgBlock& p_krBlock((?:,[^;{)]*)?)\)\s*;", re.M)


def arguments(reader, params):
    """Local declarations and the argument list of one call."""
    decls, args = [], []
    parts = [p.strip() for p in params.split(",") if p.strip()]
    i = 0
    while i < len(parts):
        part = parts[i]
        m = re.match(r"^(.+?)\s*([&*])\s*(po_\w+|p_\w+)$", part)
        if m and m.group(2) == "*" and i + 1 < len(parts) and parts[i + 1].startswith("uint32_t p_iCapacity"):
            decls.append("static %s s_viBuffer%d[4096];" % (m.group(1), i))
            args += ["s_viBuffer%d" % i, "sizeof s_viBuffer%d" % i]
            i += 2
            continue
        if part.startswith("CCmdFields "):
            args.append("CmdReaderFields")
        elif part.startswith("const CmdEntryFunc& "):
            args.append("CmdReaderEntry")
        elif part.startswith("bool p_b"):
            args.append("true")
        elif re.match(r"^int32_t p_i\w+$", part):
            args.append("8")
        elif m and m.group(2) == "&" and m.group(3).startswith("po_"):
            kind = m.group(1)
            if kind == "CObjUpdateHandler":
                kind = "CCmdReaderObjUpdates"
            decls.append("%s xOut%d{};" % (kind, i))
            args.append("xOut%d" % i)
        elif part == "Vesk::CFOWUpdate& p_rxUpdate":
            decls.append("CCmdReaderFog xOut%d;" % i)
            args.append("xOut%d.Update()" % i)
        elif part == "CObjUpdateHandler& p_rxHandler":
            decls.append("CCmdReaderObjUpdates xOut%d;" % i)
            args.append("xOut%d" % i)
        else:
            sys.exit("make_cmd_readers.py: %s: no output for parameter '%s'" % (reader, part))
        i += 1
    return decls, args


def main():
    out, headers = sys.argv[1], sys.argv[2:]
    rows = []
    for header in headers:
        with open(header) as f:
            text = f.read()
        for m in DECL.finditer(text):
            reader, params = m.group(1), m.group(2)
            name = NAME.match(reader)
            if not name:
                continue
            decls, args = arguments(reader, re.sub(r"\s+", " ", params))
            body = " ".join(decls) + " return %s(p_krBlock%s);" % (reader, "".join(", " + a for a in args))
            rows.append('    {ECmdChannel::%s, %s, "%s", [](const CMsgBlock& p_krBlock) { %s }},'
                        % (name.group(1), name.group(2), reader, body.strip()))
    with open(out, "w") as f:
        f.write("// Written by fuzz/make_cmd_readers.py from the command headers.\n")
        f.write("const SCmdReaderRow kaxCmdReaderRows[] = {\n")
        f.write("\n".join(rows) + "\n};\n")


if __name__ == "__main__":
    main()
