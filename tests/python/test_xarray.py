"""One box, one Dataset: galevox.open_dataset of any of its files equals
Box.to_xarray(), and the .nc file's own attributes carry the metadata."""

import json
import os
import subprocess

import netCDF4
import numpy as np
import pytest
import xarray as xr

import galevox

GRID = dict(shape=(32, 8, 4), spacing=(2.0, 3.0, 4.0), seed=7)
STANDARD = dict(model="NTM", turbine_class="I", category="B", hub_speed=11.4, hub_height=150.0)


def without_files(metadata):
    return {k: v for k, v in metadata.items() if k != "files"}


def convert(folder, *args):
    """Runs galevox convert in folder."""
    result = subprocess.run([os.environ["GALEVOX_CLI"], "convert", *args], cwd=folder,
                            capture_output=True, text=True, check=False)
    assert result.returncode == 0, result.stderr


@pytest.fixture(scope="module")
def saved(tmp_path_factory):
    """A scaled design-standard box saved as raw and netCDF: the box and its folder."""
    folder = tmp_path_factory.mktemp("box")
    box = galevox.generate(**GRID, design_standard=galevox.design_standard(**STANDARD))
    box.scale_to_sigma()
    box.save(folder, formats=("raw", "netcdf"))
    return box, folder


@pytest.mark.parametrize("name", ["box_u.nc", "box_u.json", "box_u.txt"])
def test_every_file_of_a_box_opens_as_the_boxs_dataset(saved, name):
    box, folder = saved
    ds = galevox.open_dataset(folder / name)
    assert ds.identical(box.to_xarray())
    assert ds.identical(galevox.load(folder / "box_u.json").to_xarray())
    assert list(ds.data_vars) == ["uvel", "vvel", "wvel"]
    assert ds.uvel.dtype == np.float32 and ds.uvel.dims == ("x", "y", "z")
    assert ds.uvel.attrs["units"] == "m s-1"
    assert (ds.x.attrs["units"], ds.z.attrs["axis"], ds.z.attrs["positive"]) == ("m", "Z", "up")


# (x, y, z) asked for, and the raw indices (i, j, k) of the nearest node: y
# ascends from -10.5 in steps of 3 while raw j = 0 is at +10.5; z is 144..156.
NEAREST = [((0.0, 0.1, 150.5), (0, 3, 2)), ((0.9, -0.2, 149.0), (0, 4, 1)),
           ((9.2, 10.4, 143.0), (5, 0, 0)), ((62.0, -10.0, 157.0), (31, 7, 3)),
           ((30.9, -4.0, 148.1), (15, 5, 1))]


@pytest.mark.parametrize("point,raw", NEAREST, ids=str)
def test_sel_nearest_finds_the_raw_node(saved, point, raw):
    box, folder = saved
    ds = galevox.open_dataset(folder / "box_u.nc")
    x, y, z = point
    i, j, k = raw
    picked = ds.sel(x=x, y=y, z=z, method="nearest")
    for name, component in zip(("uvel", "vvel", "wvel"), (box.u, box.v, box.w)):
        assert picked[name].item() == component[i, j, k], name


def test_the_nc_attributes_hold_the_metadata_for_any_netcdf_reader(saved):
    box, folder = saved
    metadata = json.loads((folder / "box_u.json").read_text())
    with xr.open_dataset(folder / "box_u.nc") as ds:
        attrs = ds.attrs
        assert json.loads(attrs["galevox_metadata"]) == without_files(metadata)
        assert (attrs["seed"], attrs["nx"], attrs["hub_speed"], attrs["hub_height"]) == (
            7, 32, 11.4, 150.0)
        assert attrs["shear_exponent"] == 0.2 and attrs["dt"] == 2.0 / 11.4 == box.dt
        assert (attrs["design_standard_model"], attrs["design_standard_category"],
                attrs["design_standard_turbine_class"]) == ("NTM", "B", "I")
        assert attrs["scaling_method"] == "sigma1"
        scaling = metadata["scaling"]
        for key in ("targets", "factors", "sigma_before", "sigma_after"):
            name = key if key.startswith("sigma") else f"scaling_{key}"
            assert list(attrs[name]) == scaling[key], name
        assert attrs["tool"] == f"galevox {galevox.__version__}"
        assert "scaling_factors" in attrs["comment"]
    with netCDF4.Dataset(folder / "box_u.nc") as nc:
        assert list(nc.dimensions) == ["ndim", "nx", "ny", "nz"]
        assert nc["uvel"].dimensions == ("nx", "ny", "nz")
        nc.set_auto_mask(False)
        assert np.array_equal(nc["wvel"][:].view(np.uint32), box.w[:, ::-1, :].view(np.uint32))


