"""save writes what the command line writes; load reads it back into memory."""

import json
import os
import subprocess
import sys
from pathlib import Path

import numpy as np
import pytest

import galevox
from conftest import cli_arguments, sha256

CASE = dict(shape=(32, 16, 8), spacing=(1.37, 0.1, 2.0), alpha_eps=0.05, length_scale=29.4,
            gamma=3.9, seed=5)
NAMES = ["--u", "box_u.bin", "--v", "box_v.bin", "--w", "box_w.bin"]
STANDARD = dict(turbine_class="II", category="A", model="ETM", hub_speed=9.0, hub_height=80.0)
STANDARD_ARGS = ["--turbine-class", "II", "--turbulence-category", "A", "--turbulence-model",
                 "ETM", "--hub-speed", "9.0", "--hub-height", "80.0"]


def without(metadata, *keys):
    return {k: v for k, v in metadata.items() if k not in keys}


@pytest.mark.parametrize("standard", [False, True], ids=["tensor", "design-standard"])
def test_save_writes_the_cli_files(standard, cli, tmp_path, monkeypatch):
    # The info file records the names as given: the same relative folder for both.
    (tmp_path / "ours").mkdir()
    (tmp_path / "theirs").mkdir()
    ours, theirs = tmp_path / "ours" / "out", tmp_path / "theirs" / "out"
    monkeypatch.chdir(tmp_path / "ours")
    if standard:
        grid = dict(shape=CASE["shape"], spacing=CASE["spacing"], seed=5)
        box = galevox.generate(**grid, design_standard=galevox.design_standard(**STANDARD))
        cli(theirs.parent, *cli_arguments(**grid), *STANDARD_ARGS, *NAMES, "--out-dir", "out")
        extra = ["box_u_inflowwind.dat"]
    else:
        box = galevox.generate(**CASE)
        cli(theirs.parent, *cli_arguments(**CASE), *NAMES, "--out-dir", "out")
        extra = []
    metadata_path = box.save("out", stem="box")
    written = sorted(p.name for p in ours.iterdir())
    assert written == sorted(p.name for p in theirs.iterdir())
    for name in ["box_u.bin", "box_v.bin", "box_w.bin", "box_u.txt", *extra]:
        assert (ours / name).read_bytes() == (theirs / name).read_bytes(), name

    metadata = json.loads((ours / "box_u.json").read_text())
    assert metadata_path == "out/box_u.json"
    assert set(metadata["files"]) == {"u", "v", "w", "info"} | ({"inflowwind"} if extra else set())
    for entry in metadata["files"].values():
        assert entry["sha256"] == sha256(ours / entry["name"])
        assert entry["bytes"] == (ours / entry["name"]).stat().st_size
    cli_metadata = json.loads((theirs / "box_u.json").read_text())
    assert without(metadata, "command") == without(cli_metadata, "command")
    assert metadata["command"].startswith("galevox.generate(")
    assert box.parameters == metadata


def test_save_in_other_formats_matches_the_cli(cli, tmp_path, monkeypatch):
    (tmp_path / "ours").mkdir()
    (tmp_path / "theirs").mkdir()
    monkeypatch.chdir(tmp_path / "ours")
    grid = dict(shape=CASE["shape"], spacing=CASE["spacing"], seed=5)
    box = galevox.generate(**grid, design_standard=galevox.design_standard(**STANDARD))
    box.save("out", stem="box", formats=("bts", "wnd", "netcdf"), compress=True)
    cli(tmp_path / "theirs", *cli_arguments(**grid), *STANDARD_ARGS, *NAMES, "--out-dir", "out",
        "--format", "bts,wnd,netcdf", "--compress")
    ours, theirs = tmp_path / "ours" / "out", tmp_path / "theirs" / "out"
    written = ["box_u.bts", "box_u.nc", "box_u.sum", "box_u.wnd", "box_u_inflowwind_bts.dat",
               "box_u_inflowwind_wnd.dat"]
    assert sorted(p.name for p in ours.iterdir()) == sorted(written + ["box_u.json"])
    for name in written:
        if name != "box_u.nc":
            assert (ours / name).read_bytes() == (theirs / name).read_bytes(), name
    # The .nc files hold the metadata, whose command is each front end's own.
    datasets = [galevox.open_dataset(folder / "box_u.nc") for folder in (ours, theirs)]
    metadata = [json.loads(ds.attrs.pop("galevox_metadata")) for ds in datasets]
    assert without(metadata[0], "command") == without(metadata[1], "command")
    assert datasets[0].identical(datasets[1])
    with pytest.raises(ValueError, match="unknown format"):
        box.save("out", formats=("grib",))


