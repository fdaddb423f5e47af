"""Decodes the .bts file from its byte table alone and compares every value
with the raw box: column j holds raw column ny-1-j, u carries the power-law
mean profile, and each value is within half a quantisation step."""

import sys
import tempfile

import numpy as np

from box_setup import (DX, HUB_HEIGHT, HUB_SPEED, NX, NY, NZ, DY, DZ, SHEAR, Checks,
                       node_heights, write_box)

HEADER = np.dtype([
    ("id", "<i2"), ("nz", "<i4"), ("ny", "<i4"), ("ntower", "<i4"), ("nt", "<i4"),
    ("dz", "<f4"), ("dy", "<f4"), ("dt", "<f4"),
    ("uhub", "<f4"), ("hubht", "<f4"), ("zbottom", "<f4"),
    ("scale", "<f4", (3, 2)), ("nchar", "<i4"),
])


def main(helper):
    t = Checks()
    with tempfile.TemporaryDirectory() as folder:
        raw = write_box(helper, folder)
        data = open(f"{folder}/box.bts", "rb").read()

    h = np.frombuffer(data[:70], dtype=HEADER)[0]
    t.check(HEADER.itemsize == 70, "header is 70 bytes")
    t.check(h["id"] == 8, "periodic ID 8")
    t.check((h["nz"], h["ny"], h["ntower"], h["nt"]) == (NZ, NY, 0, NX), "grid counts")
    t.check((h["dz"], h["dy"]) == (np.float32(DZ), np.float32(DY)), "spacings")
    t.check(h["dt"] == np.float32(DX / HUB_SPEED), "dt = dx / uhub")
    t.check((h["uhub"], h["hubht"]) == (np.float32(HUB_SPEED), np.float32(HUB_HEIGHT)), "hub")
    t.check(h["zbottom"] == np.float32(node_heights()[0]), "Zbottom")
    nchar = int(h["nchar"])
    t.check(data[70:70 + nchar] == b"Galevox test box, seed 4711", "description")

    # Per time step: component fastest, then y, then z.
    codes = np.frombuffer(data, dtype="<i2", offset=70 + nchar)
    t.check(codes.size == NX * NZ * NY * 3, "exactly nt steps of the grid, no tower")
    codes = codes.reshape(NX, NZ, NY, 3).astype(np.float64)
    mean = HUB_SPEED * (node_heights() / HUB_HEIGHT) ** SHEAR
    for c in range(3):
        slope, offset = (float(v) for v in h["scale"][c])
        decoded = (codes[..., c] - offset) / slope            # (t, z, y)
        expected = raw[c].astype(np.float64) + (mean if c == 0 else 0.0)  # (x, y, z)
        reversed_ = expected[:, ::-1, :].transpose(0, 2, 1)
        error = np.abs(decoded - reversed_).max()
        t.check(error <= 0.5 / slope + 1e-9,
                f"component {c}: largest error {error} within half a step {0.5 / slope}")
        unreversed = np.abs(decoded - expected.transpose(0, 2, 1)).max()
        t.check(unreversed > 10 / slope, f"component {c}: without the reversal it differs")
        t.check(codes[..., c].min() == -32768 and codes[..., c].max() == 32767,
                f"component {c}: the range spans the int16 range")
    return t.finish()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
