"""Build backend for `pip install .`: builds the package with the project's CMake.

Only the Python package and what it links are built (no window, MPI, validation
tool, tests or benchmarks), in a temporary folder outside the source tree.
CMake's wheel install component lays out galevox/ with Brisolt.so beside the
extension (found through the rpath $ORIGIN); this module zips that folder into
a wheel. Metadata comes from pyproject.toml's [project] table, the version from
CMakeLists.txt's project(VERSION), so there is one version.
"""

import base64
import hashlib
import os
import re
import shutil
import subprocess
import sys
import sysconfig
import tempfile
import zipfile
from pathlib import Path

try:
    import tomllib
except ImportError:  # before Python 3.11
    import tomli as tomllib

SOURCE = Path(__file__).resolve().parents[2]


def _version():
    text = (SOURCE / "CMakeLists.txt").read_text()
    found = re.search(r"project\(\s*Galevox\s+VERSION\s+([0-9.]+)", text)
    if not found:
        raise RuntimeError("CMakeLists.txt holds no project(Galevox VERSION ...) to take the "
                           "version from")
    return found.group(1)


def _metadata():
    with open(SOURCE / "pyproject.toml", "rb") as f:
        project = tomllib.load(f)["project"]
    lines = ["Metadata-Version: 2.1", "Name: " + project["name"], "Version: " + _version(),
             "Summary: " + project["description"],
             "Requires-Python: " + project["requires-python"]]
    lines += ["Requires-Dist: " + d for d in project.get("dependencies", [])]
    for extra, requirements in project.get("optional-dependencies", {}).items():
        lines.append("Provides-Extra: " + extra)
        lines += [f'Requires-Dist: {r}; extra == "{extra}"' for r in requirements]
    return project["name"], "\n".join(lines) + "\n"


def _tag():
    # The extension is built for this interpreter and platform only.
    if sys.implementation.name != "cpython":
        raise RuntimeError("the galevox extension is built for CPython only, not "
                           + sys.implementation.name)
    python = "cp%d%d" % sys.version_info[:2]
    platform = re.sub(r"[-.]", "_", sysconfig.get_platform())
    return f"{python}-{python}-{platform}"


def _dist_info(name):
    return f"{name}-{_version()}.dist-info"


def _write_dist_info(folder, name, metadata):
    info = Path(folder) / _dist_info(name)
    info.mkdir(parents=True, exist_ok=True)
    (info / "METADATA").write_text(metadata)
    (info / "WHEEL").write_text("Wheel-Version: 1.0\nGenerator: galevox_wheel\n"
                                f"Root-Is-Purelib: false\nTag: {_tag()}\n")
    return info


def _build_package(work):
    """Configures and builds the extension and Brisolt.so; returns the staged galevox/."""
    if shutil.which("cmake") is None:
        raise RuntimeError("building galevox needs cmake on PATH (Debian package cmake)")
    build, stage = work / "build", work / "stage"
    use_ninja = shutil.which("ninja") and "CMAKE_GENERATOR" not in os.environ
    generator = ["-G", "Ninja"] if use_ninja else []
    subprocess.run(["cmake", "-S", str(SOURCE), "-B", str(build), *generator,
                    "-DCMAKE_BUILD_TYPE=Release", "-DPython_EXECUTABLE=" + sys.executable,
                    "-DGALEVOX_BUILD_PYTHON=ON", "-DGALEVOX_PYTHON_WHEEL=ON",
                    "-DGALEVOX_BUILD_GUI=OFF", "-DGALEVOX_BUILD_MPI=OFF",
                    "-DGALEVOX_BUILD_VALIDATE=OFF", "-DGALEVOX_BUILD_TESTS=OFF",
                    "-DGALEVOX_BUILD_BENCH=OFF", "-DGALEVOX_INSTALL=OFF"], check=True)
    # cmake --build runs CMAKE_BUILD_PARALLEL_LEVEL jobs when it is set.
    subprocess.run(["cmake", "--build", str(build), "--target", "galevox_python"], check=True)
    subprocess.run(["cmake", "--install", str(build), "--component", "galevox_wheel",
                    "--prefix", str(stage)], check=True)
    return stage / "galevox"


def _record_line(arcname, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return f"{arcname},sha256={digest},{len(data)}"


def get_requires_for_build_wheel(config_settings=None):
    return []


def prepare_metadata_for_build_wheel(metadata_directory, config_settings=None):
    name, metadata = _metadata()
    return _write_dist_info(metadata_directory, name, metadata).name


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    name, metadata = _metadata()
    wheel = Path(wheel_directory) / f"{name}-{_version()}-{_tag()}.whl"
    with tempfile.TemporaryDirectory(prefix="galevox-wheel-") as temporary:
        work = Path(temporary)
        package = _build_package(work)
        info = _write_dist_info(work, name, metadata)
        files = [(p, "galevox/" + p.relative_to(package).as_posix())
                 for p in sorted(package.rglob("*")) if p.is_file()]
        files += [(p, f"{info.name}/{p.name}") for p in sorted(info.iterdir())]
        record = []
        # Written under another name first: a failed write leaves no file that looks like a wheel.
        partial = wheel.with_suffix(".whl.part")
        try:
            with zipfile.ZipFile(partial, "w", zipfile.ZIP_DEFLATED) as archive:
                for path, arcname in files:
                    archive.write(path, arcname)
                    record.append(_record_line(arcname, path.read_bytes()))
                record.append(f"{info.name}/RECORD,,")
                archive.writestr(f"{info.name}/RECORD", "\n".join(record) + "\n")
            os.replace(partial, wheel)
        finally:
            partial.unlink(missing_ok=True)
    return wheel.name
