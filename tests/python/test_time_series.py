"""read_time_series: the command line's reader of user time-series files, as arrays."""

import re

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


def test_a_folder_raises_is_a_directory(tmp_path):
    with pytest.raises(IsADirectoryError, match="is a folder, not a file"):
        galevox.read_time_series(tmp_path)


# A series of two points on nodes of a 64 x 8 x 8 box at hub 10 m/s and 50 m,
# 64 rows at dx / hub speed: built in memory as a program would.
BOX = dict(shape=(64, 8, 8), spacing=(2.0, 2.0, 2.0), seed=7, hub_speed=10.0, hub_height=50.0)


def hand_built(**changes):
    rows = 64
    time = np.arange(rows) * 0.2
    values = np.stack([np.stack([np.sin(time + p + c) for c in range(3)]) for p in range(2)])
    fields = dict(points=np.array([[3.0, 49.0], [-1.0, 51.0]]), time=time, values=values,
                  components=3, reference_point=1, warnings=(), name="lidar", sha256="")
    fields.update(changes)
    return galevox.TimeSeries(**fields)


def with_value(value, at=(1, 2, 17)):
    values = hand_built().values.copy()
    values[at] = value
    return dict(values=values)


def uneven_time():
    time = np.arange(64) * 0.2
    time[30] += 0.01
    return dict(time=time)


BAD_SERIES = [
    ("five components", dict(components=5, values=np.zeros((2, 5, 64))),
     r"lidar: components is 5; .*must be 1 \(u\), 2 \(u, v\) or 3 \(u, v, w\)"),
    ("no components", dict(components=0, values=np.zeros((2, 0, 64))),
     r"lidar: components is 0;"),
    ("nan value", with_value(np.nan),
     r"lidar: values: point 2's w at row 18 \(t 3.4\d* s\): \"nan\" is not finite; velocities must "
     r"be finite numbers from -1000 to 1000 m/s"),
    ("huge value", with_value(1e300, at=(0, 0, 3)),
     r"lidar: values: point 1's u at row 4 .* m/s is beyond what a wind speed can be"),
    ("uneven time", uneven_time(),
     r"lidar: time: row 31 is 0.21 s after the previous row; the step must be constant"),
    ("no rows", dict(time=np.zeros(0), values=np.zeros((2, 3, 0))),
     r"lidar: time: it has 0 rows; at least 2 rows are needed"),
    ("one row", dict(time=np.zeros(1), values=np.zeros((2, 3, 1))),
     r"lidar: time: it has 1 row; at least 2 rows are needed"),
    ("point below ground", dict(points=np.array([[3.0, -10.0], [-1.0, 51.0]])),
     r"lidar: points: point 1 is at Z -10 m, not above the ground"),
    ("reference point", dict(reference_point=3), r"lidar: the reference point is 3;"),
    ("reference point beyond 64 bits", dict(reference_point=2**70),
     r"lidar: the reference point is 9223372036854775807;"),
    ("five components, values of three", dict(components=5), r"lidar: components is 5;"),
    ("values (P, components)", dict(values=np.zeros((2, 3))),
     r"lidar: TimeSeries.values has shape \(2, 3\); it must be \(P, components, rows\) = "
     r"\(2, 3, 64\)"),
    ("values (rows,)", dict(values=np.zeros(64)), r"lidar: TimeSeries.values has shape \(64,\);"),
    ("points (P, 3)", dict(points=np.zeros((2, 3))),
     r"lidar: TimeSeries.points has shape \(2, 3\); it must be \(P, 2\)"),
    ("points None", dict(points=None), r"lidar: TimeSeries.points has shape \(\);"),
    ("time (1, rows)", dict(time=np.zeros((1, 64))),
     r"lidar: TimeSeries.time has shape \(1, 64\); it must be \(rows,\)"),
]


@pytest.mark.parametrize("changes, message", [c[1:] for c in BAD_SERIES],
                         ids=[c[0] for c in BAD_SERIES])
def test_a_hand_built_series_is_checked_as_a_file_is(changes, message):
    series = hand_built(**changes)
    with pytest.raises(ValueError, match="^constraints: " + message):
        galevox.generate(**BOX, constraints=series)
    with pytest.raises(ValueError, match="^constraints: " + message):
        galevox.generate(**BOX).constrain(series)


def test_a_good_hand_built_series_constrains_the_box():
    box = galevox.generate(**BOX, constraints=hand_built())
    assert box.parameters["constraints"]["largest_residual"] < 1e-4


def test_a_count_that_is_not_an_int_is_a_type_error():
    with pytest.raises(TypeError, match="TimeSeries.components must be an int"):
        galevox.generate(**BOX, constraints=hand_built(components=3.0))


WRONG_TYPES = [
    ("name None", dict(name=None), "TimeSeries.name must be a str"),
    ("sha256 bytes", dict(sha256=b"00"), "TimeSeries.sha256 must be a str"),
    ("warnings a str", dict(warnings="note"), "TimeSeries.warnings must be a sequence of str"),
    ("warnings of ints", dict(warnings=(1,)), "TimeSeries.warnings must be a sequence of str"),
    ("complex values", dict(values=hand_built().values + 1j),
     "TimeSeries.values holds complex numbers; it must hold real ones"),
    ("masked values", dict(values=np.ma.masked_greater(hand_built().values, 0.5)),
     "TimeSeries.values is a masked array"),
    ("text time", dict(time=np.array(["a"] * 64)), "TimeSeries.time must be an array of real"),
]


@pytest.mark.parametrize("changes, message", [c[1:] for c in WRONG_TYPES],
                         ids=[c[0] for c in WRONG_TYPES])
def test_a_field_of_the_wrong_type_is_a_type_error_naming_it(changes, message):
    with pytest.raises(TypeError, match="^" + re.escape(message)):
        galevox.generate(**BOX, constraints=hand_built(**changes))
    with pytest.raises(TypeError, match="^" + re.escape(message)):
        galevox.generate(**BOX).constrain(hand_built(**changes))


def test_a_non_contiguous_series_gives_the_box_of_its_copy():
    series = hand_built()
    wide = np.repeat(series.values, 2, axis=2)[:, :, ::2]
    fortran = np.asfortranarray(series.values)
    expected = galevox.generate(**BOX, constraints=series).u
    for values in (wide, fortran):
        box = galevox.generate(**BOX, constraints=hand_built(values=values))
        assert np.array_equal(box.u, expected)
