"""Refused arguments raise before anything is allocated, with the command line's messages."""

import os
import subprocess
import sys
import textwrap

import numpy as np
import pytest

import galevox

GRID = dict(shape=(16, 8, 8), spacing=(2.0, 2.0, 2.0))
GRID_ARGS = ["--nx", "16", "--ny", "8", "--nz", "8"]

# Python's and the command line's names for the inputs the messages mention.
PYTHON_NAMES = {"nx": "shape[0]", "ny": "shape[1]", "nz": "shape[2]", "dx": "spacing[0]",
                "dy": "spacing[1]", "dz": "spacing[2]", "alpha_eps": "alpha_eps",
                "length_scale": "length_scale", "gamma": "gamma", "hub_speed": "hub_speed",
                "hub_height": "hub_height", "shear_exponent": "shear_exponent",
                "model": "model", "category": "category", "turbine_class": "turbine_class",
                "iref": "iref"}
CLI_NAMES = {"nx": "--nx", "ny": "--ny", "nz": "--nz", "dx": "--dx", "dy": "--dy", "dz": "--dz",
             "alpha_eps": "--alpha-eps", "length_scale": "--length-scale", "gamma": "--gamma",
             "hub_speed": "--hub-speed", "hub_height": "--hub-height",
             "shear_exponent": "--shear-exponent", "model": "--turbulence-model",
             "category": "--turbulence-category", "turbine_class": "--turbine-class",
             "iref": "--iref"}

# generate's arguments, the same input on the command line, the input the
# refusal is about, and the message with {input} where it names an input.
REFUSED = [
    (dict(shape=(6, 8, 8)), ["--nx", "6"], "nx",
     "Points along x must be a power of two between 1 and 1073741824 (got 6)"),
    (dict(shape=(16, 8, 0)), ["--nz", "0"], "nz",
     "Points along z must be a power of two between 1 and 1073741824 (got 0)"),
    (dict(spacing=(float("nan"), 2.0, 2.0)), ["--dx", "nan"], "dx",
     "Spacing along x must be between 0.001 and 10000 (got nan)"),
    (dict(spacing=(2.0, float("inf"), 2.0)), ["--dy", "inf"], "dy",
     "Spacing along y must be between 0.001 and 10000 (got inf)"),
    (dict(spacing=(2.0, 2.0, 0.0)), ["--dz", "0.0"], "dz",
     "Spacing along z must be between 0.001 and 10000 (got 0)"),
    (dict(alpha_eps=-1.0), ["--alpha-eps", "-1.0"], "alpha_eps",
     "alfaeps must be 0 or between 1e-08 and 10000 (got -1)"),
    (dict(length_scale=1e6), ["--length-scale", "1000000.0"], "length_scale",
     "L must be between 0.01 and 100000 (got 1000000)"),
    (dict(gamma=250.0), ["--gamma", "250.0"], "gamma",
     "gamma must be between -100 and 100 (got 250)"),
    (dict(shape=(16, 2**31, 8)), ["--ny", str(2**31)], "ny", '"2147483648" is an invalid integer'),
    (dict(hub_speed=10.0), ["--hub-speed", "10"], "hub_height",
     "give {hub_speed} and {hub_height} together"),
    (dict(hub_speed=10.0, hub_height=-5.0), ["--hub-speed", "10", "--hub-height", "-5"],
     "hub_height", 'the hub height (m) must be a finite number above 0 (got "-5")'),
    (dict(hub_speed=10.0, hub_height=90.0, shear_exponent=float("inf")),
     ["--hub-speed", "10", "--hub-height", "90", "--shear-exponent", "inf"], "shear_exponent",
     'the power-law exponent must be a finite number of 0 or more (got "inf")'),
]


@pytest.mark.parametrize("arguments,cli_args,field,message", REFUSED, ids=lambda v: str(v))
def test_each_front_end_names_its_own_inputs(arguments, cli_args, field, message, cli, tmp_path):
    with pytest.raises(ValueError) as refused:
        galevox.generate(**{**GRID, **arguments})
    python_text = message.format(**PYTHON_NAMES)
    expected = python_text if python_text.startswith(PYTHON_NAMES[field]) else \
        f"{PYTHON_NAMES[field]}: {python_text}"
    assert str(refused.value) == expected
    assert "--" not in str(refused.value)
    result = cli(tmp_path, *GRID_ARGS, *cli_args, expect=2)
    assert result.stderr.startswith(f"galevox: {CLI_NAMES[field]}: {message.format(**CLI_NAMES)}")
    assert not list(tmp_path.iterdir())


