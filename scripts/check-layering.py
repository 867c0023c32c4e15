#!/usr/bin/env python3
"""Fails when a file of src/<layer> includes a header of a layer it may not use.

The layers, lowest first, are those of src/CMakeLists.txt. A layer may include its own headers
and those of the layers below it, with two exceptions: key and script sit side by side, script
using key but key not script; and db uses compat, util and serialize only. A lower layer that
must reach a higher one declares an interface of its own instead (the chain's wallet registry
and peer hooks, for instance).

Usage: check-layering.py [src-directory]   (default: the src/ beside this script's folder)
"""
import os
import re
import sys

LAYERS = ["compat", "util", "serialize", "crypto", "key", "script", "db", "chain", "net",
          "wallet", "mining", "rpc", "init", "qt"]

# Layers whose allowed set is not simply "everything below".
RESTRICTED = {
    "db": {"compat", "util", "serialize", "db"},
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/[^"]+"')
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c", ".ipp")


def allowed_layers(layer):
    if layer in RESTRICTED:
        return RESTRICTED[layer]
    # A layer above a restricted one may still use it and all below.
    return set(LAYERS[: LAYERS.index(layer) + 1])


def check(src):
    violations = []
    for layer in LAYERS:
        folder = os.path.join(src, layer)
        if not os.path.isdir(folder):
            continue
        allowed = allowed_layers(layer)
        for root, _dirs, files in os.walk(folder):
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(root, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        target = match.group(1)
                        if target in LAYERS and target not in allowed:
                            violations.append("%s:%d: %s may not include a header of %s: %s" % (
                                os.path.relpath(path, os.path.dirname(src)), number, layer, target,
                                line.strip()))
    # A folder of src/ that is no known layer would escape the check.
    unknown = sorted(d for d in os.listdir(src)
                     if os.path.isdir(os.path.join(src, d)) and d not in LAYERS)
    for folder in unknown:
        violations.append("src/%s: a folder that is no layer; add it to the order in %s" % (
            folder, os.path.basename(__file__)))
    return violations


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(here), "src")
    if not os.path.isdir(src):
        print("no such directory: %s" % src, file=sys.stderr)
        return 2
    violations = check(src)
    for violation in violations:
        print(violation, file=sys.stderr)
    if violations:
        print("%d include(s) break the layering" % len(violations), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
