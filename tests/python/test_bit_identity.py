"""generate gives the bytes the command line writes for the same typed numbers."""

import numpy as np
import pytest

import galevox
from conftest import cli_arguments

CASES = [
    dict(shape=(64, 32, 32), spacing=(2.0, 2.0, 2.0)),
    dict(shape=(64, 16, 16), spacing=(0.1, 0.1, 0.1), seed=11),
    dict(shape=(32, 16, 32), spacing=(1.37, 0.1, 2.0), alpha_eps=0.05, length_scale=29.4,
         gamma=3.9, seed=7),
    dict(shape=(128, 8, 16), spacing=(1 / 3, 0.7, 1.37), alpha_eps=2.5e-3, length_scale=120.0,
         gamma=0.0, seed=-5, high_frequency_compensation=False),
    dict(shape=(16, 32, 8), spacing=(12.5, 1.37, 0.55), gamma=-1.25, seed=2**31 - 1),
]


def component_bytes(array):
    return np.ascontiguousarray(array).tobytes()


@pytest.mark.parametrize("case", CASES, ids=lambda case: "-".join(map(str, case["shape"])))
def test_generate_matches_cli_files(case, cli, tmp_path):
    box = galevox.generate(**case)
    cli(tmp_path, *cli_arguments(**case), "--u", "u.bin", "--v", "v.bin", "--w", "w.bin")
    for name, array in zip("uvw", (box.u, box.v, box.w)):
        assert component_bytes(array) == (tmp_path / f"{name}.bin").read_bytes(), name


def test_design_standard_matches_cli_route(cli, tmp_path):
    standard = galevox.design_standard(turbine_class="I", category="B", model="NTM",
                                       hub_speed=11.4, hub_height=150.0)
    cli(tmp_path, "--nx", "64", "--ny", "16", "--nz", "16", "--seed", "1", "--turbine-class", "I",
        "--turbulence-category", "B", "--turbulence-model", "NTM", "--hub-speed", "11.4",
        "--hub-height", "150")
    expected = (tmp_path / "test_u.bin").read_bytes()
    shape, spacing = (64, 16, 16), (2.0, 2.0, 2.0)
    routed = galevox.generate(shape=shape, spacing=spacing, design_standard=standard, seed=1)
    typed = galevox.generate(shape=shape, spacing=spacing, **standard.tensor, seed=1)
    assert component_bytes(routed.u) == expected
    assert component_bytes(typed.u) == expected
    assert routed.parameters["design_standard"]["sigma1"] == standard.sigma1
    assert routed.parameters["hub"]["height"] == 150.0


# Arguments as numpy scalars and arrays, and the same values as typed: a
# float32 stands for its shortest text, as 0.1 for np.float32(0.1).
NUMPY_TYPED = [
    (dict(shape=np.array([32, 16, 8]), spacing=np.array([1.37, 0.1, 0.7], dtype=np.float32),
          seed=np.int64(7), threads=np.int64(1), high_frequency_compensation=np.bool_(False)),
     dict(shape=(32, 16, 8), spacing=(1.37, 0.1, 0.7), seed=7, threads=1,
          high_frequency_compensation=False)),
    (dict(shape=(np.int32(16), np.uint16(8), np.int8(8)), spacing=(2.0, 2.0, 2.0),
          alpha_eps=np.float32(0.05), length_scale=np.float32(29.4), gamma=np.float16(3.9),
          hub_speed=np.float32(11.4), hub_height=np.float64(90.5),
          shear_exponent=np.float32(0.14)),
     dict(shape=(16, 8, 8), spacing=(2.0, 2.0, 2.0), alpha_eps=0.05, length_scale=29.4,
          gamma=3.9, hub_speed=11.4, hub_height=90.5, shear_exponent=0.14)),
]


@pytest.mark.parametrize("numpy_typed,typed", NUMPY_TYPED, ids=["grid", "tensor-and-hub"])
def test_numpy_arguments_give_the_typed_box(numpy_typed, typed):
    ours, theirs = galevox.generate(**numpy_typed), galevox.generate(**typed)
    for a, b in zip((ours.u, ours.v, ours.w), (theirs.u, theirs.v, theirs.w)):
        assert component_bytes(a) == component_bytes(b)
    assert ours.parameters == theirs.parameters


def test_numpy_design_standard_gives_the_typed_box():
    inputs = dict(model="NTM", iref=0.14, hub_speed=11.4, hub_height=150.0)
    numpy_inputs = {k: np.float32(v) if isinstance(v, float) else v for k, v in inputs.items()}
    standard = galevox.design_standard(**numpy_inputs)
    assert standard.as_dict() == galevox.design_standard(**inputs).as_dict()
    grid = dict(shape=(32, 8, 8), spacing=(2.0, 2.0, 2.0))
    ours = galevox.generate(**grid, design_standard=standard)
    theirs = galevox.generate(**grid, design_standard=galevox.design_standard(**inputs))
    assert component_bytes(ours.u) == component_bytes(theirs.u)
    assert ours.parameters == theirs.parameters
    ours.scale_to_sigma(targets=np.array([1.2, 0.9, 0.6], dtype=np.float32))
    theirs.scale_to_sigma(targets=(1.2, 0.9, 0.6))
    assert component_bytes(ours.w) == component_bytes(theirs.w)
    assert ours.parameters == theirs.parameters
