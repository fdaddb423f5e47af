"""galevox: synthetic turbulence boxes from Python.

``generate`` synthesises a box bit for bit as the galevox command line does,
``load`` opens one from its files, ``open_dataset`` opens any file of a box
(.nc, metadata or info file) as an xarray Dataset, ``design_standard`` derives
the tensor of a design-standard turbulence model, ``cases`` plans (and runs)
the boxes of a load-case file as ``galevox cases`` does, ``read_time_series``
reads a user time-series file (the series a constrained box holds). See
``help(galevox.generate)``.

Nothing is printed: the library's parameter echo of each box goes to the
``logging`` logger "galevox" at INFO level.
"""

from ._box import Box, Hub, generate, load, max_threads
from ._cases import CaseSet, cases, read_index
from ._dataset import open_dataset
from ._design_standard import DesignStandard, design_standard
from ._galevox import library_version
from ._time_series import TimeSeries, read_time_series
from ._version import __version__

__all__ = ["Box", "CaseSet", "DesignStandard", "Hub", "TimeSeries", "cases", "design_standard",
           "generate", "library_version", "load", "max_threads", "open_dataset", "read_index",
           "read_time_series", "__version__"]
