"""House rules the project's own tests hold it to.

    house_rules_test.py driver-strings SOURCE_DIR
        No string literal in the driver's sources spells a command-line option
        ("--hub-speed"): the driver is shared by every front end, and each
        names its own inputs.
    house_rules_test.py test-names CTEST BUILD_DIR
        No test's name in the listing shows a parameter as its bytes
        ("64-byte object <08-00 ...>"): a parameter type needs a PrintTo.
"""

import pathlib
import re
import subprocess
import sys

OPTION = re.compile(r"(?<![\w-])--[A-Za-z][\w-]*")


def string_literals(text):
    """(line, literal) for every string literal of C++ source `text`, comments skipped."""
    i, line, n = 0, 1, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            i = text.find("\n", i)
            i = n if i < 0 else i
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            line += text.count("\n", i, end)
            i = end
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not text[i - 1].isalnum()):
            open_paren = text.find("(", i + 2)
            delimiter = ")" + text[i + 2:open_paren] + '"'
            end = text.find(delimiter, open_paren)
            yield line, text[open_paren + 1:end]
            line += text.count("\n", i, end)
            i = end + len(delimiter)
        elif c == '"' or c == "'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            if c == '"':
                yield line, text[i + 1:j]
            i = j + 1
        else:
            if c == "\n":
                line += 1
            i += 1


def driver_strings(source_dir):
    found = []
    for path in sorted(pathlib.Path(source_dir, "driver").rglob("*")):
        if path.suffix not in (".cpp", ".hpp", ".h"):
            continue
        for line, literal in string_literals(path.read_text(encoding="utf-8")):
            for option in OPTION.findall(literal):
                found.append(f"{path.relative_to(source_dir)}:{line}: {option} in \"{literal}\"")
    return found


def test_names(ctest, build_dir):
    listing = subprocess.run([ctest, "-N", "--test-dir", build_dir], capture_output=True,
                             text=True, check=True).stdout
    return [line.strip() for line in listing.splitlines() if "-byte object" in line]


def main():
    rule, *arguments = sys.argv[1:]
    found = {"driver-strings": driver_strings, "test-names": test_names}[rule](*arguments)
    for finding in found:
        print(finding)
    print(f"{rule}: {len(found)} found")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