STANDARD = dict(model="NTM", hub_speed=10.0, hub_height=90.0, category="B")

# design_standard's refusals: the input, and the message with {input} where it names one.
STANDARD_REFUSED = [
    (dict(model="XYZ"), "model", 'unknown turbulence model "XYZ"; use NTM, ETM or EWM'),
    (dict(category="Z"), "category", 'unknown turbulence category "Z"; use A+, A, B or C'),
    # Categories are upper case on the command line and here alike.
    (dict(category="b"), "category", 'unknown turbulence category "b"; use A+, A, B or C'),
    (dict(model="ETM", turbine_class="IV"), "turbine_class",
     'unknown turbine class "IV"; use I, II or III'),
    (dict(model="ETM"), "turbine_class", "the ETM model needs {turbine_class} I, II or III"),
    (dict(hub_speed=-3.0), "hub_speed",
     'the hub speed (m/s) must be a finite number above 0 (got "-3")'),
    (dict(hub_height=float("nan")), "hub_height",
     'the hub height (m) must be a finite number above 0 (got "nan")'),
    (dict(category=None), "category", "the NTM model needs {category} A+, A, B or C, or {iref}"),
]


@pytest.mark.parametrize("change,field,message", STANDARD_REFUSED, ids=str)
def test_design_standard_refusals(change, field, message, cli, tmp_path):
    inputs = {k: v for k, v in {**STANDARD, **change}.items() if v is not None}
    with pytest.raises(ValueError) as refused:
        galevox.design_standard(**inputs)
    assert str(refused.value) == f"{PYTHON_NAMES[field]}: {message.format(**PYTHON_NAMES)}"
    args = []
    for key, value in inputs.items():
        # A float as its shortest text, as the driver shows a number it was given.
        args += [CLI_NAMES[key],
                 repr(value).removesuffix(".0") if isinstance(value, float) else value]
    result = cli(tmp_path, *GRID_ARGS, *args, expect=2)
    assert result.stderr.startswith(f"galevox: {CLI_NAMES[field]}: {message.format(**CLI_NAMES)}")


def test_hub_beside_a_design_standard_is_refused():
    standard = galevox.design_standard(**STANDARD)
    with pytest.raises(ValueError, match="^hub_speed and hub_height come from the design standard"):
        galevox.generate(**GRID, design_standard=standard, hub_speed=10.0)


def test_tensor_that_contradicts_the_design_standard():
    standard = galevox.design_standard(**STANDARD)
    with pytest.raises(ValueError, match="design-standard route derives the tensor"):
        galevox.generate(**GRID, design_standard=standard, gamma=1.0)


@pytest.mark.parametrize("arguments", [
    dict(shape=(16.0, 8, 8)), dict(shape=(16, True, 8)), dict(shape="abc"),
    dict(spacing=(2.0, "2", 2.0)), dict(seed=1.5), dict(alpha_eps="1"),
    dict(high_frequency_compensation=1), dict(progress=42), dict(design_standard={}),
    dict(threads=True), dict(threads=1.0), dict(threads=np.bool_(True)), dict(seed=np.float64(3)),
    dict(shape=np.array([16.0, 8.0, 8.0])), dict(gamma=np.bool_(False)),
], ids=str)
def test_wrong_types(arguments):
    with pytest.raises(TypeError):
        galevox.generate(**{**GRID, **arguments})


@pytest.mark.parametrize("arguments", [dict(shape=(16, 8)), dict(threads=-1),
                                       dict(threads=10**6)], ids=str)
def test_wrong_values(arguments):
    with pytest.raises(ValueError):
        galevox.generate(**{**GRID, **arguments})


def test_unaddressable_grid_is_refused_as_on_the_command_line():
    with pytest.raises(ValueError, match="is too large to address; use fewer points"):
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


def test_a_netcdf_file_that_cannot_be_written_is_an_os_error_and_the_interpreter_ends_normally(
        tmp_path):
    script = textwrap.dedent("""
        import resource, signal, galevox
        box = galevox.generate(shape=(512, 16, 16), spacing=(1.0, 1.0, 1.0))
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (300000, 300000))  # a full disk
        try:
            box.save("out", formats=("netcdf",))
        except OSError as e:
            print("OSError:", e)
        print("alive")
    """)
    result = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                            env=os.environ, cwd=tmp_path, check=False)
    assert result.returncode == 0, result.stderr
    assert "OSError: out/box_u.nc: " in result.stdout
    assert result.stdout.rstrip().endswith("alive")
    assert [p.name for p in tmp_path.rglob("*") if not p.is_dir()] == []
