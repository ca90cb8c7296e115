#!/usr/bin/env python3
# Lists the include graph between the source folders and fails when an edge goes up a layer.
# Usage: layers.py [ROOT]   (ROOT defaults to the checkout holding this script; exit status 1 on an upward
# edge, an include that names no file of the tree, or a C or C++ source outside the layers' folders)
import pathlib
import re
import sys

# What each folder may include, itself included; the tests may include whatever they test.
LAYERS = {
    "text": {"text"},
    "platform": {"platform", "text"},
    "ui": {"ui", "platform", "text"},
    "app": {"app", "ui", "platform", "text"},
    "tests": {"tests", "app", "ui", "platform", "text"},
}
SOURCES = {".h", ".hpp", ".c", ".cpp", ".inc"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)


def resolve(root, source, name):
    # As the compiler looks: beside the including file first, then from an include root.
    for base in (source.parent, root):
        target = (base / name).resolve()
        if target.is_file() and target.is_relative_to(root):
            return target
    return None


def folder(root, path):
    return path.relative_to(root).parts[0]


def graph(root):
    edges, faults = {}, []
    for name in LAYERS:
        for source in sorted((root / name).rglob("*")):
            if source.suffix not in SOURCES or not source.is_file():
                continue
            for included in INCLUDE.findall(source.read_text(encoding="utf-8", errors="replace")):
                target = resolve(root, source, included)
                where = source.relative_to(root)
                if target is None:
                    faults.append(f'{where}: "{included}" is no file of the tree')
                    continue
                edge = (name, folder(root, target))
                edges.setdefault(edge, []).append(str(where))
    for entry in sorted(root.iterdir()):
        if entry.name in LAYERS or entry.name.startswith((".", "build", "out")):
            continue
        stray = [entry] if entry.is_file() else sorted(entry.rglob("*"))
        faults += [f"{path.relative_to(root)}: a source outside every layer" for path in stray
                   if path.suffix in SOURCES and path.is_file()]
    return edges, faults


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent).resolve()
    edges, faults = graph(root)
    for (source, target), files in sorted(edges.items()):
        mark = "" if target in LAYERS[source] else "   UPWARD"
        if mark:
            faults.append(f"{source} -> {target}: {', '.join(files)}")
        print(f"{source} -> {target}  {len(files)}{mark}")
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
