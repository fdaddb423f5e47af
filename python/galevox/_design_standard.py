"""Tensor parameters from the wind-turbine design standard's turbulence models."""

from . import _galevox
from ._numbers import given, real

_INPUTS = ("turbine_class", "category", "iref", "model", "hub_speed", "hub_height")


class DesignStandard:
    """The derived turbulence of a design-standard turbulence model.

    Attributes: ``turbine_class``, ``category``, ``iref``, ``model``,
    ``hub_speed`` (m/s), ``hub_height`` (m), ``sigma1`` (the hub-height
    standard deviation of u, m/s), ``sigma_iso`` (m/s), ``alpha_eps``,
    ``length_scale`` (m) and ``gamma``. ``tensor`` is the dict of
    ``alpha_eps``, ``length_scale`` and ``gamma`` that ``galevox.generate``
    accepts as keyword arguments. Pass the object itself as
    ``generate(design_standard=...)`` to record it in the metadata and make the
    hub known (which adds the InflowWind input file when the box is saved).
    """

    def __init__(self, inputs, native):
        self._inputs = dict(inputs)
        self._native = native
        self._values = native.values()

    def __getattr__(self, name):
        values = self.__dict__.get("_values", {})
        if name in values:
            return values[name]
        raise AttributeError(name)

    @property
    def tensor(self):
        """The tensor as a dict: ``alpha_eps``, ``length_scale``, ``gamma``."""
        return {k: self._values[k] for k in ("alpha_eps", "length_scale", "gamma")}

    def as_dict(self):
        """Every input and derived value as a dict."""
        return dict(self._values)

    def __repr__(self):
        shown = ", ".join(f"{k}={v!r}" for k, v in self._values.items())
        return f"DesignStandard({shown})"


def design_standard(model, hub_speed, hub_height, turbine_class=None, category=None, iref=None):
    """Derives the tensor of a design-standard turbulence model.

    Args:
        model: "NTM" (normal), "ETM" (extreme) or "EWM" (extreme wind).
        hub_speed: mean wind speed at the hub, m/s, a finite number above 0.
        hub_height: hub height, m, a finite number above 0.
        turbine_class: "I", "II" or "III"; ETM needs it, NTM and EWM ignore it.
        category: turbulence category "A+", "A", "B" or "C" (Iref 0.18, 0.16,
            0.14, 0.12); give it or ``iref``, not both.
        iref: reference turbulence intensity in place of the category.

    Returns:
        A :class:`DesignStandard` with sigma1, the tensor and the inputs.

    Raises:
        ValueError: an unknown model, class or category, or a speed or height
            that is not a finite number above 0, naming the argument.
        TypeError: an argument of the wrong type.
    """
    inputs = {"model": _name_text("model", model)}
    inputs["hub_speed"] = real("hub_speed", hub_speed)
    inputs["hub_height"] = real("hub_height", hub_height)
    inputs.update(given(_name_text, turbine_class=turbine_class, category=category))
    inputs.update(given(real, iref=iref))
    return DesignStandard(inputs, _galevox.derive_design_standard(inputs))


def _name_text(name, value):
    if not isinstance(value, str):
        raise TypeError(f"{name} must be a string, got {type(value).__name__}")
    return value
