"""Folder, stem and path arguments checked before anything is created.

The metadata JSON records every file name as text, so a name must be valid
UTF-8; the command line refuses other names the same way.
"""

import os


def utf8_path(name, value):
    """``value`` (str, bytes or path-like) as a str; ``name`` is the argument for errors."""
    path = os.fspath(value)
    try:
        if isinstance(path, bytes):
            return path.decode("utf-8")
        path.encode("utf-8")  # refuses the surrogates that os.fsdecode makes of other bytes
        return path
    except UnicodeError:
        raise ValueError(f"{name}: {path!r} is not valid UTF-8, which the metadata file "
                         f"cannot record; use a UTF-8 name") from None


def file_stem(stem):
    """``stem`` checked to be a file name of its own, inside the folder save writes to."""
    if not isinstance(stem, str) or not stem:
        raise ValueError("stem must be a non-empty string")
    utf8_path("stem", stem)
    separators = [s for s in (os.sep, os.altsep) if s]
    if os.path.isabs(stem) or any(s in stem for s in separators):
        raise ValueError(f"stem: {stem!r} holds a folder; give the folder as folder and a "
                         f"stem without one, such as 'box'")
    return stem
