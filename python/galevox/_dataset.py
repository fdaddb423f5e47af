"""Boxes as xarray Datasets: one builder for boxes in memory and netCDF files.

The attributes, coordinates and variable names come from the driver's
description of the box's metadata, the one the netCDF writer uses, so a
Dataset built here and one read from a .nc file of the same box are identical.
"""

import json
import os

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
            such a file with ``xarray.open_dataset``).
        ImportError: xarray (or netCDF4, for a .nc file) is not installed.
    """
    path = utf8_path("path", path)
    if os.path.splitext(path)[1] == ".nc":
        return _netcdf_dataset(path)
    from ._box import load
    return load(path).to_xarray()


def _netcdf_dataset(path):
    _xarray("galevox.open_dataset")
    try:
        import netCDF4
    except ImportError as error:
        raise ImportError("galevox.open_dataset needs the netCDF4 package for .nc files "
                          "(Debian: python3-netcdf4)") from error
    if not os.path.exists(path):
        raise FileNotFoundError(2, "No such file or directory", path)
    with netCDF4.Dataset(path) as nc:
        nc.set_auto_mask(False)
        if "galevox_metadata" not in nc.ncattrs():
            raise ValueError(f"{path}: not a netCDF file of a galevox box of this version (it "
                             f"has no galevox_metadata attribute); open it with "
                             f"xarray.open_dataset")
        parameters = json.loads(nc.getncattr("galevox_metadata"))
        velocities = [nc[name][:] for name in ("uvel", "vvel", "wvel")]
        coordinates = {name: nc[name][:] for name in _DIMS}
    if any(v.shape != tuple(parameters["grid"]["n"]) for v in velocities):
        raise ValueError(f"{path}: its velocities are not the grid its galevox_metadata records")
    dataset = box_dataset(parameters, velocities)
    for name in _DIMS:
        if not np.array_equal(coordinates[name], dataset[name].values):
            raise ValueError(f"{path}: its {name} coordinate is not the one its galevox_metadata "
                             f"records")
    return dataset


def _xarray(user):
    try:
        import xarray
    except ImportError as error:
        raise ImportError(f"{user} needs the xarray package (Debian: python3-xarray)") from error
    return xarray
