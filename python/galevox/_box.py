"""Turbulence boxes: synthesis, files and views."""

import collections
import json
import logging
import os

import numpy as np

from . import _galevox
from ._dataset import box_dataset
from ._design_standard import DesignStandard
from ._file_names import file_stem, utf8_path
from ._numbers import given, integer, real, triple
from ._time_series import TimeSeries

_COMPONENTS = ("u", "v", "w")

Hub = collections.namedtuple("Hub", ["speed", "height", "shear_exponent"])
Hub.__doc__ = """The hub of a box's turbine: mean speed (m/s), height (m) and the power-law
exponent of the mean profile through it."""


class Box:
    """One turbulence box: the velocity fluctuations u, v, w on an nx x ny x nz grid.

    ``u``, ``v`` and ``w`` are read-only float32 arrays of shape (nx, ny, nz),
    indexed as the raw files are: i along the mean wind, j lateral with j = 0
    at +Y, k vertical from the bottom. A generated box's arrays are views into
    the one synthesis buffer and keep it alive on their own; a loaded box's
    arrays are views of the memory its files were read into.

    ``np.asarray(box)`` is a new float32 array of shape (3, nx, ny, nz), u, v,
    w indexed as above: always a copy (``copy=False`` is refused), since the
    three components do not lie in one array. ``to_xarray()`` gives the box
    with coordinates and attributes, as ``galevox.open_dataset`` does.
    """

    def __init__(self, components, parameters, native=None, stored=None):
        self._components = tuple(components)
        self._parameters = parameters
        self._native = native
        self._stored = stored  # a loaded box's native box

    @property
    def u(self):
        """Longitudinal component, float32 (nx, ny, nz), m/s."""
        return self._components[0]

    @property
    def v(self):
        """Lateral component, float32 (nx, ny, nz), m/s."""
        return self._components[1]

    @property
    def w(self):
        """Vertical component, float32 (nx, ny, nz), m/s."""
        return self._components[2]

    @property
    def shape(self):
        """The grid (nx, ny, nz)."""
        return tuple(self.parameters["grid"]["n"])

    @property
    def spacing(self):
        """The spacings (dx, dy, dz) as the library used them (float32 values), m."""
        return tuple(self.parameters["grid"]["spacing"])

    @property
    def seed(self):
        """The seed of the synthesis."""
        return self.parameters["seed"]

    @property
    def hub(self):
        """The hub as a :class:`Hub` (speed, height, shear_exponent), or None when unknown."""
        hub = self.parameters["hub"]
        return None if hub is None else Hub(hub["speed"], hub["height"], hub["shear_exponent"])

    @property
    def dt(self):
        """The time between x-planes, dx / hub speed in s (as the .bts file's), or None
        without a hub."""
        description = _galevox.dataset_description(json.dumps(self.parameters))
        return description["attributes"].get("dt")

    @property
    def sigma(self):
        """The standard deviations (su, sv, sw) in m/s: population standard deviation of
        each component over the whole box, in float64 around its mean (the values the
        scaling records)."""
        return _galevox.component_sigmas(*self._components)

    @property
    def parameters(self):
        """The box's metadata as a dict, the same content as its metadata JSON file.

        Before the box is saved its ``files`` entry is empty.
        """
        if self._parameters is None:
            self._parameters = json.loads(self._native.metadata())
        return self._parameters

    def _generated(self, action):
        if self._native is None:
            raise TypeError(f"{action} needs a box made by galevox.generate, not a loaded one")
        return self._native

    def save(self, folder, stem="box", formats=("raw",), compress=False):
        """Writes the box as the command line writes it.

        Folder and stem must be valid UTF-8, as the metadata file records the
        names as text: a bytes name, or a str from ``os.fsdecode``, that is not
        is refused.

        Args:
            folder: folder for the files (str, bytes or path-like), created
                when missing and removed again when nothing is written.
            stem: file name stem, without a folder: <stem>_u.bin,
                <stem>_v.bin, <stem>_w.bin (raw little-endian float32, x
                slowest, z fastest), the info file <stem>_u.txt and the
                metadata file <stem>_u.json.
            formats: any of "raw" (the files above), "bts" (<stem>_u.bts,
                TurbSim's full-field format; needs the hub), "wnd"
                (<stem>_u.wnd with its summary file <stem>_u.sum, Bladed-style
                full field; needs the hub) and "netcdf" (<stem>_u.nc, with the
                metadata as attributes; see ``galevox.open_dataset``), as the
                command line's --format. With the hub known, every full-field
                format also gets an OpenFAST InflowWind input file:
                <stem>_u_inflowwind.dat (raw), <stem>_u_inflowwind_bts.dat,
                <stem>_u_inflowwind_wnd.dat.
            compress: deflate the netCDF variables (--compress).

        Returns:
            The path of the metadata JSON file.

        Raises:
            ValueError: an unknown format, a refused file name, a stem that
                holds a folder, or a name that is not valid UTF-8; nothing is
                created.
            OSError: a file could not be written (nothing is left behind).
        """
        native = self._generated("save")
        if isinstance(formats, str):
            formats = (formats,)
        formats = tuple(formats)
        if not formats or not all(isinstance(f, str) for f in formats):
            raise TypeError(f"formats must be names such as ('raw', 'bts'), got {formats!r}")
        stem = file_stem(stem)
        folder = utf8_path("folder", folder)
        native.save(folder, [os.path.join(folder, f"{stem}_{c}.bin") for c in _COMPONENTS],
                    ",".join(formats), bool(compress))
        metadata_path = os.path.join(folder, f"{stem}_u.json")
        with open(metadata_path, encoding="utf-8") as f:
            self._parameters = json.load(f)
        return metadata_path

    def scale_to_sigma(self, targets=None):
        """Scales the box in place, as the command line's scaling options do.

        The arrays are read-only views of the buffer: the scaling is made on
        the buffer itself, so every view of this box shows the scaled values.
        The scaling is recorded in ``parameters["scaling"]``. A box is scaled
        at most once.

        Args:
            targets: None scales all three components by one factor
                sigma1 / sigma_u (``--scale-to-sigma``; needs a box generated
                with ``design_standard``), keeping the anisotropy; three
                standard deviations (su, sv, sw) in m/s scale each component to
                its own (``--target-sigma``).

        Raises:
            ValueError: no design standard for sigma1, targets that are not
                three finite numbers above 0, a component without variance, or
                a box scaled already.
        """
        native = self._generated("scale_to_sigma")
        native.scale(None if targets is None else triple("targets", targets, real))
        self._parameters = None

    def constrain(self, constraints, threads=None):
        """This box constrained to measured series: a new box, this one unchanged.

        The same box, byte for byte, as ``generate(..., constraints=...)`` with
        this box's arguments, and as ``galevox constrain`` on its files: the
        box is made again from its parameters and seed, conditioned on the
        series of the time-series file (their means removed), which it holds
        along the x-lines of their points; away from them it is this box. A
        loaded box is the box as it was loaded (its files are not read
        again), made again from the parameters it was loaded with: that
        remake must be the loaded box bit for bit, so a box whose metadata
        file was edited (its seed, its high-frequency compensation) is
        refused. This costs one more synthesis of the unconstrained box.

        Args:
            constraints: the time-series file (str or path-like; TurbSim's
                user time-series format), or an object from
                ``galevox.read_time_series`` read from a file.
            threads: threads for the constraint, as for ``generate``.

        Returns:
            A new :class:`Box`; ``parameters["constraints"]`` records the
            series, the means removed, the resampling and the largest
            residual at the points.

        Raises:
            ValueError: a malformed or misplaced series (naming the line), a
                box without the hub, a scaled or constrained box, a loaded
                box without its metadata file, or one that its recorded
                parameters do not make again.
        """
        argument = _constraints_argument(constraints)
        thread_count = _thread_count(threads)
        command = f"box.constrain({_constraints_text(argument)})"
        if self._native is not None:
            native = self._native.constrained(argument, command, thread_count)
        else:
            native = self._stored.constrained(argument, command, thread_count)
        logging.getLogger("galevox").info(native.echo().rstrip("\n"))
        return Box([native.component(c) for c in range(3)], None, native)

    def to_xarray(self):
        """The box as an ``xarray.Dataset``, identical to ``galevox.open_dataset`` of its files.

        Variables ``uvel``, ``vvel``, ``wvel`` (m s-1) on the dimension
        coordinates x, y, z in metres: x = i dx; y = -(ny-1) dy / 2 + j dy,
        ascending, so the arrays are reversed along the lateral index relative
        to ``u``, ``v``, ``w`` and the raw files (whose j = 0 is at +Y); z =
        hub height - (nz-1) dz / 2 + k dz when the hub is known, else k dz.
        The data are views, not copies. The attributes are the netCDF file's:
        see ``galevox.open_dataset``.

        Raises:
            ImportError: xarray is not installed.
        """
        return box_dataset(self.parameters, [a[:, ::-1, :] for a in self._components])

    def __array__(self, dtype=None, copy=None):
        if copy is False:
            raise ValueError("np.asarray(box) copies u, v, w into one (3, nx, ny, nz) array; "
                             "copy=False cannot be honoured (use box.u, box.v, box.w for views)")
        stacked = np.stack(self._components)
        return stacked if dtype is None else stacked.astype(dtype, copy=False)

    def __repr__(self):
        nx, ny, nz = self.shape
        return f"<galevox.Box {nx}x{ny}x{nz} seed {self.parameters['seed']}>"


