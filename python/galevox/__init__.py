"""galevox: synthetic turbulence boxes from Python.

``generate`` synthesises a box bit for bit as the galevox command line does,
``load`` opens one from its files, ``design_standard`` derives the tensor of a
design-standard turbulence model. See ``help(galevox.generate)``.

The library echoes its parameters in one line on standard output for each box.
"""

from ._box import Box, generate, load, max_threads
from ._design_standard import DesignStandard, design_standard
from ._galevox import library_version
from ._version import __version__

__all__ = ["Box", "DesignStandard", "design_standard", "generate", "library_version", "load",
           "max_threads", "__version__"]
