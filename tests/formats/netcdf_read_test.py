"""Opens the netCDF files with netCDF4 and xarray: the velocities are the raw
floats bit for bit with the lateral index reversed, the coordinates ascend,
and the attributes describe the box."""

import json
import sys
import tempfile

import netCDF4
import numpy as np
import xarray as xr

from box_setup import (DX, DY, DZ, HUB_HEIGHT, HUB_SPEED, NX, NY, NZ, SHEAR, Checks,
                       lateral_positions, node_heights, write_box)

NAMES = ("uvel", "vvel", "wvel")


def check_file(t, path, raw, hub):
    with netCDF4.Dataset(path) as ds:
        ds.set_auto_mask(False)
        t.check(ds.data_model == "NETCDF4", f"{path}: netCDF-4")
        t.check({k: len(v) for k, v in ds.dimensions.items()} ==
                {"ndim": 3, "nx": NX, "ny": NY, "nz": NZ}, f"{path}: dimensions")
        t.check(np.array_equal(ds["box_lengths"][:], [NX * DX, NY * DY, NZ * DZ]), "box_lengths")
        t.check(np.array_equal(ds["dx"][:], [DX, DY, DZ]), "dx")
        for c, name in enumerate(NAMES):
            v = ds[name]
            t.check(v.dimensions == ("nx", "ny", "nz") and v.dtype == np.float32,
                    f"{name}: float32 (nx, ny, nz)")
            t.check(v.units == "m s-1" and v.long_name, f"{name}: units and long_name")
            t.check(v.chunking() == [1, NY, NZ], f"{name}: one chunk per x-plane")
            t.check(v.filters()["zlib"] == hub, f"{name}: deflated when asked")
            values = v[:]
            t.check(np.array_equal(values.view(np.uint32), raw[c][:, ::-1, :].view(np.uint32)),
                    f"{name}: the raw floats bit for bit, y reversed")
        z = node_heights() if hub else np.arange(NZ) * DZ
        for axis, expected in (("x", np.arange(NX) * DX), ("y", lateral_positions()), ("z", z)):
            v = ds[axis]
            t.check(v.dtype == np.float64 and np.array_equal(v[:], expected), f"{axis} values")
            t.check(v.units == "m" and v.axis == axis.upper() and v.long_name,
                    f"{axis}: units, axis, long_name")
        t.check(("above ground" in ds["z"].long_name) == hub, "z says what it is measured from")
        t.check(ds.Conventions == "CF-1.8", "Conventions")
        t.check((ds.nx, ds.ny, ds.nz, ds.dx, ds.dy, ds.dz) == (NX, NY, NZ, DX, DY, DZ), "grid")
        t.check((ds.alfaeps, ds.L, ds.Gamma, ds.seed) == (1.0, 30.0, 3.0, 4711), "tensor, seed")
        t.check(ds.high_frequency_compensation == 1, "compensation")
        t.check(bool(ds.library_version), "library version")
        attrs = ds.ncattrs()
        t.check(("hub_speed" in attrs and "hub_height" in attrs) == hub, "hub attributes")
        t.check(json.loads(ds.galevox_metadata)["seed"] == 4711 and "files" not in
                json.loads(ds.galevox_metadata), "the metadata without its files")
        if hub:
            t.check((ds.hub_speed, ds.hub_height) == (HUB_SPEED, HUB_HEIGHT), "hub values")
            t.check((ds.shear_exponent, ds.dt) == (SHEAR, DX / HUB_SPEED), "exponent and dt")
            t.check((ds.design_standard_model, ds.design_standard_turbine_class,
                     ds.design_standard_category, ds.design_standard_iref) ==
                    ("NTM", "II", "B", 0.14), "design standard")
        else:
            t.check(not any(a.startswith("design_standard") for a in attrs), "no design standard")


def check_xarray(t, path, raw):
    with xr.open_dataset(path) as ds:
        t.check(dict(ds.sizes) == {"ndim": 3, "nx": NX, "ny": NY, "nz": NZ}, "xarray sizes")
        t.check(ds.uvel.dims == ("nx", "ny", "nz"), "xarray velocity dims")
        t.check(set(ds.uvel.coords) == {"x", "y", "z"}, "x, y, z attached to the velocities")
        t.check(ds.attrs["Conventions"] == "CF-1.8", "xarray global attributes")
        by_position = ds.swap_dims(nx="x", ny="y", nz="z")
        t.check(by_position.wvel.dims == ("x", "y", "z"), "dims swapped to (x, y, z)")
        i, j, k = 5, 2, 11
        point = by_position.wvel.sel(x=i * DX, y=lateral_positions()[j], z=node_heights()[k])
        t.check(point.dtype == np.float32 and point.item() == raw[2][i, NY - 1 - j, k],
                "selection by position finds raw column ny-1-j")
        t.check(np.array_equal(by_position.vvel.values, raw[1][:, ::-1, :]), "xarray values")


def main(helper):
    t = Checks()
    with tempfile.TemporaryDirectory() as folder:
        raw = write_box(helper, folder)
        check_file(t, f"{folder}/box.nc", raw, hub=True)
        check_file(t, f"{folder}/box_plain.nc", raw, hub=False)
        check_xarray(t, f"{folder}/box.nc", raw)
    return t.finish()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