def generate(shape=(4096, 32, 32), spacing=(2.0, 2.0, 2.0), alpha_eps=None,
             length_scale=None, gamma=None, seed=202, high_frequency_compensation=True,
             threads=None, progress=None, design_standard=None, hub_speed=None,
             hub_height=None, shear_exponent=None, constraints=None):
    """Synthesises one turbulence box, bit for bit the box the command line gives.

    Each float is converted exactly as its shortest decimal text (``repr``)
    would be when typed on the command line; a numpy float32 as its own
    shortest text, so np.float32(0.1) gives the box of 0.1. Integers and
    floats may be numpy scalars, and shape and spacing numpy arrays.

    Args:
        shape: points (nx, ny, nz), each a power of two.
        spacing: grid spacings (dx, dy, dz) in m, finite and above 0.
        alpha_eps: spectral level alpha*epsilon^(2/3); default 1.0, or the
            design standard's.
        length_scale: length scale L of the tensor, m; default 40, or the
            design standard's.
        gamma: shear-distortion parameter Gamma; default 3.0, or the design
            standard's.
        seed: random seed, a 32-bit integer.
        high_frequency_compensation: the library's high-frequency compensation
            (``--hf`` / ``--no-hf``).
        threads: threads for the synthesis, an integer from 1 to
            ``galevox.max_threads()``; None or 0 for the default
            (BRISOLT_THREADS or every core). The box does not depend on it.
        progress: None, a callable ``progress(stage, done, total)`` with stage
            "colouring" (x-slabs done of total) or "transform" (components done
            of 3), or a tqdm-like bar (an object with ``update``; ``reset`` and
            ``set_description`` are used when present, and a bar without
            ``reset`` has its ``n`` and ``total`` set for each stage). Called on
            the calling thread with the GIL held; an exception it raises stops
            further calls and is raised once the synthesis has finished. It
            cannot call ``generate``: the library makes one box at a time, and
            such a call raises RuntimeError.
        design_standard: a :class:`DesignStandard` from
            ``galevox.design_standard``: its tensor is used, recorded in the
            metadata with its hub; tensor arguments, when given, must equal it.
        hub_speed: mean speed at the hub, m/s, without a design standard;
            give it with ``hub_height`` to make the hub known.
        hub_height: hub height, m, without a design standard.
        shear_exponent: power-law exponent of the mean profile recorded for
            the InflowWind input file; default 0.2, 0.11 for EWM.
        constraints: a time-series file (str or path-like; TurbSim's user
            time-series format), or an object from ``galevox.read_time_series``
            read from a file: the box holds its series, their means removed,
            along the x-lines of their points (``--constraints``). Needs the
            hub; the box cannot be scaled afterwards.

    Nothing is printed: the library's one-line parameter echo goes to the
    ``logging`` logger "galevox" at INFO level.

    Returns:
        A :class:`Box`.

    Raises:
        ValueError: a refused value, naming the argument, before anything is
            allocated.
        TypeError: an argument of the wrong type.
        RuntimeError: a call from a progress callback of a running generate
            on the same thread (other threads wait for the running one).
        MemoryError: the box buffer cannot be allocated.
        KeyboardInterrupt: Ctrl-C was pressed during the synthesis. The
            synthesis itself cannot be interrupted: the interrupt is raised
            when it has finished, and the box is discarded.
    """
    numbers = {}
    numbers["nx"], numbers["ny"], numbers["nz"] = triple("shape", shape, integer)
    numbers["dx"], numbers["dy"], numbers["dz"] = triple("spacing", spacing, real)
    numbers["seed"] = integer("seed", seed)
    tensor = given(real, alpha_eps=alpha_eps, length_scale=length_scale, gamma=gamma)
    numbers.update(tensor)
    if design_standard is not None and not isinstance(design_standard, DesignStandard):
        raise TypeError("design_standard must come from galevox.design_standard")
    numbers.update(given(real, hub_speed=hub_speed, hub_height=hub_height,
                         shear_exponent=shear_exponent))
    if not isinstance(high_frequency_compensation, (bool, np.bool_)):
        raise TypeError("high_frequency_compensation must be True or False")
    high_frequency_compensation = bool(high_frequency_compensation)
    thread_count = _thread_count(threads)
    argument = None if constraints is None else _constraints_argument(constraints)
    command = _command_text(numbers, high_frequency_compensation, design_standard, argument)
    native = _galevox.generate(numbers, high_frequency_compensation, list(tensor),
                               design_standard._native if design_standard else None, command,
                               thread_count, _progress_callable(progress), argument)
    logging.getLogger("galevox").info(native.echo().rstrip("\n"))
    return Box([native.component(c) for c in range(3)], None, native)


