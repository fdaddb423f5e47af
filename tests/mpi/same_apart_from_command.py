"""Exit status 0 when two metadata (.json) or netCDF (.nc) files of a box are
the same apart from the command that made it, which each front end records as
its own: the .nc file holds it in galevox_metadata, so its size and SHA-256 in
the metadata file differ too.

    same_apart_from_command.py FILE FILE
"""

import json
import sys

import numpy as np


def metadata_without_command(metadata):
    metadata = {k: v for k, v in metadata.items() if k != "command"}
    netcdf = metadata.get("files", {}).get("netcdf")
    if netcdf is not None:
        metadata["files"]["netcdf"] = {"name": netcdf["name"]}
    return metadata


def netcdf_content(path):
    import netCDF4
    with netCDF4.Dataset(path) as nc:
        nc.set_auto_mask(False)
        attributes = {a: nc.getncattr(a) for a in nc.ncattrs()}
        attributes["galevox_metadata"] = metadata_without_command(
            json.loads(attributes["galevox_metadata"]))
        variables = {name: (v.dimensions, v.dtype.str, v[:].tobytes(),
                            {a: repr(v.getncattr(a)) for a in v.ncattrs()})
                     for name, v in nc.variables.items()}
        dimensions = {name: len(d) for name, d in nc.dimensions.items()}
    return dimensions, variables, {k: repr(v) if isinstance(v, np.ndarray) else v
                                   for k, v in attributes.items()}


def content(path):
    if path.endswith(".nc"):
        return netcdf_content(path)
    with open(path, encoding="utf-8") as f:
        return metadata_without_command(json.load(f))


if __name__ == "__main__":
    sys.exit(0 if content(sys.argv[1]) == content(sys.argv[2]) else 1)
