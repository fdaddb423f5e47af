"""The installed package imports from the prefix and finds Brisolt.so there."""

import os
import subprocess
import sys

import galevox


def test_installed_package_runs_from_the_prefix(tmp_path):
    build = os.environ["GALEVOX_BUILD_DIR"]
    subprocess.run([os.environ["CMAKE_COMMAND"], "--install", build, "--prefix", str(tmp_path)],
                   check=True, capture_output=True)
    packages = [p for p in tmp_path.rglob("galevox/__init__.py")]
    assert len(packages) == 1
    site = packages[0].parent.parent
    env = {k: v for k, v in os.environ.items() if k not in ("PYTHONPATH", "LD_LIBRARY_PATH")}
    env["PYTHONPATH"] = str(site)
    script = ("import galevox; b = galevox.generate(shape=(16, 8, 8), spacing=(2.0, 2.0, 2.0)); "
              "print(galevox.__file__); print(galevox.__version__); print(b.u.sum())")
    result = subprocess.run([sys.executable, "-c", script], env=env, cwd=tmp_path,
                            capture_output=True, text=True, check=False)
    assert result.returncode == 0, result.stderr
    lines = result.stdout.splitlines()
    assert lines[-3].startswith(str(site))
    assert lines[-2] == galevox.__version__
    expected = galevox.generate(shape=(16, 8, 8), spacing=(2.0, 2.0, 2.0)).u.sum()
    assert lines[-1] == str(expected)
    libraries = subprocess.run(["ldd", str(next(site.glob("galevox/_galevox*.so")))],
                               capture_output=True, text=True, check=True).stdout
    assert str(tmp_path) in next(line for line in libraries.splitlines() if "Brisolt" in line)