def load(path):
    """A box from its metadata JSON file or its info file (<stem>_u.txt).

    The box is read by the same reader as the command line's ``convert`` and
    ``galevox-validate``: the info file's component names are found as the run
    wrote them (also in other folders, ``--v vv/x_v.bin``), and with a metadata
    file (given, or <stem>_u.json beside the info file) its names must be
    relative and agree with the info file, its grid, tensor and seed must equal
    the info file's, and every file's size and SHA-256 must match.

    The components are read into memory, 12 bytes per node, and checked
    there: ``u``, ``v``, ``w`` are read-only float32 arrays of that memory,
    the bytes whose SHA-256 was checked, so that files changed, rewritten or
    truncated afterwards change nothing in the box. ``parameters`` is the
    metadata file's content; for an info file without one it holds what the
    info file records (no files listed).

    Raises:
        ValueError: a file that is not a galevox box, does not match its grid
            or checksum, or disagrees with the other files of the box (the
            message names the file), or a path that is not valid UTF-8.
        OSError: a file cannot be opened or read (``FileNotFoundError`` for a
            missing one).
        MemoryError: the box does not fit in memory.
    """
    stored = _galevox.open_box(utf8_path("path", path))
    parameters = json.loads(stored.metadata())
    return Box([stored.component(c) for c in range(3)], parameters, stored=stored)


