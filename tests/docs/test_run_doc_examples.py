"""The docs runner fails a page whose example fails, prints something else,
or escapes the marks; and passes one whose examples hold."""

import os
import subprocess
import sys

import pytest

RUNNER = os.path.join(os.path.dirname(__file__), "run_doc_examples.py")

PASSING = """# A page

<!-- example: file note.txt -->
```text
hello from a file
```

<!-- example: run expect=^hello from a file$ -->
```sh
cat note.txt
```

<!-- example: run status=2 expect=refused -->
```sh
echo refused; exit 2
```

<!-- example: run expect=^4$ -->
```python
print(2 + 2)
```

<!-- example: not run (needs the whole machine) -->
```sh
false
```

```text
galevox output, not a command
```
"""

FAILING = {
    "status": """<!-- example: run expect=. -->\n```sh\necho x; exit 1\n```\n""",
    "expected_status": """<!-- example: run status=2 expect=. -->\n```sh\necho x\n```\n""",
    "output": """<!-- example: run expect=^box 1/1 -->\n```sh\necho something else\n```\n""",
    "python": """<!-- example: run expect=. -->\n```python\nraise SystemExit(3)\n```\n""",
    "unmarked_block": """```sh\ngalevox --nx 8\n```\n""",
    "indented_command": """Run\n\n    galevox --nx 8\n""",
    "no_expectation": """<!-- example: run -->\n```sh\ntrue\n```\n""",
    "file_of_another_example": (
        """<!-- example: run expect=. -->\n```sh\ncat left.txt\n```\n"""
        """<!-- example: run expect=. -->\n```sh\necho made > left.txt\n```\n"""),
}


def run(tmp_path, text):
    page = tmp_path / "page.md"
    page.write_text(text, encoding="utf-8")
    return subprocess.run([sys.executable, RUNNER, "--build", str(tmp_path), str(page)],
                          capture_output=True, text=True)


def test_a_page_whose_examples_hold_passes(tmp_path):
    done = run(tmp_path, PASSING)
    assert done.returncode == 0, done.stdout
    assert done.stdout.count("\nok ") + done.stdout.startswith("ok ") == 3
    assert "not run" in done.stdout


@pytest.mark.parametrize("text", FAILING.values(), ids=FAILING.keys())
def test_a_page_fails(tmp_path, text):
    done = run(tmp_path, text)
    assert done.returncode == 1, done.stdout
    assert "FAIL" in done.stdout
