"""Boxes as xarray Datasets: one builder for boxes in memory and netCDF files.

The attributes, coordinates and variable names come from the driver's
description of the box's metadata, the one the netCDF writer uses, so a
Dataset built here and one read from a .nc file of the same box are identical.
"""

import json
import os
import stat

import numpy as np

from . import _galevox
from ._file_names import utf8_path

_DIMS = ("x", "y", "z")


def box_dataset(parameters, velocities):
    """The Dataset of a box from its metadata dict and u, v, w with y ascending.

    ``velocities`` are three (nx, ny, nz) arrays indexed as the netCDF file's
    (column j at y = -(ny-1) dy / 2 + j dy), used as they are, not copied.
    """
    xarray = _xarray("Box.to_xarray")
    description = _galevox.dataset_description(json.dumps(parameters))
    coords = {name: (name, start + np.arange(points) * step, attrs)
              for name, points, start, step, attrs in description["axes"]}
    data = {name: (_DIMS, values, attrs)
            for (name, attrs), values in zip(description["velocities"], velocities)}
    return xarray.Dataset(data, coords=coords, attrs=description["attributes"])


def open_dataset(path):
    """Opens a box as an ``xarray.Dataset``: a .nc file, a metadata or an info file.

    The Dataset is the same whichever file of a box is opened, and the same
    as ``Box.to_xarray()`` of the box (``Dataset.identical``):

    - variables ``uvel``, ``vvel``, ``wvel`` (float32, m s-1), the names of the
      netCDF file and of AMR-Wind, on the dimensions (x, y, z);
    - dimension coordinates ``x``, ``y``, ``z`` in metres: x = i dx; y ascending
      and centred on 0, so the raw files' lateral index is reversed (raw
      column ny-1-j is y index j); z the height above ground when the hub is
      known (grid centred on the hub height), else from 0 at the bottom row.
      ``ds.sel(x=100, y=0, z=150, method="nearest")`` picks the nearest node;
    - the global attributes of the netCDF file: grid, tensor, seed, hub, dt,
      shear exponent, design standard, scaling, versions, and
      ``galevox_metadata``, the metadata JSON without its ``files`` entry.

    A metadata (<stem>_u.json) or info file (<stem>_u.txt) is read as
    ``galevox.load`` reads it, into memory with every check; a .nc file is
    read into memory too.

    Raises:
        FileNotFoundError: the file does not exist (an OSError for other
            failures to read it).
        ValueError: a file that is not a galevox box, or a .nc file without
            the ``galevox_metadata`` attribute of this version's files (open
            such a file with ``xarray.open_dataset``); for a .nc file also one
            that is not netCDF, whose metadata is not a box's, whose
            variables do not lie on the recorded grid as float32 (float64
            coordinates), or whose size cannot hold that grid, checked before
            anything is read, or whose data the netCDF library cannot read
            (a damaged deflated chunk or checksum).
        ImportError: xarray (or netCDF4, for a .nc file) is not installed.
    """
    path = utf8_path("path", path)
    if os.path.splitext(path)[1] == ".nc":
        return _netcdf_dataset(path)
    from ._box import load
    return load(path).to_xarray()


# Deflate writes at least one byte per 1032 bytes of data, so a deflated
# variable cannot hold more than this many times the file's size.
_DEFLATE_RATIO = 1032
_VELOCITIES = ("uvel", "vvel", "wvel")


