#!/usr/bin/env python3
"""The project's library order. LIBRARIES below declares every library,
program and test folder with its level, lowest first: a library includes
only libraries of a lower level, never one beside it. A library's tests
include their library, what lies below it, the test helpers (testing/) and
the test helpers of the libraries below. Every C++ file belongs to one
declared folder. Inside the script runtime the program model stays below
execution (the ZSL_* tables).

    layers.py --check        exit code 1 on an include against the order, a
                             loop between libraries, a C++ file in a folder
                             no library declares, or a breach of the script
                             runtime's two layers
    layers.py --graph        the declared levels and the include edges
                             between libraries
    layers.py --zsl          the script runtime's includes, cycles and the
                             model sources that reach execution
    --extra PATH=CONTENT     (repeatable) as if the file PATH (from the
                             project's root) held CONTENT
"""
import argparse
import collections
import os
import re
import sys

Lib = collections.namedtuple("Lib", "name level public private tests sees kind",
                             defaults=((), (), (), (), "library"))
# public: folders of public headers, included by the folder's name from its
# parent ("yem/yStr.h"). private: the library's own folders, each an include
# root. tests: its test folders, each an include root of its test program.
# sees: other private roots its targets get on purpose. A folder claims its
# files and sub-folders; "dir/*" claims the files of dir alone. The most
# specific folder wins. kind: "library"; "testing", a test helper library;
# "program", which may also include the test helpers of lower libraries.
LIBRARIES = [
    Lib("yem", 1, ["yem/include/yem", "yem/include/qor"], ["yem/src", "yem/QOR/src"], ["yem/tests"]),
    Lib("veskCore", 2, ["Vesk0900/include/veskCore"], ["Vesk0900/src/veskCore"], ["Vesk0900/tests/veskCore"],
        ["Vesk0900/src"]),
    Lib("zsl", 2, ["zsl/include/zsl"], ["zsl/src"], ["zsl/tests", "zsl/tests/bind"]),
    Lib("net", 2, ["net/include/net"], ["net/src"], ["net/tests"]),
    Lib("zslc", 3, ["zsl/include/zslc"], ["zsl/src/comp"], ["zsl/tests/comp", "zsl/tests/roundtrip"]),
    Lib("veskGfx", 4, ["Vesk0900/include/veskGfx"], ["Vesk0900/src/veskGfx"], ["Vesk0900/tests/veskGfx"],
        ["Vesk0900/src"]),
    Lib("veskLogic", 4, ["Vesk0900/include/veskLogic"], ["Vesk0900/src/veskLogic"], ["Vesk0900/tests/veskLogic"],
        ["Vesk0900/src"]),
    # The shared model uses the engine's game clock, tech tree and fog-of-war updates.
    Lib("shared", 5, ["Src/Shared/include/zem"], ["Src/Shared/src"], ["Src/Shared/tests"]),
    Lib("wefa", 6, ["Wefa/include/wefa"], ["Wefa/src"], ["Wefa/tests", "Wefa/tests/bind"], ["Vesk0900/src"]),
    Lib("sharedUi", 7, ["Src/Shared/UI/include/sharedUi"], ["Src/Shared/UI/src"], ["Src/Shared/UI/tests"]),
    Lib("clnObjects", 8, ["client/objects/include/clnObjects"], ["client/objects/src"], ["client/objects/tests"],
        ["Vesk0900/src", "Src/Shared/src"]),
    # The client's sound front: above the objects it refreshes, below the
    # world and the sequencer that play through it.
    Lib("clnSound", 9, ["client/sound/include/clnSound"], ["client/sound/src"], ["client/sound/tests"],
        ["Vesk0900/src"]),
    Lib("clnWorld", 10, ["client/world/include/clnWorld"], ["client/world/src"], ["client/world/tests"],
        ["Src/Shared/src"]),
    Lib("clnGui", 11, ["client/gui/include/clnGui"], ["client/gui/src"], ["client/gui/tests"], ["Vesk0900/src"]),
    Lib("clnSeq", 12, ["client/sequencer/include/clnSeq"], ["client/sequencer/src"], ["client/sequencer/tests"],
        ["Vesk0900/src"]),
    Lib("clnApp", 13, ["client/app/include/clnApp"], ["client/app/src"], ["client/app/tests"],
        ["Vesk0900/src", "Src/Shared/src"]),
    # The shared batch binds the wall map and the terrain brushes, which are
    # private to the shared model; the level editor's batch the editor's
    # parts, private to the application.
    Lib("bindings", 14, ["bindings/include/bindings"], ["bindings/src"], ["bindings/tests"],
        ["Vesk0900/src", "Src/Shared/src", "client/app/src"]),
    Lib("tl_testsupport", 15, ["testing/include/testing"], ["testing/*", "testing/win"], kind="testing"),
    Lib("tl_zsltest", 15, ["testing/zsltest/include/zsltest"], ["testing/zsltest/src"], kind="testing"),
    Lib("TLClient", 16, kind="program", private=["client/main"], sees=["Vesk0900/src"]),
    Lib("TLConnect", 16, kind="program", private=["launcher/src"], tests=["launcher/tests"]),
    Lib("tl_testpeer", 16, kind="program", private=["testing/peer"]),
    Lib("platform_smoke", 16, kind="program", private=["testing/smoke"]),
    Lib("crashchild", 16, kind="program", private=["testing/crashchild"]),
    Lib("yprofiler", 16, kind="program", private=["testing/yprofiler"]),
    Lib("bench", 17, kind="program", private=["bench"]),
    Lib("fuzz", 17, kind="program", private=["fuzz"]),
]
# Includes against the order that a move leaves for later: (file, header).
KNOWN_BREACHES = set()

