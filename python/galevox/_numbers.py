"""Python arguments checked for type and handed to the driver as numbers.

The driver converts a float exactly as its shortest decimal text would be
typed on the command line, so the same value gives the same box from Python
and from the command line.
"""

import numbers


def real(name, value):
    """``value`` as a float; ``name`` is the argument for errors."""
    if isinstance(value, bool) or not isinstance(value, numbers.Real):
        raise TypeError(f"{name} must be a real number, got {type(value).__name__}")
    return float(value)


def integer(name, value):
    """``value`` as an int; ``name`` is the argument for errors."""
    if isinstance(value, bool) or not isinstance(value, numbers.Integral):
        raise TypeError(f"{name} must be an integer, got {type(value).__name__}")
    return int(value)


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
