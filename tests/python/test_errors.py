"""Refused arguments raise before anything is allocated, with the command line's messages."""

import os
import subprocess
import sys
import textwrap

import pytest

import galevox

GRID = dict(shape=(16, 8, 8), spacing=(2.0, 2.0, 2.0))
GRID_ARGS = ["--nx", "16", "--ny", "8", "--nz", "8"]

# generate's arguments, the same input on the command line.
REFUSED = [
    (dict(shape=(6, 8, 8)), ["--nx", "6"]),
    (dict(shape=(16, 8, 0)), ["--nz", "0"]),
    (dict(spacing=(float("nan"), 2.0, 2.0)), ["--dx", "nan"]),
    (dict(spacing=(2.0, float("inf"), 2.0)), ["--dy", "inf"]),
    (dict(spacing=(2.0, 2.0, 0.0)), ["--dz", "0.0"]),
    (dict(spacing=(2.0, -1.5, 2.0)), ["--dy", "-1.5"]),
    (dict(alpha_eps=-1.0), ["--alpha-eps", "-1.0"]),
    (dict(length_scale=1e6), ["--length-scale", "1000000.0"]),
    (dict(gamma=250.0), ["--gamma", "250.0"]),
    (dict(shape=(16, 2**31, 8)), ["--ny", str(2**31)]),
]


@pytest.mark.parametrize("arguments,cli_args", REFUSED, ids=lambda v: str(v))
def test_refusals_carry_the_cli_message(arguments, cli_args, cli, tmp_path):
    with pytest.raises(ValueError) as refused:
        galevox.generate(**{**GRID, **arguments})
    result = cli(tmp_path, *GRID_ARGS, *cli_args, expect=2)
    assert str(refused.value) in result.stderr
    assert not list(tmp_path.iterdir())


STANDARD = dict(model="NTM", hub_speed=10.0, hub_height=90.0, category="B")
STANDARD_ARGS = {"model": "--turbulence-model", "hub_speed": "--hub-speed",
                 "hub_height": "--hub-height", "category": "--turbulence-category",
                 "turbine_class": "--turbine-class"}


@pytest.mark.parametrize("change", [dict(model="XYZ"), dict(category="Z"),
                                    dict(model="ETM", turbine_class="IV"), dict(model="ETM"),
                                    dict(hub_speed=-3.0), dict(hub_height=float("nan"))],
                         ids=str)
def test_design_standard_refusals(change, cli, tmp_path):
    inputs = {**STANDARD, **change}
    with pytest.raises(ValueError) as refused:
        galevox.design_standard(**inputs)
    args = []
    for key, value in inputs.items():
        args += [STANDARD_ARGS[key], repr(value) if isinstance(value, float) else value]
    result = cli(tmp_path, *GRID_ARGS, *args, expect=2)
    assert str(refused.value) in result.stderr


def test_tensor_that_contradicts_the_design_standard():
    standard = galevox.design_standard(**STANDARD)
    with pytest.raises(ValueError, match="design-standard route derives the tensor"):
        galevox.generate(**GRID, design_standard=standard, gamma=1.0)


@pytest.mark.parametrize("arguments", [
    dict(shape=(16.0, 8, 8)), dict(shape=(16, True, 8)), dict(shape="abc"),
    dict(spacing=(2.0, "2", 2.0)), dict(seed=1.5), dict(alpha_eps="1"),
    dict(high_frequency_compensation=1), dict(progress=42), dict(design_standard={}),
], ids=str)
def test_wrong_types(arguments):
    with pytest.raises(TypeError):
        galevox.generate(**{**GRID, **arguments})


@pytest.mark.parametrize("arguments", [dict(shape=(16, 8)), dict(threads=-1),
                                       dict(threads=10**6)], ids=str)
def test_wrong_values(arguments):
    with pytest.raises(ValueError):
        galevox.generate(**{**GRID, **arguments})


def test_unaddressable_grid_is_a_memory_error():
    with pytest.raises(MemoryError, match="more memory than can be addressed"):
        galevox.generate(shape=(2**30, 2**29, 2**29), spacing=(1.0, 1.0, 1.0))


def test_allocation_beyond_the_address_space_limit_is_a_memory_error():
    script = textwrap.dedent("""
        import resource, galevox
        resource.setrlimit(resource.RLIMIT_AS, (2 << 30, 2 << 30))
        try:
            galevox.generate(shape=(1024, 256, 256), spacing=(1.0, 1.0, 1.0))
        except MemoryError as e:
            print("MemoryError:", e)
        print("alive")
    """)
    result = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                            env=os.environ, check=False)
    assert result.returncode == 0, result.stderr
    assert "MemoryError: A box of 1024 x 256 x 256 points needs" in result.stdout
    assert result.stdout.rstrip().endswith("alive")
