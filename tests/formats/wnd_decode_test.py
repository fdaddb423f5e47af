"""Decodes the .wnd file from its byte table and its summary file from the
lines InflowWind scans for, and compares every value with the raw box: step
i is plane i, column j holds raw column ny-1-j, v is stored negated (the
left-hand rule), u carries the power-law mean profile, and each value is
within half a step of MeanWS * TI / 1e5."""

import re
import sys
import tempfile

import numpy as np

from box_setup import (DX, HUB_HEIGHT, HUB_SPEED, NX, NY, NZ, DY, DZ, SHEAR, Checks,
                       node_heights, write_box)

HEADER = np.dtype([
    ("id", "<i2"), ("version", "<i2"), ("components", "<i4"),
    ("latitude", "<f4"), ("z0", "<f4"), ("centre", "<f4"), ("ti", "<f4", 3),
    ("dz", "<f4"), ("dy", "<f4"), ("dx", "<f4"), ("nsteps_half", "<i4"), ("mean_ws", "<f4"),
    ("unused", "<f4", 4), ("seed", "<i4"), ("nz", "<i4"), ("ny", "<i4"), ("zeros", "<i4", 6),
])


def summary_values(text):
    """The hub height, UBar and the three TI of the summary, as the reader finds them."""
    lines = text.splitlines()
    hub = next(i for i, line in enumerate(lines) if "HUB HEIGHT" in line.upper())
    ubar = next(i for i in range(hub + 1, len(lines)) if "UBAR" in lines[i].upper())
    ti = [float(re.search(r"=(.*)%", lines[ubar + c]).group(1)) for c in (1, 2, 3)]
    rest = [line.upper() for line in lines[ubar + 4:]]
    return float(lines[hub].split()[0]), float(lines[ubar].split("=")[1]), ti, rest


def main(helper):
    t = Checks()
    with tempfile.TemporaryDirectory() as folder:
        raw = write_box(helper, folder)
        data = open(f"{folder}/box.wnd", "rb").read()
        summary = open(f"{folder}/box.sum").read()

    h = np.frombuffer(data[:104], dtype=HEADER)[0]
    t.check(HEADER.itemsize == 104, "header is 104 bytes")
    t.check((h["id"], h["version"], h["components"]) == (-99, 4, 3), "format -99, 4, 3 components")
    t.check((h["dz"], h["dy"], h["dx"]) == (np.float32(DZ), np.float32(DY), np.float32(DX)),
            "spacings")
    t.check(h["nsteps_half"] == NX // 2, "NStepsHalf")
    t.check(h["mean_ws"] == np.float32(HUB_SPEED), "MeanWS")
    t.check((h["nz"], h["ny"]) == (NZ, NY), "grid counts")

    hub_height, ubar, ti, rest = summary_values(summary)
    t.check(hub_height == HUB_HEIGHT, "summary hub height")
    t.check(abs(ubar - h["mean_ws"]) < 0.1, "summary UBar within 0.1 m/s of MeanWS")
    t.check(np.array_equal(np.float32(ti), h["ti"]), "summary TI equal the header's")
    offset = next(i for i, line in enumerate(rest) if "HEIGHT OFFSET" in line)
    t.check(any("PERIODIC" in line for line in rest[offset:]), "periodic after the height offset")
    t.check(rest[-2].startswith("BLADED LEFT-HAND RULE"), "left-hand rule last before the text")

    counts = np.frombuffer(data, dtype="<i2", offset=104)
    t.check(counts.size == NX * NZ * NY * 3, "exactly nx steps of the grid")
    counts = counts.reshape(NX, NZ, NY, 3).astype(np.float64)
    mean = HUB_SPEED * (node_heights() / HUB_HEIGHT) ** SHEAR
    for c, sign in enumerate((1.0, -1.0, 1.0)):
        step = float(h["mean_ws"]) * float(h["ti"][c]) / 1e5
        # decoded: (t, z, y)
        decoded = (float(h["mean_ws"]) if c == 0 else 0.0) + sign * step * counts[..., c]
        expected = raw[c].astype(np.float64) + (mean if c == 0 else 0.0)  # (x, y, z)
        error = np.abs(decoded - expected[:, ::-1, :].transpose(0, 2, 1)).max()
        t.check(error <= 0.5 * step * (1 + 1e-6),
                f"component {c}: largest error {error} within half a step {0.5 * step}")
        t.check(np.abs(counts[..., c]).max() <= 20001, f"component {c}: counts within +-20000")
    return t.finish()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
