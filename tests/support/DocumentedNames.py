#!/usr/bin/env python3
"""Checks that the guides name only files and code that exist.

    python3 DocumentedNames.py ROOT

Reads the text in backticks of CONTRIBUTING.md and engine/README.md (README.md: paths only, its
other backticked texts are commands, packages and benchmark filters), and the file names they
and README.md write without backticks, and applies these rules:

- A path (no space, a "/", and a first folder that is one of the repository's own, e.g.
  `engine/filters/Filter.h`, `tests/data/`) must exist. A "*" matches any part of a file name
  (`engine/filters/Filter.*`); text in angle brackets is a placeholder and matches any.
- A code name (identifiers joined by "::", with a capital letter, a digit or an underscore
  somewhere, e.g. `numFilterStyles`, `Filter::process`, `PluginParameters::<id>Attachment`;
  `K3_SLIDER_ROW (id)` counts as `K3_SLIDER_ROW`) must be found in the sources: a single name as
  a whole word in some source file; `A::B` either written so in some source file, or with `B` as
  a word of a file that declares `A` (class, struct, enum or namespace A). Lower-case words alone
  (`prepare`, `milk`) are not checked: prose uses them too.
- A snippet with spaces (`lowPassSlopes.configure (resonance, p.filterSep)`, a command line) is
  checked word by word: each path in it, and each code name in it by the rule above.
- Outside backticks, a path as above, and a file name with a source suffix (Synth.cpp,
  SynthVoiceModulation*), must exist; a bare file name anywhere in the repository.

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
        if os.path.abspath(path) == os.path.abspath(__file__):
            continue  # its own examples would count as sources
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


SOURCE_FILE = re.compile(r"^[A-Za-z][A-Za-z0-9_*-]*\.(?:h|cpp|def|py|sh|cmake|txt|md)$|^[A-Z][A-Za-z0-9_]*\*$")
TOKEN = re.compile(r"~?(?:[A-Za-z_]|<[A-Za-z]+>)(?:[A-Za-z0-9_]|<[A-Za-z]+>)*"
                   r"(?:::~?(?:[A-Za-z_]|<[A-Za-z]+>)(?:[A-Za-z0-9_]|<[A-Za-z]+>)*)*")


def is_path(word):
    return "/" in word and word.split("/")[0] in FOLDERS


def is_code_name(name):
    return bool(CODE_NAME.match(name)) and bool(re.search(r"[A-Z0-9_:]", name))


def unbackticked_words(text):
    """The words outside backticks and fenced blocks, with the punctuation around them taken off."""
    text = re.sub(r"^```.*?^```", "", text, flags=re.S | re.M)
    text = re.sub(r"`[^`]+`", " ", text)
    words = re.split(r"[\s()\[\]|,;:!?\"']+", text)
    return [w.strip(".") for w in words if w.strip(".")]


def repository_files(root):
    names = set()
    for directory, folders, files in os.walk(root):
        folders[:] = [f for f in folders if not f.startswith((".git", "build"))]
        names.update(files)
    return names


def file_exists(names, pattern):
    regex = re.compile("^" + ".*".join(re.escape(p) for p in pattern.split("*")) + "$")
    return any(regex.match(n) for n in names)


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else ".")
    sources = load_sources(root)
    files = repository_files(root)
    missing = []
    for guide, with_names in GUIDES.items():
        with open(os.path.join(root, guide), encoding="utf-8") as f:
            text = f.read()
        for span in sorted(set(backticked(text))):
            if " " not in span and "/" in span and span.split("/")[0] in FOLDERS:
                if not path_exists(root, span):
                    missing.append((guide, "file", span))
                continue
            if " " in span:
                # A snippet: its paths, and its code names word by word.
                for word in span.split(" "):
                    word = word.strip("\"'(),;")
                    for part in word.split("="):
                        if is_path(part):
                            if not path_exists(root, part):
                                missing.append((guide, "file", part + "` (in `" + span))
                        elif with_names and "/" not in part:
                            for name in TOKEN.findall(part):
                                if is_code_name(name) and not name_exists(sources, name):
                                    missing.append((guide, "code name", name + "` (in `" + span))
                continue
            if not with_names:
                continue
            name = re.sub(r"\s*\([^)]*\)$", "", span)  # `K3_SLIDER_ROW (id)`: the macro's name
            if not is_code_name(name):
                continue
            if not name_exists(sources, name):
                missing.append((guide, "code name", span))
        for word in sorted(set(unbackticked_words(text))):
            if is_path(word):
                if not path_exists(root, word):
                    missing.append((guide, "file", word))
            elif SOURCE_FILE.match(word) and not file_exists(files, word):
                missing.append((guide, "file", word))
    for guide, kind, span in missing:
        shown = f"`{span}`" + (")" if "` (in `" in span else "")
        print(f"{guide}: the {kind} {shown} is not in the repository (see tests/support/DocumentedNames.py for the rules)")
    if missing:
        print(f"{len(missing)} missing name(s): fix the guide, or the name it follows")
        return 1
    print("every path and code name in the guides exists")
    return 0


if __name__ == "__main__":
    sys.exit(main())
