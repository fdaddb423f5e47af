"""Constrained boxes in Python: the bytes of galevox --constraints and galevox constrain."""

import json
import os
import pathlib

import numpy as np
import pytest

import galevox

# Two points on nodes (j 2, k 3) and (j 4, k 4) of this box, 64 rows at dx / hub speed.
SERIES = pathlib.Path(__file__).resolve().parents[1] / "support" / "two_points_64x8x8.txt"
BOX = dict(shape=(64, 8, 8), spacing=(2.0, 2.0, 2.0), seed=7, hub_speed=10.0, hub_height=50.0)
CLI_BOX = ["--nx", "64", "--ny", "8", "--nz", "8", "--dx", "2", "--dy", "2", "--dz", "2",
           "--seed", "7", "--hub-speed", "10", "--hub-height", "50"]


def component_bytes(array):
    return np.ascontiguousarray(array).tobytes()


@pytest.fixture(scope="module")
def direct(tmp_path_factory, cli):
    """The command line's constrained box: its folder, stem box."""
    folder = tmp_path_factory.mktemp("direct")
    cli(folder, *CLI_BOX, "--constraints", str(SERIES), "--u", "box_u.bin", "--v", "box_v.bin",
        "--w", "box_w.bin")
    return folder


def assert_cli_bytes(box, folder):
    for name, array in zip("uvw", (box.u, box.v, box.w)):
        assert component_bytes(array) == (folder / f"box_{name}.bin").read_bytes(), name


@pytest.mark.parametrize("form", ["path", "pathlike", "time_series"])
def test_generate_with_constraints_gives_the_cli_bytes(form, direct):
    constraints = {"path": str(SERIES), "pathlike": SERIES,
                   "time_series": galevox.read_time_series(SERIES)}[form]
    box = galevox.generate(**BOX, constraints=constraints)
    assert_cli_bytes(box, direct)
    record = box.parameters["constraints"]
    assert record["points"] == 2 and record["components"] == 3
    assert record["sha256"] == galevox.read_time_series(SERIES).sha256
    assert 0.0 <= record["largest_residual"] < 1e-4


def test_constrain_of_a_generated_and_of_a_loaded_box_gives_the_cli_bytes(direct, cli,
                                                                          tmp_path):
    generated = galevox.generate(**BOX)
    unconstrained = component_bytes(generated.u)
    assert_cli_bytes(generated.constrain(SERIES), direct)
    assert component_bytes(generated.u) == unconstrained  # a new box; this one unchanged

    cli(tmp_path, *CLI_BOX, "--u", "box_u.bin", "--v", "box_v.bin", "--w", "box_w.bin")
    loaded = galevox.load(tmp_path / "box_u.json")
    constrained = loaded.constrain(galevox.read_time_series(SERIES), threads=1)
    assert_cli_bytes(constrained, direct)
    saved = constrained.save(tmp_path / "saved", stem="box")
    assert (tmp_path / "saved" / "box_u.bin").read_bytes() == (direct / "box_u.bin").read_bytes()
    assert galevox.load(saved).parameters["constraints"]["points"] == 2


def test_a_loaded_box_is_constrained_as_it_was_loaded(direct, cli, tmp_path):
    names = ["--u", "box_u.bin", "--v", "box_v.bin", "--w", "box_w.bin"]
    cli(tmp_path, *CLI_BOX, *names)
    loaded = galevox.load(tmp_path / "box_u.json")
    # Another run rewrites the folder with another seed.
    cli(tmp_path, *[("8" if a == "7" else a) for a in CLI_BOX], *names)
    assert galevox.load(tmp_path / "box_u.json").seed == 8
    constrained = loaded.constrain(SERIES)
    assert constrained.seed == 7
    assert_cli_bytes(constrained, direct)


@pytest.mark.parametrize("compensation", [True, False], ids=["hf", "no-hf"])
def test_constrain_refuses_a_box_its_edited_metadata_does_not_make(compensation, cli, tmp_path):
    cli(tmp_path, *CLI_BOX, *([] if compensation else ["--no-hf"]), "--u", "box_u.bin", "--v",
        "box_v.bin", "--w", "box_w.bin")
    metadata = tmp_path / "box_u.json"
    text = metadata.read_text()
    recorded = f'"high_frequency_compensation": {str(compensation).lower()}'
    assert recorded in text
    metadata.write_text(text.replace(
        recorded, f'"high_frequency_compensation": {str(not compensation).lower()}'))
    loaded = galevox.load(metadata)
    with pytest.raises(ValueError, match=r"box_u.json: the box made again from what its files "
                                         r"record \(seed 7, high-frequency compensation "
                                         f"{'off' if compensation else 'on'}\\) is not the "
                                         r"stored box: the SHA-256 of the remade u, v, w"):
        loaded.constrain(SERIES)


@pytest.mark.parametrize("key, value", [("speed", 0.0), ("height", -50.0)])
def test_load_refuses_a_hub_no_run_records(key, value, cli, tmp_path):
    """An edited hub would time the planes and place the series where no run could."""
    cli(tmp_path, *CLI_BOX, "--u", "box_u.bin", "--v", "box_v.bin", "--w", "box_w.bin")
    metadata = tmp_path / "box_u.json"
    recorded = json.loads(metadata.read_text())
    recorded["hub"][key] = value
    metadata.write_text(json.dumps(recorded, indent=2))
    with pytest.raises(ValueError, match=f'box_u.json: not a valid metadata file: "hub.{key}" is '
                                         f'{value}, not a number above 0'):
        galevox.load(metadata)


def without_metadata(cli, folder):
    cli(folder, *CLI_BOX, "--u", "box_u.bin", "--v", "box_v.bin", "--w", "box_w.bin")
    os.remove(folder / "box_u.json")
    return galevox.load(folder / "box_u.txt")


REFUSALS = [
    ("no hub", lambda cli, folder: galevox.generate(shape=(64, 8, 8), spacing=(2.0, 2.0, 2.0)),
     r"constraints: a constrained box needs the hub.*hub_speed and hub_height"),
    ("scaled", lambda cli, folder: scaled_box(),
     r"constraints: a constrained box cannot be scaled"),
    ("constrained", lambda cli, folder: galevox.generate(**BOX, constraints=SERIES),
     r"constraints: the box is constrained already"),
    ("loaded without metadata", without_metadata, r"box_u.txt: the box has no metadata file"),
]


def scaled_box():
    box = galevox.generate(**BOX)
    box.scale_to_sigma((1.0, 1.0, 1.0))
    return box


@pytest.mark.parametrize("make, message", [r[1:] for r in REFUSALS], ids=[r[0] for r in REFUSALS])
def test_constrain_refuses(make, message, cli, tmp_path):
    box = make(cli, tmp_path)
    with pytest.raises(ValueError, match=message):
        box.constrain(SERIES)


def test_generate_refuses_a_bad_file_before_anything_is_made(tmp_path):
    bad = tmp_path / "bad.txt"
    bad.write_text("not a time-series file\n")
    with pytest.raises(ValueError, match=r"^constraints: .*bad.txt"):
        galevox.generate(**BOX, constraints=bad)
    with pytest.raises(TypeError, match="constraints must be"):
        galevox.generate(**BOX, constraints=3)
