"""Components are read-only strided views into the one synthesis buffer."""

import gc

import numpy as np
import pytest

import galevox

SHAPE = (32, 8, 16)


@pytest.fixture(scope="module")
def box():
    return galevox.generate(shape=SHAPE, spacing=(2.0, 2.0, 2.0), seed=3)


def test_views_into_one_buffer(box):
    nx, ny, nz = SHAPE
    block = 4 * nx * (2 * ny) * (2 * nz)
    for array in (box.u, box.v, box.w):
        assert array.dtype == np.float32
        assert array.shape == SHAPE
        assert array.strides == (4 * 2 * ny * 2 * nz, 4 * 2 * nz, 4)
        assert not array.flags.owndata
        assert type(array.base).__name__ == "NativeBox"
    assert box.v.ctypes.data - box.u.ctypes.data == block
    assert box.w.ctypes.data - box.v.ctypes.data == block
    assert box.u.base is box.v.base is box.w.base


@pytest.mark.parametrize("name", ["u", "v", "w"])
def test_views_are_read_only(box, name):
    array = getattr(box, name)
    assert not array.flags.writeable
    with pytest.raises(ValueError):
        array[0, 0, 0] = 1.0


def test_views_outlive_the_box():
    reference = galevox.generate(shape=SHAPE, spacing=(2.0, 2.0, 2.0), seed=9)
    expected = [a.copy() for a in (reference.u, reference.v, reference.w)]
    box = galevox.generate(shape=SHAPE, spacing=(2.0, 2.0, 2.0), seed=9)
    u, w = box.u, box.w
    del box
    gc.collect()
    # Memory freed by a dead box would be reused by these allocations.
    churn = [np.full(SHAPE, 7.0, dtype=np.float32) for _ in range(64)]
    assert np.array_equal(u, expected[0])
    assert np.array_equal(w, expected[2])
    del churn