# The script runtime's two layers. The program model (types, the type
# manager, class descriptors, the program's tables, constants, method
# signatures, opcodes) sits below execution (process, VM contexts, the
# interpreter, the stacks, instances and values): a model header never
# reaches an execution header through the headers it includes. Headers in
# neither (system, libraries, archive, shell, introspection) sit above both
# or beside them.
ZSL_MODEL = {
    "zslBuiltinDesc", "zslClassDesc", "zslCodeCheck", "zslCodeVerify", "zslConstParse",
    "zslMethodSig", "zslOpcodes", "zslProgram", "zslProgramConsts", "zslProgramMethods",
    "zslProgramOwner", "zslProgramProcs", "zslRegRecord", "zslScriptClass", "zslType", "zslTypeMgr",
}
ZSL_EXECUTION = {
    "zslArrayCompare", "zslBindCall", "zslBuiltinCall", "zslInstArray", "zslInstCtor",
    "zslInstNativPtr", "zslInstProcRef", "zslInstValue", "zslInstance", "zslInterp",
    "zslInterpOps", "zslProcess", "zslPtrMember", "zslScriptInst", "zslVMContext",
    "zslVMContextFast", "zslVMError", "zslVMStack", "zslValue", "zslWrapper",
}
# Model sources allowed to reach execution through an include (source file
# -> those includes); none now. What the model needs of the process goes
# through zslProgramOwner.h; the parts of model classes that make instances
# (constant pool, built-in descriptors, script class) are built in execution
# sources beside the instances.
ZSL_KNOWN_SOURCE_EDGES = {}
ZSL_FOLDERS = ("zsl/include/zsl", "zsl/src")
ZSL_INCLUDE = re.compile(r'^\s*#\s*include\s+"(?:zsl/)?(zsl\w+\.h)"', re.M)

SOURCE_SUFFIXES = (".h", ".hpp", ".inl", ".c", ".cc", ".cpp")
SKIPPED_TOP = re.compile(r"^(\..*|build.*|deps)$")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


class Unit:
    """One library, or the tests of one: the files it claims are judged
    together. Its roots are the include folders its targets search."""

    def __init__(self, lib, tests):
        self.lib, self.tests, self.roots = lib, tests, []
        self.name = lib.name + (" tests" if tests else "")

    def add(self, lib):
        roots = list(lib.tests) if self.tests else []
        roots += [os.path.dirname(p) for p in lib.public] + [p.rstrip("/*") for p in lib.private] + list(lib.sees)
        self.roots += [r for r in roots if r not in self.roots]

    def may_include(self, other):
        if other.lib.name == self.lib.name:
            return self.tests or not other.tests
        if self.tests:
            return other.lib.kind == "testing" or other.lib.level < self.lib.level
        return other.lib.level < self.lib.level and (self.lib.kind == "program" or not other.tests)


