#!/usr/bin/env python3
"""Runs the examples of a Markdown page and checks what they print.

A fenced block is an example when an HTML comment just above it says so:

    <!-- example: run expect=REGEX -->          run it; exit status 0, output matches REGEX
    <!-- example: run status=2 expect=REGEX --> the same, with exit status 2
    <!-- example: run mpi expect=REGEX -->      needs galevox-mpi: skipped when it is not built
    <!-- example: file NAME -->                 the block is the file NAME of every later example
    <!-- example: not run (REASON) -->          deliberately not run

A `sh` block runs in bash (-e, -o pipefail), a `python` block in python3. Each
example runs in a fresh temporary folder that holds the page's file blocks
above it, with the build tree's programs first on PATH and its Python package
on PYTHONPATH. REGEX is a Python regular expression searched (re.MULTILINE) in
standard output and standard error together.

Every `sh`, `python` and `toml` block must carry one of these marks, and no
command may sit in an indented block, so no example can escape the test.
Prints one line per example; exits 1 when any example fails.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

MARKED_LANGUAGES = {"sh", "python", "toml"}
MARK = re.compile(r"<!--\s*example:\s*(.*?)\s*-->\s*$")
FENCE = re.compile(r"^(\s*)```(\S*)\s*$")
COMMAND_START = re.compile(r"^    (\$ )?(\./build/|galevox|mpirun|python3? |import galevox)")


class Example:
    def __init__(self, line, language, body, mark):
        self.line = line
        self.language = language
        self.body = body
        self.mark = mark


def parse_mark(text, where):
    """The mark's fields: kind ("run", "file", "skip") and its settings."""
    if text.startswith("not run"):
        return {"kind": "skip"}
    if text.startswith("file "):
        name = text[len("file "):].strip()
        if not name or "/" in name:
            raise ValueError(f"{where}: a file mark needs a plain file name, got {text!r}")
        return {"kind": "file", "name": name}
    if not text.startswith("run"):
        raise ValueError(f"{where}: the mark must be run, file NAME or not run (...), got {text!r}")
    settings = {"kind": "run", "status": 0, "mpi": False}
    rest = text[len("run"):].strip()
    while rest:
        if rest.startswith("expect="):
            settings["expect"] = rest[len("expect="):]
            break
        word, _, rest = rest.partition(" ")
        rest = rest.strip()
        if word == "mpi":
            settings["mpi"] = True
        elif word.startswith("status="):
            settings["status"] = int(word[len("status="):])
        else:
            raise ValueError(f"{where}: unknown setting {word!r} in {text!r}")
    if "expect" not in settings:
        raise ValueError(f"{where}: a run example needs expect=REGEX")
    re.compile(settings["expect"])
    return settings


def examples_of(path):
    """The page's fenced blocks with their marks; raises ValueError for an
    unmarked command block or a command outside a fence."""
    lines = open(path, encoding="utf-8").read().split("\n")
    found, pending, i = [], None, 0
    while i < len(lines):
        where = f"{path}:{i + 1}"
        mark = MARK.match(lines[i].strip())
        fence = FENCE.match(lines[i])
        if mark:
            pending = parse_mark(mark.group(1), where)
        elif fence:
            indent, language = fence.group(1), fence.group(2)
            body, i = [], i + 1
            while i < len(lines) and lines[i].strip() != "```":
                body.append(lines[i][len(indent):] if lines[i].startswith(indent) else lines[i])
                i += 1
            if pending is None and language in MARKED_LANGUAGES:
                raise ValueError(f"{where}: a {language} block without an example mark")
            if pending is not None:
                found.append(Example(where, language, "\n".join(body) + "\n", pending))
            pending = None
        elif lines[i].strip():
            if COMMAND_START.match(lines[i]):
                raise ValueError(f"{where}: a command outside a marked fenced block")
            pending = None
        i += 1
    return found


def environment(build):
    env = dict(os.environ)
    # The build tree's programs, then the interpreter that runs the python blocks.
    env["PATH"] = os.pathsep.join([build, os.path.dirname(sys.executable), env.get("PATH", "")])
    env["PYTHONPATH"] = os.path.join(build, "python")
    env["PYTHONDONTWRITEBYTECODE"] = "1"
    env["BRISOLT_THREADS"] = "2"
    # mpirun as root and with more ranks than cores, without spelling it in the docs.
    env["OMPI_ALLOW_RUN_AS_ROOT"] = "1"
    env["OMPI_ALLOW_RUN_AS_ROOT_CONFIRM"] = "1"
    env["OMPI_MCA_rmaps_base_oversubscribe"] = "1"
    env["PRTE_MCA_rmaps_default_mapping_policy"] = ":oversubscribe"
    return env


def run_example(example, files, build, timeout):
    """None when the example passed, else what went wrong."""
    interpreters = {"sh": ["bash", "-e", "-o", "pipefail", "-c"], "python": [sys.executable, "-c"]}
    if example.language not in interpreters:
        return f"cannot run a {example.language or 'plain'} block"
    folder = tempfile.mkdtemp(prefix="galevox-doc-")
    try:
        for name, content in files.items():
            with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
                f.write(content)
        try:
            done = subprocess.run(interpreters[example.language] + [example.body], cwd=folder,
                                  env=environment(build), stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                  timeout=timeout)
        except subprocess.TimeoutExpired:
            return f"did not end within {timeout} s"
        output = done.stdout.decode("utf-8", "replace")
        if done.returncode != example.mark["status"]:
            return (f"exit status {done.returncode}, documented {example.mark['status']}"
                    f"\n{output}")
        if not re.search(example.mark["expect"], output, re.MULTILINE):
            return f"output does not match /{example.mark['expect']}/\n{output}"
        return None
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", required=True, help="the build tree (programs, python/)")
    parser.add_argument("--timeout", type=float, default=120)
    parser.add_argument("pages", nargs="+")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    have_mpi = os.path.exists(os.path.join(build, "galevox-mpi"))
    failures = 0
    for page in args.pages:
        try:
            examples = examples_of(page)
        except ValueError as e:
            print(f"FAIL {e}")
            failures += 1
            continue
        files = {}
        for example in examples:
            kind = example.mark["kind"]
            if kind == "file":
                files[example.mark["name"]] = example.body
                continue
            if kind == "skip":
                print(f"not run {example.line}")
                continue
            if example.mark["mpi"] and not have_mpi:
                print(f"skipped {example.line} (galevox-mpi is not built)")
                continue
            problem = run_example(example, files, build, args.timeout)
            verdict = f"FAIL {example.line}: {problem}" if problem else f"ok {example.line}"
            print(verdict)
            failures += problem is not None
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
