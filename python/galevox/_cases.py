"""Load-case sets: the boxes of a TOML file, planned and run as ``galevox cases``."""

import logging

from . import _galevox
from ._box import _thread_count
from ._file_names import utf8_path


class CaseSet:
    """The boxes of a load-case file, planned and checked whole, nothing written yet.

    ``cases`` lists them (dicts with name, set, hub_speed, seed, sigma1,
    shape, spacing, dt, duration and metadata, the box's metadata file);
    ``str(case_set)`` is the command line's dry-run table; ``index_path`` is
    the set's index; ``warnings`` the plan's warnings; ``run`` makes the boxes.
    """

    def __init__(self, native):
        self._native = native
        self.cases = native.cases()
        self.index_path = native.index_file()
        self.warnings = native.warnings()

    def run(self, resume=False, overwrite=False, threads=None, progress=None):
        """Makes every box, bit for bit the files ``galevox cases`` writes.

        The index is rewritten after each box, so an interrupted run leaves
        the finished boxes whole and listed.

        Args:
            resume: keep the boxes the index lists that are exactly the
                ones the file asks for, unchanged and whole; make the others
                (``--resume``).
            overwrite: make the set anew in a folder that holds its index or
                another set's (``--overwrite``).
            threads: threads for the synthesis, as for ``generate``.
            progress: None or a callable ``progress(done, total, line)``
                called after each box on the calling thread. An exception it
                raises stops the set after that box and is raised.

        Returns:
            The index's rows, as ``read_index`` gives them.

        Raises:
            ValueError: the folder holds the set's index without resume or
                overwrite, or another set's without overwrite; nothing is
                written.
            RuntimeError: a box failed (the message names it); the index lists
                the boxes finished before it.
            OSError: another run is making the set in the folder now (it
                holds the set's lock; nothing is touched), or the folder or
                a file could not be written.
            KeyboardInterrupt: Ctrl-C was pressed: the set stops once the box
                being made is whole, and the index lists the finished boxes
                (``resume=True`` goes on from there).
        """
        if resume and overwrite:
            raise ValueError("resume and overwrite exclude each other: give one")
        if progress is not None and not callable(progress):
            raise TypeError("progress must be None or a callable progress(done, total, line), "
                            f"got {type(progress).__name__}")
        echo = self._native.run(bool(resume), bool(overwrite), _thread_count(threads), progress)
        for line in echo.splitlines():
            logging.getLogger("galevox").info(line)
        return read_index(self.index_path)

    def __str__(self):
        return self._native.describe()

    def __repr__(self):
        return f"<galevox.CaseSet {len(self.cases)} boxes, index {self.index_path}>"


def cases(path, folder="."):
    """Plans the load-case file at ``path`` (TOML; docs/case-files.md lists its keys).

    Args:
        path: the load-case file.
        folder: folder for the boxes and the index ``<file stem>.csv``.

    Returns:
        A :class:`CaseSet`.

    Raises:
        ValueError: a key or value the file may not hold, naming the file,
            line and key.
        OSError: the file cannot be read (``FileNotFoundError`` when missing).
    """
    path = utf8_path("path", path)
    folder = utf8_path("folder", folder)
    command = f"galevox.cases({path!r}, folder={folder!r})"
    return CaseSet(_galevox.plan_cases(path, folder, command))


def read_index(path):
    """The rows of a set's index (CSV, fields quoted as needed) as dicts,
    numbers as float or int."""
    return _galevox.read_index(utf8_path("path", path))
