"""scripts/check-includes on a small tree of its own: a library with public
headers and insides, two driver floors, two front ends side by side, tests."""

import pathlib
import subprocess
import sys

import pytest

CHECK = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "check-includes"

TABLE = """\
root .
root lib/include
root lib
root tests/support
floor lib/include
floor lib            lib/include
floor driver/base    lib/include
floor driver/run     driver/base
floor driver/plan    driver/base   # not made yet
floor cli            driver/run
floor gui            driver/run
floor tests          *
"""

HEADERS = ["lib/include/lib/api.h", "lib/kit/parts.hpp", "lib/entry.hpp", "driver/base/text.hpp",
           "driver/run/run.hpp", "cli/options.hpp", "gui/window.hpp", "tests/support/helper.hpp",
           "lib/settings.h.in"]


def check(tmp_path, includer, included, table=TABLE):
    (tmp_path / "cmake").mkdir()
    (tmp_path / "cmake" / "floors.txt").write_text(table)
    for header in HEADERS:
        (tmp_path / header).parent.mkdir(parents=True, exist_ok=True)
        (tmp_path / header).write_text("#pragma once\n")
    source = tmp_path / includer
    source.parent.mkdir(parents=True, exist_ok=True)
    source.write_text(f'#include <vector>\n#include "{included}"\n')
    return subprocess.run([sys.executable, str(CHECK), str(tmp_path)], capture_output=True,
                          text=True)


HOLDING = [
    ("driver/run/run.cpp", "driver/run/run.hpp"),  # its own floor
    ("driver/run/run.cpp", "driver/base/text.hpp"),  # downward
    ("cli/main.cpp", "driver/base/text.hpp"),  # two floors down
    ("driver/base/text.cpp", "lib/api.h"),  # the library's public header
    ("lib/kit/parts.cpp", "entry.hpp"),  # inside the library, named from its root
    ("lib/entry.cpp", "settings.h"),  # a header the build makes from settings.h.in
    ("tests/run_test.cpp", "kit/parts.hpp"),  # tests reach the library's insides
    ("tests/run_test.cpp", "cli/options.hpp"),
    ("tests/run_test.cpp", "helper.hpp"),  # the tests' helpers
]

CROSSES = "points upward or sideways, into floor"
CROSSING = [
    ("driver/base/text.cpp", "driver/run/run.hpp", f"{CROSSES} driver/run"),
    ("cli/main.cpp", "gui/window.hpp", f"{CROSSES} gui"),
    ("cli/main.cpp", "kit/parts.hpp", f"{CROSSES} lib"),
    ("cli/main.cpp", "helper.hpp", f"{CROSSES} tests"),
    ("cli/main.cpp", "options.hpp", 'does not name its folder from a root of cmake/floors.txt'
     ' (., lib/include, lib, tests/support) (did you mean "cli/options.hpp"?)'),
    ("lib/kit/parts.cpp", "driver/base/text.hpp", f"{CROSSES} driver/base"),
    ("driver/run/run.cpp", "../base/text.hpp", 'climbs with ".."'),
    ("tools/extra.cpp", "driver/base/text.hpp", "tools/extra.cpp: lies in no floor"),
]


@pytest.mark.parametrize("includer,included", HOLDING)
def test_an_include_that_keeps_to_the_floors_passes(tmp_path, includer, included):
    result = check(tmp_path, includer, included)
    assert (result.returncode, result.stderr) == (0, "")


@pytest.mark.parametrize("includer,included,message", CROSSING)
def test_an_include_that_crosses_the_floors_fails_naming_it(tmp_path, includer, included, message):
    result = check(tmp_path, includer, included)
    assert result.returncode == 1
    assert message in result.stderr
    assert "1 include(s) cross the floors" in result.stderr


@pytest.mark.parametrize("table,message", [
    ("floor a\nfloor b  c\n", "floor b sees c, which is not a floor listed above it"),
    ("floor b  a\nfloor a\n", "floor b sees a, which is not a floor listed above it"),
    ("floor a\nfloor a\n", "floor a is listed twice"),
    ("flor a\n", 'expected "root FOLDER" or "floor FOLDER SEES...", got "flor a"'),
])
def test_a_table_that_is_not_a_stack_of_floors_is_refused(tmp_path, table, message):
    result = check(tmp_path, "a/x.cpp", "a/x.hpp", table=table)
    assert result.returncode == 2
    assert message in result.stderr