def max_threads():
    """The most threads a synthesis uses: 4 per processor the process may run on."""
    return _galevox.max_threads()


def _thread_count(threads):
    if threads is None:
        return 0
    threads = integer("threads", threads)
    most = _galevox.max_threads()
    if not 0 <= threads <= most:
        raise ValueError(f"threads must be a whole number from 0 to {most} "
                         f"(4 per processor; 0 for the default), got {threads!r}")
    return threads


class _BarProgress:
    """Feeds a tqdm-like bar from (stage, done, total) reports."""

    def __init__(self, bar):
        self._bar = bar
        self._stage = None
        self._done = 0

    def __call__(self, stage, done, total):
        if stage != self._stage:
            self._stage, self._done = stage, 0
            if hasattr(self._bar, "reset"):
                self._bar.reset(total=total)
            else:
                # update() adds to n: each stage counts from 0 of its own total.
                self._bar.n, self._bar.total = 0, total
            if hasattr(self._bar, "set_description"):
                self._bar.set_description(stage)
        self._bar.update(done - self._done)
        self._done = done


def _progress_callable(progress):
    if progress is None or callable(progress):
        return progress
    if hasattr(progress, "update"):
        return _BarProgress(progress)
    raise TypeError("progress must be None, a callable (stage, done, total) or a bar with update()")


def _constraints_argument(constraints):
    """A time-series file's path as a str, or a TimeSeries as it is."""
    if isinstance(constraints, TimeSeries):
        return constraints
    if isinstance(constraints, (str, bytes, os.PathLike)):
        return utf8_path("constraints", constraints)
    raise TypeError("constraints must be a time-series file (str or path-like) or a TimeSeries "
                    f"from galevox.read_time_series, got {type(constraints).__name__}")


def _constraints_text(constraints):
    """The argument as the recorded command shows it."""
    if isinstance(constraints, TimeSeries):
        return f"galevox.read_time_series({constraints.name!r})"
    return repr(constraints)


def _command_text(numbers, compensation, design_standard, constraints=None):
    nx, ny, nz = (numbers[k] for k in ("nx", "ny", "nz"))
    dx, dy, dz = (numbers[k] for k in ("dx", "dy", "dz"))
    arguments = [f"shape=({nx}, {ny}, {nz})", f"spacing=({dx!r}, {dy!r}, {dz!r})"]
    if design_standard is not None:
        inputs = ", ".join(f"{k}={v!r}" for k, v in design_standard._inputs.items())
        arguments.append(f"design_standard=galevox.design_standard({inputs})")
    for name in ("alpha_eps", "length_scale", "gamma", "hub_speed", "hub_height"):
        if name in numbers and design_standard is None:
            arguments.append(f"{name}={numbers[name]!r}")
    if "shear_exponent" in numbers:
        arguments.append(f"shear_exponent={numbers['shear_exponent']!r}")
    arguments.append(f"seed={numbers['seed']}")
    arguments.append(f"high_frequency_compensation={compensation}")
    if constraints is not None:
        arguments.append(f"constraints={_constraints_text(constraints)}")
    return "galevox.generate(" + ", ".join(arguments) + ")"