# save's refusals: the arguments beside the folder, and the start of the message.
SAVE_REFUSED = [
    (dict(formats=("grib",)), "formats: unknown format"),
    (dict(stem="../x"), "stem: '../x' holds a folder"),
    (dict(stem="inner/x"), "stem: 'inner/x' holds a folder"),
    (dict(stem="/tmp/x"), "stem: '/tmp/x' holds a folder"),
    (dict(stem=os.fsdecode(b"x\xff")), "stem: 'x\\udcff' is not valid UTF-8"),
    (dict(stem="a\tb"), "stem: The u file name contains a control character"),
]


@pytest.mark.parametrize("arguments,message", SAVE_REFUSED, ids=str)
@pytest.mark.parametrize("folder_exists", [False, True], ids=["new-folder", "old-folder"])
def test_refused_save_leaves_the_folders_as_they_were(arguments, message, folder_exists,
                                                      tmp_path):
    box = galevox.generate(**CASE)
    folder = tmp_path / "out" / "inner"
    if folder_exists:
        folder.mkdir(parents=True)
    with pytest.raises(ValueError) as refused:
        box.save(folder, **arguments)
    assert str(refused.value).startswith(message)
    assert [p.relative_to(tmp_path) for p in tmp_path.rglob("*")] == \
        ([Path("out"), Path("out/inner")] if folder_exists else [])