def test_a_plain_box_has_no_hub_scaling_or_design_standard_attributes(tmp_path):
    box = galevox.generate(**GRID)
    box.save(tmp_path, formats=("netcdf",))
    with netCDF4.Dataset(tmp_path / "box_u.nc") as nc:
        names = set(nc.ncattrs())
    assert {"nx", "seed", "alfaeps", "tool", "galevox_metadata"} <= names
    assert not names & {"hub_speed", "dt", "shear_exponent", "scaling_method"}
    assert not any(n.startswith("design_standard") for n in names)
    ds = galevox.open_dataset(tmp_path / "box_u.nc")
    assert ds.identical(box.to_xarray())
    np.testing.assert_array_equal(ds.z, [0.0, 4.0, 8.0, 12.0])


@pytest.mark.parametrize("into", ["own folder", "other folder"])
def test_a_conversion_carries_the_source_boxs_metadata(saved, tmp_path, into):
    _, folder = saved
    source = tmp_path / "box"
    source.mkdir()
    for name in ("box_u.bin", "box_v.bin", "box_w.bin", "box_u.txt", "box_u.json"):
        (source / name).write_bytes((folder / name).read_bytes())
    out = source if into == "own folder" else tmp_path / "out"
    convert(source, "--to", "netcdf", *(["--out-dir", str(out)] if out != source else []),
            "box_u.json")
    converted = galevox.open_dataset(out / "box_u.nc")
    assert converted.identical(galevox.load(source / "box_u.json").to_xarray())
    assert converted.identical(galevox.open_dataset(folder / "box_u.nc"))
    assert json.loads(converted.attrs["galevox_metadata"])["command"].startswith(
        "galevox.generate(")


def test_a_hub_given_to_convert_is_the_files_hub(tmp_path):
    box = galevox.generate(**GRID)
    box.save(tmp_path)
    convert(tmp_path, "--to", "netcdf", "--hub-speed", "8", "--hub-height", "90", "box_u.json")
    ds = galevox.open_dataset(tmp_path / "box_u.nc")
    assert (ds.attrs["hub_speed"], ds.attrs["hub_height"], ds.attrs["dt"]) == (8.0, 90.0, 0.25)
    assert json.loads(ds.attrs["galevox_metadata"])["hub"]["height"] == 90.0
    np.testing.assert_array_equal(ds.z, [84.0, 88.0, 92.0, 96.0])
    np.testing.assert_array_equal(ds.uvel.values, box.u[:, ::-1, :])


@pytest.mark.parametrize("name,error,message", [
    ("missing.nc", FileNotFoundError, "missing.nc"),
    ("missing_u.json", FileNotFoundError, "missing_u.json"),
    ("missing_u.txt", FileNotFoundError, "missing_u.txt"),
    ("plain.nc", ValueError, r"has no galevox_metadata attribute\); open it with xarray"),
], ids=str)
def test_open_dataset_errors(tmp_path, name, error, message):
    xr.Dataset({"uvel": (("nx",), np.zeros(2, np.float32))}).to_netcdf(tmp_path / "plain.nc")
    with pytest.raises(error, match=message):
        galevox.open_dataset(tmp_path / name)


def metadata_with(saved, entry="grid", **values):
    """The saved box's galevox_metadata with values of an entry (its grid) replaced."""
    with netCDF4.Dataset(saved[1] / "box_u.nc") as nc:
        metadata = json.loads(nc.galevox_metadata)
    metadata[entry].update(values)
    return json.dumps(metadata)


def write_hostile(path, saved, metadata=None, shape=None, skip=(), dtype=np.float32,
                  compress=False, write=True, fletcher32=False):
    """A .nc file laid out as the saved box's, with one thing changed: its
    galevox_metadata text (or any attribute value), the velocities' shape,
    a variable left out, the velocities' type, their deflation, or their
    values never written (declared only)."""
    box, folder = saved
    shape = shape or box.shape
    with netCDF4.Dataset(folder / "box_u.nc") as source:
        text = source.galevox_metadata
        coordinates = {name: source[name][:] for name in ("x", "y", "z")}
    with netCDF4.Dataset(path, "w") as nc:
        for name, size in zip(("nx", "ny", "nz"), shape):
            nc.createDimension(name, size)
        nc.setncattr("galevox_metadata", text if metadata is None else metadata)
        for name, values in coordinates.items():
            if name not in skip:
                size = nc.dimensions["n" + name].size
                nc.createVariable(name, "f8", ("n" + name,))[:] = \
                    values if size == len(values) else np.arange(size, dtype=np.float64)
        for name, values in zip(("uvel", "vvel", "wvel"), (box.u, box.v, box.w)):
            if name in skip:
                continue
            var = nc.createVariable(name, dtype, ("nx", "ny", "nz"), zlib=compress,
                                    fletcher32=fletcher32,
                                    chunksizes=(1, shape[1], shape[2]))
            if write:
                var[:] = values[:, ::-1, :] if shape == box.shape else np.zeros(shape, dtype)


