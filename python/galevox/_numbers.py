"""Python arguments checked for type and handed to the driver as numbers.

The driver converts a float exactly as its shortest decimal text would be
typed on the command line, so the same value gives the same box from Python
and from the command line.
"""

import numbers
import operator

import numpy as np


def real(name, value):
    """``value`` as a float; ``name`` is the argument for errors.

    A numpy float narrower than a double is taken as its shortest decimal
    text, so np.float32(0.1) gives the box that 0.1 gives, not the one of
    0.10000000149011612.
    """
    if isinstance(value, (bool, np.bool_)) or not isinstance(value, numbers.Real):
        raise TypeError(f"{name} must be a real number, got {type(value).__name__}")
    if isinstance(value, np.floating) and np.finfo(value.dtype).bits < 64:
        return float(str(value))
    return float(value)


def integer(name, value):
    """``value`` as an int from any integral type; ``name`` is the argument for errors."""
    if not isinstance(value, (bool, np.bool_)):
        try:
            return operator.index(value)
        except TypeError:
            pass
    raise TypeError(f"{name} must be an integer, got {type(value).__name__}")


def given(convert, **values):
    """The values that are not None, each converted by ``convert(name, value)``."""
    return {name: convert(name, value) for name, value in values.items() if value is not None}


def triple(name, value, convert):
    """Three values from a sequence of three, each converted by ``convert``."""
    if isinstance(value, (str, bytes)):
        raise TypeError(f"{name} must be a sequence of three numbers, got {type(value).__name__}")
    try:
        values = list(value)
    except TypeError:
        raise TypeError(
            f"{name} must be a sequence of three numbers, got {type(value).__name__}"
        ) from None
    if len(values) != 3:
        raise ValueError(f"{name} must have three values (x, y, z), got {len(values)}")
    return [convert(f"{name}[{axis}]", v) for axis, v in enumerate(values)]
