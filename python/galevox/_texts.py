"""Python values as the texts a user would type on the command line.

A float becomes its shortest round-trip decimal text (``repr``), which the
driver converts exactly as a typed number, so the same value gives the same
box from Python and from the command line.
"""

import numbers


def float_text(name, value):
    """The shortest decimal text of a real number ``value``; ``name`` is the argument for errors."""
    if isinstance(value, bool) or not isinstance(value, numbers.Real):
        raise TypeError(f"{name} must be a real number, got {type(value).__name__}")
    return repr(float(value))


def int_text(name, value):
    """The decimal text of an integer ``value``; ``name`` is the argument for errors."""
    if isinstance(value, bool) or not isinstance(value, numbers.Integral):
        raise TypeError(f"{name} must be an integer, got {type(value).__name__}")
    return str(int(value))


def triple(name, value, convert):
    """Three texts from a sequence of three values (or one value for all three, when allowed)."""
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