HOSTILE = [
    ("not netcdf", b"not a netCDF file\n", r"not a netCDF file \(NetCDF: Unknown file format\)"),
    ("netcdf header only", b"CDF\x05" + bytes(60), r"not a netCDF file"),
    ("metadata a number", dict(metadata=5), r"its galevox_metadata attribute is not text"),
    ("metadata not json", dict(metadata="{"), r"galevox_metadata attribute: not a metadata file "
                                              r"of a box: not JSON"),
    ("metadata a list", dict(metadata="[]"), r"galevox_metadata attribute: not a metadata file "
                                             r"of a box \(its \"format\""),
    ("metadata nested deep", dict(metadata="[" * 100000 + "]" * 100000),
     r"galevox_metadata attribute: not a metadata file"),
    ("unknown key nested deep", "nested key",
     r"its galevox_metadata attribute nests deeper than a box's metadata"),
    ("grid of one count", "short grid", r"galevox_metadata attribute: .*grid.n"),
    # A hub no run records: a time step of inf or below 0.
    ("hub speed 0", "hub speed 0", r"galevox_metadata attribute: not a valid metadata file: "
                                   r"\"hub.speed\" is 0.0, not a number above 0"),
    ("no uvel", dict(skip=("uvel",)), r"has no variable uvel"),
    ("no z", dict(skip=("z",)), r"has no variable z"),
    ("velocities of another shape", dict(shape=(16, 8, 4)),
     r"uvel lies on \('nx', 'ny', 'nz'\) of shape \(16, 8, 4\); its galevox_metadata records "
     r"\('nx', 'ny', 'nz'\) of shape \(32, 8, 4\)"),
    ("velocities as float64", dict(dtype=np.float64), r"uvel holds float64, not float32"),
    ("huge grid declared", "huge",
     r"its velocities declare a 4096x2048x2048 grid, which needs at least 206158430208 bytes "
     r"of the file; it has"),
    ("damaged chunk", "damaged chunk", r"its variables cannot be read \(NetCDF: HDF error\)"),
    ("huge grid declared deflated", "huge deflated",
     r"4096x2048x2048 grid, which needs at least 199765923 bytes"),
]


@pytest.mark.parametrize("target, error, message", [
    ("/dev/zero", ValueError, r"not a regular file"),
    (".", IsADirectoryError, r"Is a directory"),
], ids=["device", "folder"])
def test_open_dataset_of_a_nc_name_that_is_no_file(tmp_path, target, error, message):
    os.symlink(os.path.abspath(target), tmp_path / "box_u.nc")
    with pytest.raises(error, match=message):
        galevox.open_dataset(tmp_path / "box_u.nc")


@pytest.mark.parametrize("change, message", [h[1:] for h in HOSTILE], ids=[h[0] for h in HOSTILE])
def test_open_dataset_refuses_hostile_netcdf_files(saved, tmp_path, change, message):
    path = tmp_path / "hostile.nc"
    if isinstance(change, bytes):
        path.write_bytes(change)
    elif isinstance(change, dict):
        write_hostile(path, saved, **change)
    elif change == "nested key":
        text = metadata_with(saved).rstrip()
        write_hostile(path, saved, metadata=text[:-1] + ', "notes": ' + "[" * 100000 +
                      "]" * 100000 + "}")
    elif change == "hub speed 0":
        write_hostile(path, saved, metadata=metadata_with(saved, "hub", speed=0.0))
    elif change == "damaged chunk":
        # The first plane of u as stored, its checksum beside it: one byte
        # changed makes the chunk unreadable.
        write_hostile(path, saved, fletcher32=True)
        data = bytearray(path.read_bytes())
        at = data.find(np.ascontiguousarray(saved[0].u[0, ::-1, :]).tobytes())
        assert at > 0
        data[at] ^= 0xFF
        path.write_bytes(bytes(data))
    elif change == "short grid":
        write_hostile(path, saved, metadata=metadata_with(saved, n=[32]))
    elif change.startswith("huge"):
        huge = (4096, 2048, 2048)
        write_hostile(path, saved, metadata=metadata_with(saved, n=list(huge)), shape=huge,
                      compress=change.endswith("deflated"), write=False)
        assert path.stat().st_size < 100_000
    with pytest.raises(ValueError, match=message):
        galevox.open_dataset(path)


def test_a_rewritten_netcdf_file_of_the_box_opens_as_the_box(saved, tmp_path):
    """The writer of the hostile files, changing nothing, gives the box."""
    write_hostile(tmp_path / "same.nc", saved)
    assert galevox.open_dataset(tmp_path / "same.nc").uvel.equals(saved[0].to_xarray().uvel)
