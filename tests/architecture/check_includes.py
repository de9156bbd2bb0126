#!/usr/bin/env python3
"""Checks the libraries of src/ against their table (src/libraries.txt).

The table itself: every folder of src/ that holds sources is a library of the
table; a logic library depends only on logic libraries; a windows library is
used only by windows libraries and programs; nothing depends on a program; no
cycles. Then every #include "..." of src/ must name a header of its own
library or of one it depends on (directly or through others).

Prints each fault and exits 1 when there is one.
"""
import re
import sys
from pathlib import Path

SOURCE_SUFFIXES = {".h", ".cpp"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def read_table(path):
    table = {}
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        fields = line.split()
        if len(fields) < 2:
            raise SystemExit(f"{path}:{number}: a folder and its kind expected")
        folder, kind, deps = fields[0], fields[1], fields[2:]
        if kind not in ("logic", "windows", "program"):
            raise SystemExit(f"{path}:{number}: unknown kind {kind}")
        table[folder] = (kind, deps)
    return table


def library_of(relative, folders):
    """The library folder a path of src/ belongs to: the longest folder that
    contains it."""
    best = None
    for folder in folders:
        if relative == folder or relative.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def check(src):
    table = read_table(src / "libraries.txt")
    faults = []

    for folder, (kind, deps) in table.items():
        for dep in deps:
            if dep not in table:
                faults.append(f"{folder}: depends on {dep}, which is not in the table")
                continue
            dep_kind = table[dep][0]
            if dep_kind == "program":
                faults.append(f"{folder}: depends on the program {dep}")
            if kind == "logic" and dep_kind != "logic":
                faults.append(f"{folder}: a logic library depends on the {dep_kind} library {dep}")

    # No cycles; the closure of each library.
    closure = {}

    def visit(folder, path):
        if folder in closure:
            return closure[folder]
        if folder in path:
            faults.append("a cycle: " + " -> ".join(path[path.index(folder):] + [folder]))
            return set()
        result = set()
        for dep in table.get(folder, ("", []))[1]:
            if dep in table:
                result.add(dep)
                result |= visit(dep, path + [folder])
        closure[folder] = result
        return result

    for folder in table:
        visit(folder, [])

    # Every folder with sources belongs to a library of the table.
    for file in sorted(src.rglob("*")):
        if file.suffix not in SOURCE_SUFFIXES or not file.is_file():
            continue
        relative = file.relative_to(src).as_posix()
        owner = library_of(relative, table)
        if owner is None:
            faults.append(f"{relative}: its folder is no library of the table")
            continue
        # A file lies in its library's own folder, not in a folder below it
        # that the table does not name.
        if file.parent.relative_to(src).as_posix() != owner:
            faults.append(f"{relative}: lies below {owner} in a folder that is no library of the table")
        allowed = {owner} | closure.get(owner, set())
        text = file.read_text(encoding="utf-8", errors="replace")
        for match in INCLUDE.finditer(text):
            header = match.group(1)
            if "/" not in header:
                faults.append(f"{relative}: #include \"{header}\" names no folder")
                continue
            target = library_of(header, table)
            if target is None:
                if not (src / header).exists():
                    faults.append(f"{relative}: #include \"{header}\" is no header of src/")
                else:
                    faults.append(f"{relative}: #include \"{header}\" is in no library of the table")
                continue
            if target not in allowed:
                faults.append(f"{relative}: includes {header} of {target} ({table[target][0]}), "
                              f"which {owner} may not use")

    return faults


def self_test():
    """The checker on small trees with known faults."""
    import tempfile

    table = """
a        logic
b        logic   a
w        windows b
w/sub    windows w
p        program w/sub
"""
    cases = [
        ({"b/B.cpp": '#include "a/A.h"\n', "a/A.h": ""}, []),
        ({"a/A.cpp": '#include "b/B.h"\n', "b/B.h": ""}, ["a/A.cpp: includes b/B.h of b"]),
        ({"b/B.cpp": '#include "w/W.h"\n', "w/W.h": ""}, ["b/B.cpp: includes w/W.h of w"]),
        ({"w/sub/S.cpp": '#include "a/A.h"\n', "a/A.h": ""}, []),
        ({"w/W.cpp": '#include "w/sub/S.h"\n', "w/sub/S.h": ""}, ["w/W.cpp: includes w/sub/S.h of w/sub"]),
        ({"a/x/X.cpp": ""}, ["a/x/X.cpp: lies below a"]),
        ({"q/Q.cpp": ""}, ["q/Q.cpp: its folder is no library"]),
        ({"a/A.cpp": '#include "Local.h"\n'}, ['a/A.cpp: #include "Local.h" names no folder']),
    ]
    bad_tables = [
        ("a logic b\nb logic a\n", "a cycle"),
        ("a logic w\nw windows\n", "a logic library depends on the windows library w"),
        ("a logic p\np program\n", "depends on the program p"),
    ]
    failed = 0
    for files, expected in cases:
        with tempfile.TemporaryDirectory() as tmp:
            root = Path(tmp)
            (root / "libraries.txt").write_text(table, encoding="utf-8")
            for name, text in files.items():
                (root / name).parent.mkdir(parents=True, exist_ok=True)
                (root / name).write_text(text, encoding="utf-8")
            faults = check(root)
            ok = len(faults) == len(expected) and all(
                any(f.startswith(e) for f in faults) for e in expected)
            if not ok:
                failed += 1
                print(f"self-test: {sorted(files)} gave {faults}, expected {expected}")
    for text, expected in bad_tables:
        with tempfile.TemporaryDirectory() as tmp:
            root = Path(tmp)
            (root / "libraries.txt").write_text(text, encoding="utf-8")
            faults = check(root)
            if not any(expected in f for f in faults):
                failed += 1
                print(f"self-test: table {text!r} gave {faults}, expected {expected!r}")
    return failed


def main():
    if "--self-test" in sys.argv:
        failed = self_test()
        print("self-test passed" if not failed else f"self-test: {failed} case(s) failed")
        return 1 if failed else 0
    src = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parents[2] / "src"
    faults = check(src)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} fault(s) against src/libraries.txt")
        return 1
    print("the includes of src/ follow src/libraries.txt")
    return 0


if __name__ == "__main__":
    sys.exit(main())
