"""What a box tells about itself: seed, hub, dt, sigma, np.asarray; generate
prints nothing and logs the library's echo; numpy integers pass everywhere."""

import logging

import numpy as np
import pytest

import galevox

GRID = dict(shape=(16, 8, 4), spacing=(2.5, 3.0, 4.0), seed=11)
STANDARD = dict(model="NTM", category="A", hub_speed=10.0, hub_height=90.0)


def population_sigma(array):
    values = np.asarray(array, dtype=np.float64)
    return float(np.sqrt(np.mean((values - values.mean()) ** 2)))


# generate's arguments, and the seed, hub and dt the box reports.
BOXES = [
    (GRID, 11, None, None),
    ({**GRID, "hub_speed": 8.0, "hub_height": 60.0}, 11, galevox.Hub(8.0, 60.0, 0.2), 2.5 / 8.0),
    ({**GRID, "hub_speed": 8.0, "hub_height": 60.0, "shear_exponent": 0.14, "seed": -4},
     -4, galevox.Hub(8.0, 60.0, 0.14), 2.5 / 8.0),
    ({**GRID, "design_standard": "standard"}, 11, galevox.Hub(10.0, 90.0, 0.2), 0.25),
]


@pytest.mark.parametrize("arguments,seed,hub,dt", BOXES, ids=str)
def test_seed_hub_dt_and_sigma(arguments, seed, hub, dt, tmp_path):
    if arguments.get("design_standard") == "standard":
        arguments = {**arguments, "design_standard": galevox.design_standard(**STANDARD)}
    box = galevox.generate(**arguments)
    loaded = galevox.load(box.save(tmp_path))
    for b in (box, loaded):
        assert (b.seed, b.hub, b.dt) == (seed, hub, dt)
        assert b.sigma == pytest.approx(tuple(population_sigma(a) for a in (b.u, b.v, b.w)),
                                        rel=1e-12)
    assert loaded.sigma == box.sigma
    assert box.hub is None or box.hub.height == box.parameters["hub"]["height"]


def test_sigma_is_what_the_scaling_records():
    box = galevox.generate(**GRID)
    box.scale_to_sigma(targets=(1.5, 1.0, 0.5))
    assert box.sigma == tuple(box.parameters["scaling"]["sigma_after"])


def test_asarray_is_a_float32_copy_of_u_v_w():
    box = galevox.generate(**GRID)
    array = np.asarray(box)
    assert array.shape == (3, 16, 8, 4) and array.dtype == np.float32
    assert array.flags.owndata and array.flags.writeable
    for c, component in enumerate((box.u, box.v, box.w)):
        assert np.array_equal(array[c], component)
    array[0, 0, 0, 0] += 1.0
    assert array[0, 0, 0, 0] != box.u[0, 0, 0]
    assert np.asarray(box, dtype=np.float64).dtype == np.float64
    assert np.array_equal(box.__array__(np.float64, copy=True)[2], box.w)
    with pytest.raises(ValueError, match="copy=False cannot be honoured"):
        box.__array__(copy=False)


def test_generate_prints_nothing_and_logs_the_echo(capfd, caplog):
    with caplog.at_level(logging.INFO, logger="galevox"):
        galevox.generate(**GRID)
    out, _ = capfd.readouterr()
    assert out == ""
    echoes = [r for r in caplog.records if r.name == "galevox"]
    assert len(echoes) == 1 and echoes[0].levelno == logging.INFO
    assert echoes[0].getMessage() == (
        "ae, L, G, seed, Nx, Ny, Nz, dx, dy, dz, highfrq: 1.000000 40.000000 3.000000 11 16 8 4 "
        "2.500000 3.000000 4.000000 true")


# Every integer argument takes numpy integers as it takes ints: the same box.
NUMPY_INTEGERS = [
    dict(shape=(np.int64(16), np.uint8(8), np.int16(4))),
    dict(seed=np.int32(11)),
    dict(threads=np.uint64(1)),
    dict(hub_speed=np.int64(8), hub_height=np.int32(60)),
]


@pytest.mark.parametrize("change", NUMPY_INTEGERS, ids=str)
def test_numpy_integers_are_taken_as_ints(change):
    plain = {k: int(v) if np.isscalar(v) else tuple(map(int, v)) for k, v in change.items()}
    expected = galevox.generate(**{**GRID, **plain})
    box = galevox.generate(**{**GRID, **change})
    assert np.array_equal(np.asarray(box), np.asarray(expected))
    assert box.parameters == expected.parameters


def test_numpy_integers_elsewhere():
    standard = galevox.design_standard(model="NTM", category="A", hub_speed=np.uint16(10),
                                       hub_height=np.int32(90))
    assert (standard.hub_speed, standard.hub_height) == (10.0, 90.0)
    box = galevox.generate(**GRID)
    box.scale_to_sigma(targets=np.array([2, 1, 1], dtype=np.int64))
    assert box.parameters["scaling"]["targets"] == [2.0, 1.0, 1.0]
