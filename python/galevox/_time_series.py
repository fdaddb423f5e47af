"""User time-series files: measured series at points of the rotor plane."""

from dataclasses import dataclass

import numpy as np

from . import _galevox
from ._file_names import utf8_path


@dataclass(frozen=True)
class TimeSeries:
    """The content of a user time-series file, as the galevox reader reads it.

    One built by hand is checked by the reader's rules where it is used
    (``generate``, ``Box.constrain``): a ValueError names the field and what
    is allowed (an array of the wrong shape too), a TypeError a field of the
    wrong type: a ``components`` or ``reference_point`` that is not an int, a
    ``name`` that is not a str, a masked or complex array.

    Attributes:
        points: (P, 2) float64 array, each point's Y and Z in m (InflowWind's
            lateral coordinate, positive to the left looking downwind, and
            the height above ground).
        time: (rows,) float64 array, s.
        values: (P, components, rows) float64 array, m/s: u downwind, v
            towards +Y, w up, the first ``components`` of them.
        components: 1 (u), 2 (u, v) or 3 (u, v, w).
        reference_point: the file's RefPtID, 1-based.
        warnings: the reader's notes (a start other than 0, repeated heights).
        name: the path as given.
        sha256: SHA-256 of the file's bytes, lower-case hex.
    """

    points: np.ndarray
    time: np.ndarray
    values: np.ndarray
    components: int
    reference_point: int
    warnings: tuple
    name: str
    sha256: str


def read_time_series(path):
    """Reads a user time-series file with the reader the command line uses.

    Raises:
        ValueError: the file is malformed; the message names the line and
            column and what is allowed.
        FileNotFoundError: there is no such file (OSError for other failures).
    """
    data = _galevox.read_time_series(utf8_path("path", path))
    for key in ("points", "time", "values"):
        data[key].flags.writeable = False
    data["warnings"] = tuple(data["warnings"])
    return TimeSeries(**data)