class Tree:
    """The C++ files of a source tree and the units that claim them."""

    def __init__(self, root, extra):
        self.root, self.extra = root, extra
        self.units, self.claims = {}, []
        for lib in LIBRARIES:
            for tests, folders in ((False, lib.public), (False, lib.private), (True, lib.tests)):
                unit = self.units.setdefault(lib.name + (" tests" if tests else ""), Unit(lib, tests))
                unit.add(lib)
                self.claims += [(f.rstrip("/*"), f.endswith("/*"), unit) for f in folders]
        self.claims.sort(key=lambda c: -len(c[0]))
        self.all_files = self.find_files()
        self.files = sorted(p for p in self.all_files if p.endswith(SOURCE_SUFFIXES))
        self.public_roots = sorted({os.path.dirname(p) for lib in LIBRARIES for p in lib.public})
        self.private_roots = sorted({r for u in self.units.values() for r in u.roots} - set(self.public_roots))

    def find_files(self):
        """Every file of the tree's folders (not of build output or
        dependencies), by its path from the root."""
        files = set(self.extra)
        for top in sorted(os.listdir(self.root)):
            if SKIPPED_TOP.match(top) or not os.path.isdir(os.path.join(self.root, top)):
                continue
            for folder, dirs, names in os.walk(os.path.join(self.root, top)):
                dirs[:] = [d for d in dirs if not d.startswith(".")]
                rel = os.path.relpath(folder, self.root).replace(os.sep, "/")
                files.update(rel + "/" + n for n in names)
        return files

    def exists(self, path):
        return path in self.all_files

    def text(self, path):
        if path in self.extra:
            return self.extra[path]
        with open(os.path.join(self.root, path), encoding="utf-8", errors="replace") as f:
            return f.read()

    def unit_of(self, path):
        for folder, alone, unit in self.claims:
            if path.startswith(folder + "/") and (not alone or "/" not in path[len(folder) + 1:]):
                return unit
        return None

    def resolve(self, path, unit, header):
        """The file a quoted include names, searched as the compilers do:
        the including file's folder, its unit's roots, every public root,
        then the private roots other targets get."""
        for root in [os.path.dirname(path)] + unit.roots + self.public_roots + self.private_roots:
            candidate = os.path.normpath(os.path.join(root, header)).replace(os.sep, "/")
            if not candidate.startswith("..") and self.exists(candidate):
                return candidate
        return None

    def includes(self, path):
        """(line, header as written, resolved file or None) per quoted
        include."""
        unit = self.unit_of(path)
        for number, line in enumerate(self.text(path).splitlines(), 1):
            match = INCLUDE.match(line)
            if match:
                yield number, match.group(1), self.resolve(path, unit, match.group(1)) if unit else None


def edges(tree):
    """(file, line, unit, header file, unit of the header) for every include
    between two units."""
    found = []
    for path in tree.files:
        unit = tree.unit_of(path)
        if unit is None:
            continue
        for line, _, target in tree.includes(path):
            other = tree.unit_of(target) if target else None
            if other is not None and other is not unit:
                found.append((path, line, unit, target, other))
    return found


def loops(found):
    """Groups of units that reach each other, each with one include per
    step of the loop."""
    graph = collections.defaultdict(dict)
    for path, line, unit, target, other in found:
        if (path, target) in KNOWN_BREACHES:
            continue
        graph[unit.name].setdefault(other.name, "%s:%d" % (path, line))
    groups = []
    for group in strong_groups({u: set(n) for u, n in graph.items()}):
        steps = ["%s -> %s (%s)" % (u, o, graph[u][o]) for u in group for o in sorted(graph[u]) if o in group]
        groups.append(steps)
    return groups


def breaches(found):
    """Problem lines for the includes against the order, and the known
    breaches that are gone."""
    problems, seen = [], set()
    for path, line, unit, target, other in found:
        if unit.may_include(other):
            continue
        seen.add((path, target))
        if (path, target) not in KNOWN_BREACHES:
            level, other_level = unit.lib.level, other.lib.level
            where = "above it" if other_level > level else "beside it" if other_level == level else "test code"
            problems.append("%s:%d: %s includes %s of %s (%s)" % (path, line, unit.name, target, other.name, where))
    gone = sorted(set(KNOWN_BREACHES) - seen)
    return problems + ["%s no longer includes %s: drop it from KNOWN_BREACHES" % k for k in gone]


def check(tree):
    problems = ["%s: no library declares its folder" % p for p in tree.files if tree.unit_of(p) is None]
    found = edges(tree)
    problems += breaches(found)
    problems += ["loop: " + "; ".join(steps) for steps in loops(found)]
    for problem in problems:
        print("layers: " + problem)
    return bool(problems)


def graph(tree):
    """The declared levels, then the include edges between units with
    their counts."""
    levels = collections.defaultdict(list)
    for unit in tree.units.values():
        levels[unit.lib.level] += [] if unit.tests else [unit.name]
    for level, names in sorted(levels.items()):
        print("level %2d: %s" % (level, " ".join(names)))
    counts = collections.Counter((u, o) for _, _, u, _, o in edges(tree))
    for (unit, other), count in sorted(counts.items(), key=lambda e: (e[0][0].lib.level, e[0][0].name, e[0][1].name)):
        print("%-22s %2d -> %-22s %2d %5d" % (unit.name, unit.lib.level, other.name, other.lib.level, count))


def strong_groups(graph):
    """Groups of two or more nodes that reach each other (Tarjan), for a
    graph of node -> set of nodes."""
    index, low, stack, on_stack, groups = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for other in sorted(graph[node]):
            if other not in graph:
                continue
            if other not in index:
                visit(other)
                low[node] = min(low[node], low[other])
            elif other in on_stack:
                low[node] = min(low[node], index[other])
        if low[node] == index[node]:
            group = []
            while True:
                other = stack.pop()
                on_stack.discard(other)
                group.append(other)
                if other == node:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    sys.setrecursionlimit(10000)
    for node in sorted(graph):
        if node not in index:
            visit(node)
    return groups


