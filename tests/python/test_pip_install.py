"""pip install of the source tree into a fresh venv: galevox imports from the venv,
finds its Brisolt.so there, and writes the command line's bytes."""

import importlib.util
import os
import subprocess
import sys
from pathlib import Path

import pytest

from conftest import cli_arguments

SOURCE = Path(__file__).resolve().parents[2]
CASE = dict(shape=(16, 8, 8), spacing=(2.0, 1.5, 1.0), seed=7)
FILES = ["box_u.bin", "box_v.bin", "box_w.bin", "box_u.txt"]
# Run in the venv, from a folder outside the source and build trees.
SCRIPT = f"""
import importlib.metadata, galevox
print(galevox.__file__)
print(next(line.split()[-1] for line in open("/proc/self/maps") if "Brisolt.so" in line))
print(galevox.__version__ == importlib.metadata.version("galevox"))
galevox.generate(**{CASE!r}).save("out", stem="box")
"""


def test_pip_install_into_a_venv_writes_the_cli_bytes(cli, tmp_path):
    if importlib.util.find_spec("ensurepip") is None:
        pytest.skip("python3 -m venv cannot install pip here: python3-venv is not installed")
    venv = tmp_path / "venv"
    subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", str(venv)],
                   check=True, capture_output=True)
    env = {k: v for k, v in os.environ.items() if k not in ("PYTHONPATH", "LD_LIBRARY_PATH")}
    env.update(PIP_NO_INDEX="1", PIP_NO_CACHE_DIR="1", PIP_DISABLE_PIP_VERSION_CHECK="1")
    env.setdefault("CMAKE_BUILD_PARALLEL_LEVEL", str(os.cpu_count()))
    python = str(venv / "bin" / "python")
    installed = subprocess.run([python, "-m", "pip", "install", "--no-build-isolation",
                                str(SOURCE)], env=env, cwd=tmp_path, capture_output=True, text=True)
    assert installed.returncode == 0, installed.stdout[-4000:] + installed.stderr

    ours, theirs = tmp_path / "ours", tmp_path / "theirs"
    ours.mkdir()
    theirs.mkdir()
    run = subprocess.run([python, "-c", SCRIPT], env=env, cwd=ours, capture_output=True,
                         text=True)
    assert run.returncode == 0, run.stderr
    package, library, same_version = run.stdout.splitlines()
    assert Path(package).is_relative_to(venv)
    assert Path(library).parent == Path(package).parent
    assert same_version == "True"

    names = ["--u", FILES[0], "--v", FILES[1], "--w", FILES[2]]
    cli(theirs, *cli_arguments(**CASE), *names, "--out-dir", "out")
    assert sorted(os.listdir(ours / "out")) == sorted(os.listdir(theirs / "out"))
    for name in FILES:
        assert (ours / "out" / name).read_bytes() == (theirs / "out" / name).read_bytes(), name
