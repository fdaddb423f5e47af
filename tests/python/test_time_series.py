"""read_time_series: the command line's reader of user time-series files, as arrays."""

import numpy as np
import pytest

import galevox

GOOD = """--------------TurbSim v2.00.* User Time Series Input File-------------
Time series input from a lidar
----------------------------------------------------------------------
2                       nComp - Number of velocity components in the file
2                       nPoints - Number of time series points contained in this file (-)
2                       RefPtID - Index of the reference point (1-nPoints)
Pointyi Pointzi ! nPoints listed in order of increasing height
(m)     (m)
0.00000 80.0000
-2.5000 80.0000
--------Time Series---------------------------------------------------
Elapsed Time   Point01u  Point01v  Point02u  Point02v
(s)            (m/s)     (m/s)     (m/s)     (m/s)
1.00  8.1 0.2  9.0 0.3
1.05  8.2 0.1  9.1 0.2
1.10  8.3 0.0  9.2 0.1
"""


def test_reads_points_times_and_values_point_by_point(tmp_path):
    path = tmp_path / "wind.txt"
    path.write_text(GOOD)
    series = galevox.read_time_series(path)
    np.testing.assert_array_equal(series.points, [[0.0, 80.0], [-2.5, 80.0]])
    np.testing.assert_array_equal(series.time, [1.0, 1.05, 1.1])
    assert series.values.shape == (2, 2, 3)
    assert series.values.dtype == np.float64
    np.testing.assert_array_equal(series.values[1, 0], [9.0, 9.1, 9.2])
    np.testing.assert_array_equal(series.values[0, 1], [0.2, 0.1, 0.0])
    assert series.components == 2
    assert series.reference_point == 2
    assert series.name == str(path)
    assert len(series.sha256) == 64
    assert series.warnings == (
        f"{path} line 10: points 1 and 2 are at one height (Z 80 m)",
        f"{path} line 14: the time starts at 1 s; the box counts time from the first row")


def test_a_malformed_file_raises_the_readers_message(tmp_path):
    path = tmp_path / "wind.txt"
    path.write_text(GOOD.replace("1.10  8.3 0.0  9.2 0.1", "1.10  8.3 0.0  9.2"))
    with pytest.raises(ValueError) as error:
        galevox.read_time_series(str(path))
    assert str(error.value) == (
        f"{path} line 16: row 3 has 4 numbers; it needs 5 (t, then 2 components of each of "
        f"the 2 points)")


def test_a_missing_file_raises_file_not_found(tmp_path):
    with pytest.raises(FileNotFoundError) as error:
        galevox.read_time_series(tmp_path / "missing.txt")
    assert error.value.filename == str(tmp_path / "missing.txt")