def zsl_unit(name):
    return os.path.splitext(name)[0]


def zsl_files(tree):
    """File name -> the runtime headers it includes, for the headers and
    sources of zsl (the compiler in src/comp stands above the runtime)."""
    files = {}
    for path in tree.files:
        folder, name = path.rsplit("/", 1)
        if folder in ZSL_FOLDERS and name.endswith((".h", ".cpp")):
            files[name] = [h for h in ZSL_INCLUDE.findall(tree.text(path)) if h != name]
    return files


def zsl_model_source(name):
    """A model source: its name starts with a model unit's name and no
    longer execution or other unit's name claims it."""
    stem = zsl_unit(name)
    owners = [u for u in ZSL_MODEL | ZSL_EXECUTION if stem.startswith(u)]
    return bool(owners) and max(owners, key=len) in ZSL_MODEL


def zsl_reach(files, start, stop):
    """The first include chain from start to a header whose unit is in stop
    (through headers only), or None."""
    seen, todo = {start}, [[start]]
    while todo:
        chain = todo.pop()
        for header in files.get(chain[-1], ()):
            if zsl_unit(header) in stop:
                return chain + [header]
            if header not in seen and header in files:
                seen.add(header)
                todo.append(chain + [header])
    return None


def zsl_cycles(files):
    """Groups of two or more units (a header with its sources) that reach
    each other."""
    graph = {}
    for name, headers in files.items():
        graph.setdefault(zsl_unit(name), set()).update(zsl_unit(h) for h in headers if zsl_unit(h) != zsl_unit(name))
    return strong_groups(graph)


def zsl_source_edges(files):
    """Model source -> its includes that lead to an execution header."""
    edges = {}
    for name, headers in files.items():
        if not name.endswith(".cpp") or not zsl_model_source(name):
            continue
        for header in headers:
            if zsl_unit(header) in ZSL_EXECUTION or zsl_reach(files, header, ZSL_EXECUTION):
                edges.setdefault(name, set()).add(header)
    return edges


def zsl_check(files):
    problems = []
    units = {zsl_unit(name) for name in files}
    problems += ["listed unit %s has no file" % u for u in sorted((ZSL_MODEL | ZSL_EXECUTION) - units)]
    for name in sorted(files):
        if name.endswith(".h") and zsl_unit(name) in ZSL_MODEL:
            chain = zsl_reach(files, name, ZSL_EXECUTION)
            if chain:
                problems.append("model header reaches execution: " + " -> ".join(chain))
    edges = zsl_source_edges(files)
    for name in sorted(set(edges) | set(ZSL_KNOWN_SOURCE_EDGES)):
        found, known = edges.get(name, set()), ZSL_KNOWN_SOURCE_EDGES.get(name, set())
        problems += ["model source %s reaches execution through %s" % (name, h) for h in sorted(found - known)]
        problems += ["%s no longer reaches execution through %s: drop it from ZSL_KNOWN_SOURCE_EDGES" % (name, h)
                     for h in sorted(known - found)]
    for problem in problems:
        print("layers: zsl: " + problem)
    return bool(problems)


def zsl_report(files):
    print("== includes (file: runtime headers)")
    for name in sorted(files):
        layer = "model" if zsl_unit(name) in ZSL_MODEL else "exec" if zsl_unit(name) in ZSL_EXECUTION else ""
        print("%-28s %-5s %s" % (name, layer, " ".join(sorted(files[name]))))
    print("== cycles among units (a header with its sources)")
    for group in zsl_cycles(files):
        print("%d: %s" % (len(group), " ".join(group)))
    print("== model sources that reach execution headers")
    for name, headers in sorted(zsl_source_edges(files).items()):
        print("%s: %s" % (name, " ".join(sorted(headers))))


def parse(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--check", action="store_true")
    parser.add_argument("--graph", action="store_true")
    parser.add_argument("--zsl", action="store_true")
    parser.add_argument("--extra", action="append", default=[], metavar="PATH=CONTENT")
    args = parser.parse_args(argv)
    if not (args.check or args.graph or args.zsl):
        parser.error("one of --check, --graph, --zsl")
    if any("=" not in e for e in args.extra):
        parser.error("--extra takes PATH=CONTENT")
    return args


def main(argv):
    args = parse(argv)
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    tree = Tree(os.path.normpath(root), dict(e.split("=", 1) for e in args.extra))
    failed = False
    if args.graph:
        graph(tree)
    if args.zsl:
        zsl_report(zsl_files(tree))
    if args.check:
        failed = check(tree)
        failed = zsl_check(zsl_files(tree)) or failed
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