@pytest.mark.parametrize("folder", [b"out\xff", os.fsdecode(b"out\xff")], ids=["bytes", "str"])
def test_names_that_are_not_utf8_are_refused(folder, tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    box = galevox.generate(**CASE)
    with pytest.raises(ValueError, match=r"^folder: .* is not valid UTF-8"):
        box.save(folder)
    assert not list(tmp_path.iterdir())
    name = os.fsencode("box_u.json") if isinstance(folder, bytes) else "box_u.json"
    with pytest.raises(ValueError, match=r"^path: .* is not valid UTF-8"):
        galevox.load(os.path.join(folder, name))


def test_utf8_folder_as_bytes_is_written(tmp_path):
    folder = os.fsencode(tmp_path / "vindkast-å")
    metadata_path = galevox.generate(**CASE).save(folder)
    assert metadata_path == os.path.join(os.fsdecode(folder), "box_u.json")
    assert galevox.load(metadata_path).parameters["files"]["u"]["name"].endswith("box_u.bin")


def test_parameters_before_saving_match_the_saved_metadata(tmp_path):
    box = galevox.generate(**CASE)
    before = box.parameters
    assert before["files"] == {}
    box.save(tmp_path)
    assert without(box.parameters, "files") == without(before, "files")


@pytest.mark.parametrize("opened", ["box_u.json", "box_u.txt"])
def test_load_of_a_cli_box_equals_generate(opened, cli, tmp_path):
    cli(tmp_path, *cli_arguments(**CASE), *NAMES)
    box = galevox.generate(**CASE)
    loaded = galevox.load(tmp_path / opened)
    for ours, theirs in zip((box.u, box.v, box.w), (loaded.u, loaded.v, loaded.w)):
        assert not isinstance(theirs, np.memmap)
        assert not theirs.flags.writeable
        assert theirs.shape == CASE["shape"]
        assert np.array_equal(ours, theirs)
    assert loaded.spacing == box.spacing
    assert loaded.parameters["tensor"] == box.parameters["tensor"]
    assert loaded.parameters["seed"] == 5


# Run in a child interpreter, so that a fault (SIGBUS from a mapped file)
# fails the test instead of ending the test run.
CHANGED_AFTER_LOAD = """
import os, sys
import numpy as np
import galevox
folder, change = sys.argv[1], sys.argv[2]
box = galevox.load(os.path.join(folder, "box_u.json"))
before = np.asarray(box)
for c in "uvw":
    path = os.path.join(folder, f"box_{c}.bin")
    if change == "truncated":
        os.truncate(path, 0)
    elif change == "rewritten in place":
        with open(path, "r+b") as f:
            f.write(np.ones(before[0].size, np.float32).tobytes())
    else:
        os.remove(path)
assert np.array_equal(np.asarray(box), before)
assert all(np.isfinite(box.sigma))
print("unchanged")
"""


@pytest.mark.parametrize("change", ["truncated", "rewritten in place", "removed"])
def test_a_loaded_box_is_unchanged_by_later_changes_to_its_files(change, cli, tmp_path):
    cli(tmp_path, *cli_arguments(**CASE), *NAMES)
    result = subprocess.run([sys.executable, "-c", CHANGED_AFTER_LOAD, str(tmp_path), change],
                            capture_output=True, text=True, check=False)
    assert (result.returncode, result.stdout) == (0, "unchanged\n"), result.stderr


# A child that loads the box with 8 MB of address space to spare: less than
# one 16 MB component.
SHORT_OF_MEMORY = """
import resource, sys
import galevox
with open("/proc/self/status") as f:
    used = next(int(l.split()[1]) * 1024 for l in f if l.startswith("VmSize:"))
resource.setrlimit(resource.RLIMIT_AS, (used + (8 << 20), resource.RLIM_INFINITY))
try:
    galevox.load(sys.argv[1])
except MemoryError as error:
    print(error)
"""


def test_load_short_of_memory_says_how_much_it_needs(cli, tmp_path):
    cli(tmp_path, "--nx", "1024", "--ny", "64", "--nz", "64", *NAMES)
    result = subprocess.run([sys.executable, "-c", SHORT_OF_MEMORY, str(tmp_path / "box_u.json")],
                            capture_output=True, text=True, check=False)
    assert result.stdout == (f"{tmp_path / 'box_u.json'}: cannot allocate the box's components "
                             f"of 50331648 bytes (12·nx·ny·nz)\n"), result.stderr


def test_load_refuses_a_truncated_component(cli, tmp_path):
    cli(tmp_path, *cli_arguments(**CASE), *NAMES)
    with open(tmp_path / "box_v.bin", "r+b") as f:
        f.truncate(100)
    with pytest.raises(ValueError, match="box_v.bin"):
        galevox.load(tmp_path / "box_u.json")


def test_load_of_a_missing_file_is_file_not_found(tmp_path):
    for name in ("box_u.json", "box_u.txt"):
        with pytest.raises(FileNotFoundError) as missing:
            galevox.load(tmp_path / name)
        assert missing.value.filename == str(tmp_path / name)


def test_load_of_a_missing_component_is_file_not_found(cli, tmp_path):
    cli(tmp_path, *cli_arguments(**CASE), *NAMES)
    (tmp_path / "box_w.bin").unlink()
    with pytest.raises(FileNotFoundError, match="cannot read the w file"):
        galevox.load(tmp_path / "box_u.json")


def edit_metadata(path, change):
    metadata = json.loads(path.read_text())
    change(metadata)
    path.write_text(json.dumps(metadata, indent=2))


def test_load_refuses_a_metadata_file_without_grid(cli, tmp_path):
    cli(tmp_path, *cli_arguments(**CASE), *NAMES)
    edit_metadata(tmp_path / "box_u.json", lambda m: m.pop("grid"))
    for opened in ("box_u.json", "box_u.txt"):
        with pytest.raises(ValueError) as refused:
            galevox.load(tmp_path / opened)
        assert str(refused.value) == (f"{tmp_path / 'box_u.json'}: not a valid metadata file: "
                                      f"it lacks \"grid\"")


@pytest.mark.parametrize("role,name,message", [
    ("info", "../victim/box_u.txt", "lies outside the metadata file's folder"),
    ("u", "{victim}/box_u.bin", "is absolute"),
    ("v", "../victim/box_v.bin", "lists the v file {victim}/box_v.bin, but the info file"),
    ("u", "box_v.bin", "lists the u file {attack}/box_v.bin, but the info file"),
], ids=["info-elsewhere", "absolute-u", "v-elsewhere", "v-as-u"])
def test_load_refuses_names_outside_the_box(role, name, message, cli, tmp_path):
    victim, attack = tmp_path / "victim", tmp_path / "attack"
    for folder, seed in ((victim, 5), (attack, 6)):
        folder.mkdir()
        cli(folder, *cli_arguments(**dict(CASE, seed=seed)), *NAMES)
    filled = dict(victim=victim, attack=attack)

    def point(metadata):
        metadata["files"][role]["name"] = name.format(**filled)

    edit_metadata(attack / "box_u.json", point)
    for opened in ("box_u.json", "box_u.txt"):
        with pytest.raises(ValueError, match="^" + str(attack / "box_u.json")) as refused:
            galevox.load(attack / opened)
        assert message.format(**filled) in str(refused.value)


def test_load_checks_every_components_sha256(cli, tmp_path):
    cli(tmp_path, *cli_arguments(**CASE), *NAMES)
    with open(tmp_path / "box_w.bin", "r+b") as f:
        first = f.read(1)
        f.seek(0)
        f.write(bytes([first[0] ^ 1]))
    for opened in ("box_u.json", "box_u.txt"):
        with pytest.raises(ValueError, match="box_w.bin: its SHA-256 differs"):
            galevox.load(tmp_path / opened)


def test_load_of_components_in_several_folders(cli, tmp_path):
    for sub in ("uu", "vv", "ww"):
        (tmp_path / "s2" / sub).mkdir(parents=True)
    cli(tmp_path, *cli_arguments(**CASE), "--out-dir", "s2", "--u", "uu/x_u.bin", "--v",
        "vv/x_v.bin", "--w", "ww/x_w.bin")
    (tmp_path / "s2").rename(tmp_path / "moved")
    box = galevox.generate(**CASE)
    for opened in ("x_u.json", "x_u.txt"):
        loaded = galevox.load(tmp_path / "moved" / "uu" / opened)
        assert loaded.parameters["files"]["v"]["name"] == "../vv/x_v.bin"
        for ours, theirs in zip((box.u, box.v, box.w), (loaded.u, loaded.v, loaded.w)):
            assert np.array_equal(ours, theirs)


def test_load_refuses_an_info_file_that_disagrees_with_its_metadata_file(cli, tmp_path):
    cli(tmp_path, *cli_arguments(**CASE), *NAMES)
    info = tmp_path / "box_u.txt"
    lines = info.read_text().splitlines(keepends=True)
    lines[10] = lines[10].replace("Length box : 4.384000015E+01", "Length box : 8.768000031E+01")
    info.write_text("".join(lines))
    for opened in ("box_u.json", "box_u.txt"):
        with pytest.raises(ValueError) as refused:
            galevox.load(tmp_path / opened)
        assert str(refused.value).startswith(
            f"{info}: line 11: Length box 87.68, but the metadata file "
            f"{tmp_path / 'box_u.json'} records grid.extent[0] 43.84")


def test_load_of_an_info_file_gives_the_metadata_beside_it(cli, tmp_path):
    cli(tmp_path, *cli_arguments(**CASE), *NAMES)
    from_info = galevox.load(tmp_path / "box_u.txt")
    assert from_info.parameters == json.loads((tmp_path / "box_u.json").read_text())
    assert from_info.spacing == galevox.load(tmp_path / "box_u.json").spacing
    (tmp_path / "box_u.json").unlink()
    alone = galevox.load(tmp_path / "box_u.txt")
    assert alone.parameters["files"] == {}
    assert alone.spacing == from_info.spacing


@pytest.mark.parametrize("scaling,cli_scaling", [
    (dict(targets=(1.2, 0.9, 0.6)), ["--target-sigma", "1.2,0.9,0.6"]),
    (dict(), ["--scale-to-sigma"]),
], ids=["per-component", "sigma1"])
def test_scaling_matches_the_cli(scaling, cli_scaling, cli, tmp_path):
    grid = dict(shape=(64, 16, 16), spacing=(2.0, 2.0, 2.0), seed=4)
    box = galevox.generate(**grid, design_standard=galevox.design_standard(**STANDARD))
    unscaled_u = box.u.copy()
    view = box.u
    box.scale_to_sigma(**scaling)
    cli(tmp_path, *cli_arguments(**grid), *STANDARD_ARGS, *NAMES, *cli_scaling)
    for name, array in zip("uvw", (box.u, box.v, box.w)):
        assert np.ascontiguousarray(array).tobytes() == (tmp_path / f"box_{name}.bin").read_bytes()
    assert not np.array_equal(view, unscaled_u)  # the earlier view shows the scaled buffer
    cli_record = json.loads((tmp_path / "box_u.json").read_text())["scaling"]
    assert box.parameters["scaling"] == cli_record
    with pytest.raises(ValueError, match="scaled already"):
        box.scale_to_sigma(**scaling)


def test_sigma1_scaling_needs_a_design_standard():
    box = galevox.generate(**CASE)
    with pytest.raises(ValueError) as refused:
        box.scale_to_sigma()
    assert str(refused.value) == (
        "scale_to_sigma() scales u to sigma1 of the design-standard route; give model and its "
        "inputs, or three target sigmas with targets")


def test_to_xarray_coordinates():
    grid = dict(shape=(16, 8, 4), spacing=(1.5, 2.0, 3.0), seed=2)
    plain = galevox.generate(**grid).to_xarray()
    hub = galevox.generate(**grid, hub_speed=10.0, hub_height=90.0)
    ds = hub.to_xarray()
    assert ds.uvel.dims == ("x", "y", "z")
    np.testing.assert_array_equal(ds.x, 1.5 * np.arange(16))
    np.testing.assert_array_equal(ds.y, -7.0 + 2.0 * np.arange(8))
    np.testing.assert_array_equal(ds.z, [85.5, 88.5, 91.5, 94.5])
    np.testing.assert_array_equal(plain.z, [0.0, 3.0, 6.0, 9.0])
    # y ascends, so the raw files' lateral index is reversed.
    np.testing.assert_array_equal(ds.vvel.values[:, 0, :], hub.v[:, 7, :])
    np.testing.assert_array_equal(ds.wvel.sel(y=7.0).values, hub.w[:, 0, :])
    assert json.loads(ds.attrs["galevox_metadata"]) == without(hub.parameters, "files")


@pytest.mark.parametrize("seed", [1, 2, 31])
def test_shear_orders_the_standard_deviations(seed):
    # The lateral extent (64 m) is several L, so that u keeps its low wave numbers.
    box = galevox.generate(shape=(512, 32, 32), spacing=(2.0, 2.0, 2.0), length_scale=10.0,
                           gamma=3.9, seed=seed)
    su, sv, sw = (float(np.std(a, dtype=np.float64)) for a in (box.u, box.v, box.w))
    assert su > sv > sw > 0


@pytest.mark.parametrize("stem_bytes, written", [(246, True), (250, False)],
                         ids=["longest-fits", "too-long"])
def test_save_writes_names_up_to_the_file_systems_limit(stem_bytes, written, tmp_path):
    # <stem>_u.json must fit 255 bytes; its hidden temporary name need not.
    box = galevox.generate(shape=(8, 4, 4), spacing=(1.0, 1.0, 1.0), seed=3)
    stem = "s" * stem_bytes
    if written:
        box.save(tmp_path / "out", stem=stem)
        assert sorted(p.name for p in (tmp_path / "out").iterdir()) == [
            stem + suffix for suffix in ("_u.bin", "_u.json", "_u.txt", "_v.bin", "_w.bin")]
    else:
        with pytest.raises(ValueError, match="a file system allows at most 255 bytes a name"):
            box.save(tmp_path / "out", stem=stem)
        assert not (tmp_path / "out").exists()
