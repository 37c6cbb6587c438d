#!/usr/bin/env python3
"""The script runtime's include layering. The program model (types, the
type manager, class descriptors, the program's tables, constants, method
signatures, opcodes) sits below execution (process, VM contexts, the
interpreter, the stacks, instances and values): a model header never
reaches an execution header through the headers it includes. The two
layers are listed here; headers in neither (system, libraries, archive,
shell, introspection) sit above both or beside them.

    zsl-layers.py          prints which headers each file includes, the
                           cycles among the runtime's files (a header and its
                           sources count as one) and the model sources that
                           still reach execution headers
    zsl-layers.py --check  exit code 1 when a model header reaches an
                           execution header, a model source reaches one
                           through an include not in KNOWN_SOURCE_EDGES, a
                           known edge is gone (drop it from the list), or a
                           listed file does not exist
"""
import os
import re
import sys

MODEL = {
    "zslBuiltinDesc", "zslClassDesc", "zslCodeCheck", "zslCodeVerify", "zslConstParse",
    "zslMethodSig", "zslOpcodes", "zslProgram", "zslProgramConsts", "zslProgramMethods",
    "zslProgramOwner", "zslProgramProcs", "zslRegRecord", "zslScriptClass", "zslType", "zslTypeMgr",
}
EXECUTION = {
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
KNOWN_SOURCE_EDGES = {}

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "zsl")
INCLUDE = re.compile(r'^\s*#\s*include\s+"(?:zsl/)?(zsl\w+\.h)"', re.M)


def unit_of(name):
    return os.path.splitext(name)[0]


def read_files():
    """File name -> the runtime headers it includes, for the headers and
    sources of zsl (the compiler in src/comp stands above the runtime)."""
    files = {}
    for folder in ("include/zsl", "src"):
        path = os.path.join(ROOT, folder)
        for name in sorted(os.listdir(path)):
            if name.endswith((".h", ".cpp")):
                with open(os.path.join(path, name), encoding="utf-8") as f:
                    files[name] = [h for h in INCLUDE.findall(f.read()) if h != name]
    return files


def model_source(name):
    """A model source: its name starts with a model unit's name and no
    longer execution or other unit's name claims it."""
    stem = unit_of(name)
    owners = [u for u in MODEL | EXECUTION if stem.startswith(u)]
    return bool(owners) and max(owners, key=len) in MODEL


def reach(files, start, stop):
    """The first include chain from start to a header whose unit is in stop
    (through headers only), or None."""
    seen, todo = {start}, [[start]]
    while todo:
        chain = todo.pop()
        for header in files.get(chain[-1], ()):
            if unit_of(header) in stop:
                return chain + [header]
            if header not in seen and header in files:
                seen.add(header)
                todo.append(chain + [header])
    return None


def cycles(files):
    """Groups of two or more units that reach each other (Tarjan)."""
    graph = {}
    for name, headers in files.items():
        graph.setdefault(unit_of(name), set()).update(unit_of(h) for h in headers if unit_of(h) != unit_of(name))
    index, low, stack, on_stack, groups = {}, {}, [], set(), []

    def visit(unit):
        index[unit] = low[unit] = len(index)
        stack.append(unit)
        on_stack.add(unit)
        for other in sorted(graph[unit]):
            if other not in graph:
                continue
            if other not in index:
                visit(other)
                low[unit] = min(low[unit], low[other])
            elif other in on_stack:
                low[unit] = min(low[unit], index[other])
        if low[unit] == index[unit]:
            group = []
            while True:
                other = stack.pop()
                on_stack.discard(other)
                group.append(other)
                if other == unit:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    sys.setrecursionlimit(10000)
    for unit in sorted(graph):
        if unit not in index:
            visit(unit)
    return groups


def source_edges(files):
    """Model source -> its includes that lead to an execution header."""
    edges = {}
    for name, headers in files.items():
        if not name.endswith(".cpp") or not model_source(name):
            continue
        for header in headers:
            if unit_of(header) in EXECUTION or reach(files, header, EXECUTION):
                edges.setdefault(name, set()).add(header)
    return edges


def check(files):
    problems = []
    units = {unit_of(name) for name in files}
    problems += ["listed unit %s has no file" % u for u in sorted((MODEL | EXECUTION) - units)]
    for name in sorted(files):
        if name.endswith(".h") and unit_of(name) in MODEL:
            chain = reach(files, name, EXECUTION)
            if chain:
                problems.append("model header reaches execution: " + " -> ".join(chain))
    edges = source_edges(files)
    for name in sorted(set(edges) | set(KNOWN_SOURCE_EDGES)):
        found, known = edges.get(name, set()), KNOWN_SOURCE_EDGES.get(name, set())
        problems += ["model source %s reaches execution through %s" % (name, h) for h in sorted(found - known)]
        problems += ["%s no longer reaches execution through %s: drop it from KNOWN_SOURCE_EDGES" % (name, h)
                     for h in sorted(known - found)]
    for problem in problems:
        print("zsl-layers: " + problem)
    return 1 if problems else 0


def report(files):
    print("== includes (file: runtime headers)")
    for name in sorted(files):
        layer = "model" if unit_of(name) in MODEL else "exec" if unit_of(name) in EXECUTION else ""
        print("%-28s %-5s %s" % (name, layer, " ".join(sorted(files[name]))))
    print("== cycles among units (a header with its sources)")
    for group in cycles(files):
        print("%d: %s" % (len(group), " ".join(group)))
    print("== model sources that reach execution headers")
    for name, headers in sorted(source_edges(files).items()):
        print("%s: %s" % (name, " ".join(sorted(headers))))


def main():
    files = read_files()
    if sys.argv[1:] == ["--check"]:
        return check(files)
    if sys.argv[1:]:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    report(files)
    return 0


if __name__ == "__main__":
    sys.exit(main())
