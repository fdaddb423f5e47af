"""Shared fixtures: the galevox command-line tool and comparisons of files."""

import hashlib
import os
import subprocess

import pytest


@pytest.fixture(scope="session")
def cli():
    """Runs the galevox tool in a folder; returns the completed process."""
    tool = os.environ["GALEVOX_CLI"]

    def run(folder, *args, expect=0):
        result = subprocess.run([tool, "--quiet", *args], cwd=folder, capture_output=True,
                                text=True, check=False)
        assert result.returncode == expect, result.stderr
        return result

    return run


def cli_arguments(shape, spacing, **options):
    """The command line's arguments for generate's arguments, each float as repr types it."""
    args = []
    for name, value in zip(("--nx", "--ny", "--nz"), shape):
        args += [name, str(value)]
    for name, value in zip(("--dx", "--dy", "--dz"), spacing):
        args += [name, repr(float(value))]
    for key, value in options.items():
        if key == "high_frequency_compensation":
            args.append("--hf" if value else "--no-hf")
        else:
            text = repr(float(value)) if isinstance(value, float) else str(value)
            args += ["--" + key.replace("_", "-"), text]
    return args


def sha256(path):
    """The lower-case hex SHA-256 of a file."""
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()