def _netcdf_dataset(path):
    _xarray("galevox.open_dataset")
    try:
        import netCDF4
    except ImportError as error:
        raise ImportError("galevox.open_dataset needs the netCDF4 package for .nc files "
                          "(Debian: python3-netcdf4)") from error
    if not os.path.exists(path):
        raise FileNotFoundError(2, "No such file or directory", path)
    mode = os.stat(path).st_mode
    if stat.S_ISDIR(mode):
        raise IsADirectoryError(21, "Is a directory", path)
    if not stat.S_ISREG(mode):
        raise ValueError(f"{path}: not a regular file, so not a netCDF file of a box")
    # Failures to open or read the file are OSErrors here; what the netCDF
    # library cannot read after that is the file's content.
    with open(path, "rb") as f:
        f.read(1)
    try:
        nc = netCDF4.Dataset(path)
    except OSError as error:
        raise ValueError(f"{path}: not a netCDF file ({error.strerror})") from None
    with nc:
        nc.set_auto_maskandscale(False)  # the floats as stored
        _checked_layout(path, nc)
        try:
            parameters = json.loads(nc.getncattr("galevox_metadata"))
        except RecursionError:  # in a key the checks do not read, deeper than Python parses
            raise ValueError(f"{path}: its galevox_metadata attribute nests deeper than a box's "
                             f"metadata") from None
        try:
            velocities = [nc.variables[name][:] for name in _VELOCITIES]
            coordinates = {name: nc.variables[name][:] for name in _DIMS}
        except RuntimeError as error:  # the library's refusal of a damaged chunk or checksum
            raise ValueError(f"{path}: its variables cannot be read ({error})") from None
    dataset = box_dataset(parameters, velocities)
    for name in _DIMS:
        if not np.array_equal(coordinates[name], dataset[name].values):
            raise ValueError(f"{path}: its {name} coordinate is not the one its galevox_metadata "
                             f"records")
    return dataset


def _checked_layout(path, nc):
    """The grid of a galevox .nc file once its metadata, variables and size allow reading it."""
    if "galevox_metadata" not in nc.ncattrs():
        raise ValueError(f"{path}: not a netCDF file of a galevox box of this version (it "
                         f"has no galevox_metadata attribute); open it with "
                         f"xarray.open_dataset")
    text = nc.getncattr("galevox_metadata")
    if not isinstance(text, str):
        raise ValueError(f"{path}: its galevox_metadata attribute is not text but "
                         f"{type(text).__name__}")
    points = _galevox.dataset_points(f"{path}: its galevox_metadata attribute", text)
    storage = 0
    for name in _VELOCITIES:
        var = _variable(path, nc, name, ("nx", "ny", "nz"), points, np.float32)
        filters = var.filters() or {}
        others = [f for f in ("szip", "zstd", "bzip2", "blosc") if filters.get(f)]
        if others:
            raise ValueError(f"{path}: {name} is compressed with {others[0]}; galevox deflates")
        nbytes = points[0] * points[1] * points[2] * 4
        storage += -(-nbytes // _DEFLATE_RATIO) if filters.get("zlib") else nbytes
    size = os.path.getsize(path)
    if storage > size:
        raise ValueError(f"{path}: its velocities declare a {points[0]}x{points[1]}x{points[2]} "
                         f"grid, which needs at least {storage} bytes of the file; it has "
                         f"{size}")
    for axis, name in enumerate(_DIMS):
        _variable(path, nc, name, ("n" + name,), points[axis:axis + 1], np.float64)
    return points


def _variable(path, nc, name, dimensions, shape, dtype):
    """Variable `name` of the file, checked to lie on `dimensions` of `shape` as `dtype`."""
    var = nc.variables.get(name)
    if var is None:
        raise ValueError(f"{path}: has no variable {name}")
    if var.dimensions != dimensions or var.shape != tuple(shape):
        raise ValueError(f"{path}: {name} lies on {var.dimensions} of shape {var.shape}; its "
                         f"galevox_metadata records {dimensions} of shape {tuple(shape)}")
    if var.dtype != np.dtype(dtype).newbyteorder("="):
        raise ValueError(f"{path}: {name} holds {var.dtype}, not {np.dtype(dtype)}")
    return var


def _xarray(user):
    try:
        import xarray
    except ImportError as error:
        raise ImportError(f"{user} needs the xarray package (Debian: python3-xarray)") from error
    return xarray
