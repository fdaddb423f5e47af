#!/usr/bin/env python3
"""Draws docs/constrained_box.png: a box constrained to a series and the same
box without it, at the constrained point and at nodes above it.

The "measured" series are those of another box (seed 7) at three points of the
rotor plane, with the mean wind of the power-law profile added, written as a
user time-series file; the constrained box is seed 202 made to hold them.

    PYTHONPATH=build/python scripts/plot_constrained_box.py [OUT.png]
"""
import os
import sys
import tempfile

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

import galevox  # noqa: E402

HUB_SPEED, HUB_HEIGHT, SHEAR = 10.0, 100.0, 0.2
SHAPE, SPACING = (1024, 32, 32), (2.0, 4.0, 4.0)
# (Y, Z) of the points in InflowWind's coordinates; file column j is at
# Y = 62 - 4 j, row k at Z = 38 + 4 k.
POINTS = [(2.0, 98.0), (-30.0, 98.0), (34.0, 118.0)]


def node(y, z):
    return int(round((62.0 - y) / 4.0)), int(round((z - 38.0) / 4.0))


def write_series(path, box):
    dt = SPACING[0] / HUB_SPEED
    u, v, w = box.u, box.v, box.w
    with open(path, "w") as f:
        f.write("---- user time series ----\nseries of another box at three points\n----\n")
        f.write(f"3 nComp\n{len(POINTS)} nPoints\n1 RefPtID\nPointyi Pointzi\n(m) (m)\n")
        for y, z in POINTS:
            f.write(f"{y} {z}\n")
        f.write("---- Time Series ----\nElapsed Time\n(s)\n")
        for i in range(SHAPE[0]):
            row = [f"{i * dt:.4f}"]
            for y, z in POINTS:
                j, k = node(y, z)
                mean = HUB_SPEED * (z / HUB_HEIGHT) ** SHEAR
                row += [f"{mean + u[i, j, k]:.6f}", f"{v[i, j, k]:.6f}", f"{w[i, j, k]:.6f}"]
            f.write(" ".join(row) + "\n")


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join("docs", "constrained_box.png")
    common = dict(shape=SHAPE, spacing=SPACING, alpha_eps=0.1, length_scale=30.0, gamma=3.9,
                  hub_speed=HUB_SPEED, hub_height=HUB_HEIGHT, shear_exponent=SHEAR)
    measured = galevox.generate(seed=7, **common)
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "mast.txt")
        write_series(path, measured)
        series = galevox.read_time_series(path)
        plain = galevox.generate(seed=202, **common)
        constrained = galevox.generate(seed=202, constraints=path, **common)
    t = np.arange(SHAPE[0]) * SPACING[0] / HUB_SPEED
    shown = t < 80.0
    j, k = node(*POINTS[0])
    target = series.values[0, 0] - series.values[0, 0].mean()
    fig, axes = plt.subplots(4, 1, figsize=(9, 9), sharex=True)
    for ax, rise in zip(axes, (0, 1, 3, 8)):
        ax.plot(t[shown], plain.u[shown, j, k + rise], color="0.6", lw=1,
                label="unconstrained box")
        ax.plot(t[shown], constrained.u[shown, j, k + rise], color="C0", lw=1.2,
                label="constrained box")
        if rise == 0:
            ax.plot(t[shown], target[shown], "k:", lw=1.5, label="series (mean removed)")
            ax.set_title(f"u at the constrained point (Y {POINTS[0][0]:g} m, Z {POINTS[0][1]:g} m)")
        else:
            ax.set_title(f"u {4 * rise} m above it")
        ax.set_ylabel("u (m/s)")
    axes[0].legend(loc="upper right", fontsize=8)
    axes[-1].set_xlabel("time (s)")
    residual = constrained.parameters.get("constraints", {}).get("largest_residual")
    fig.suptitle("A box constrained to the series of three points (L 30 m, grid 4 m)"
                 + (f"; largest residual {residual:.1e} m/s" if residual is not None else ""))
    fig.tight_layout()
    fig.savefig(out, dpi=110)
    print("wrote", out)


if __name__ == "__main__":
    main()
