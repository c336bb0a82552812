#!/usr/bin/env python3
"""Checks that the guides name only files and code that exist.

    python3 DocumentedNames.py ROOT

Reads the text in backticks of CONTRIBUTING.md and engine/README.md (README.md: paths only, its
other backticked texts are commands, packages and benchmark filters) and applies two rules:

- A path (no space, a "/", and a first folder that is one of the repository's own, e.g.
  `engine/filters/Filter.h`, `tests/data/`) must exist. A "*" matches any part of a file name
  (`engine/filters/Filter.*`); text in angle brackets is a placeholder and matches any.
- A code name (identifiers joined by "::", with a capital letter, a digit or an underscore
  somewhere, e.g. `numFilterStyles`, `Filter::process`, `PluginParameters::<id>Attachment`;
  `K3_SLIDER_ROW (id)` counts as `K3_SLIDER_ROW`) must be found in the sources: a single name as
  a whole word in some source file; `A::B` either written so in some source file, or with `B` as
  a word of a file that declares `A` (class, struct, enum or namespace A). Lower-case words alone
  (`prepare`, `milk`) are not checked: prose uses them too.

The sources are the code, build and script files of the folders below. Prints every name that is
missing with the file that names it, and exits with 1 if there is one.
"""

import glob
import os
import re
import sys

GUIDES = {"CONTRIBUTING.md": True, "engine/README.md": True, "README.md": False}  # True: names too
FOLDERS = ["parameters", "engine", "processor", "presets", "widgets", "editor", "resources",
           "platform", "tools", "tests", "bench", "fuzz", "scripts", "cmake", "standalone",
           "docs", ".ci"]
SOURCE_SUFFIXES = (".h", ".cpp", ".def", ".cmake", ".txt", ".sh", ".py", ".in")
IDENTIFIER = r"(?:[A-Za-z_0-9]|<[A-Za-z ]+>)+"
CODE_NAME = re.compile(r"^~?" + IDENTIFIER + r"(?:::~?" + IDENTIFIER + r")*$")
WORD = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")


def backticked(text):
    """The texts between single backticks, outside fenced blocks, joined across line breaks."""
    text = re.sub(r"^```.*?^```", "", text, flags=re.S | re.M)
    return [" ".join(span.split()) for span in re.findall(r"`([^`]+)`", text)]


def pattern_of(name_part):
    """A regular expression for one part of a name; a placeholder <...> matches any word part."""
    pieces = re.split(r"(<[^>]*>)", name_part)
    return "".join("[A-Za-z0-9_]+" if p.startswith("<") else re.escape(p) for p in pieces)


def load_sources(root):
    sources = {}
    files = [os.path.join(root, "CMakeLists.txt")]
    for folder in FOLDERS:
        for directory, _, names in os.walk(os.path.join(root, folder)):
            if os.sep + "data" in directory[len(root):]:
                continue
            files += [os.path.join(directory, n) for n in names if n.endswith(SOURCE_SUFFIXES) or n == "run"]
    for path in files:
        try:
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
        except OSError:
            continue
        sources[path] = (text, set(WORD.findall(text)))
    return sources


def has_word(sources, part, only=None):
    regex = re.compile(r"^" + pattern_of(part) + r"$")
    literal = "<" not in part
    for path, (_, words) in sources.items():
        if only is not None and path not in only:
            continue
        if (part in words) if literal else any(regex.match(w) for w in words):
            return True
    return False


def name_exists(sources, name):
    parts = name.lstrip("~").split("::")
    if len(parts) == 1:
        return has_word(sources, parts[0])
    outer, inner = parts[-2], parts[-1]
    written = re.compile(r"\b" + pattern_of(outer) + r"\s*::\s*~?" + pattern_of(inner) + r"\b")
    if any(written.search(text) for text, _ in sources.values()):
        return True
    declares = re.compile(r"\b(?:class|struct|namespace|enum(?:\s+class)?)\s+(?:\w+::)*" + pattern_of(outer) + r"\b")
    declaring = {path for path, (text, _) in sources.items() if declares.search(text)}
    return bool(declaring) and has_word(sources, inner, declaring)


def path_exists(root, path):
    if "<" in path:
        path = re.sub(r"<[^>]*>", "*", path)
    return bool(glob.glob(os.path.join(root, path.rstrip("/")), recursive=False))


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else ".")
    sources = load_sources(root)
    missing = []
    for guide, with_names in GUIDES.items():
        with open(os.path.join(root, guide), encoding="utf-8") as f:
            spans = backticked(f.read())
        for span in sorted(set(spans)):
            if " " not in span and "/" in span and span.split("/")[0] in FOLDERS:
                if not path_exists(root, span):
                    missing.append((guide, "file", span))
                continue
            if not with_names:
                continue
            name = re.sub(r"\s*\([^)]*\)$", "", span)  # `K3_SLIDER_ROW (id)`: the macro's name
            if not CODE_NAME.match(name) or not re.search(r"[A-Z0-9_:]", name):
                continue
            if not name_exists(sources, name):
                missing.append((guide, "code name", span))
    for guide, kind, span in missing:
        print(f"{guide}: the {kind} `{span}` is not in the repository (see tests/support/DocumentedNames.py for the rules)")
    if missing:
        print(f"{len(missing)} missing name(s): fix the guide, or the name it follows")
        return 1
    print("every path and code name in the guides exists")
    return 0


if __name__ == "__main__":
    sys.exit(main())
