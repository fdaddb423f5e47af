"""The small box the format tests share: written by the write_box helper,
read back here as the raw float32 components (x slowest, z fastest)."""

import subprocess

import numpy as np

NX, NY, NZ = 64, 8, 16
DX, DY, DZ = 2.0, 3.0, 1.5
HUB_SPEED, HUB_HEIGHT, SHEAR = 10.0, 40.0, 0.2


def write_box(helper, folder):
    """Runs the helper into folder and returns the raw u, v, w arrays (nx, ny, nz)."""
    subprocess.run(
        [helper, folder] + [str(v) for v in (NX, NY, NZ, DX, DY, DZ, HUB_SPEED, HUB_HEIGHT, SHEAR)],
        check=True,
    )
    return [
        np.fromfile(f"{folder}/box_{c}.bin", dtype="<f4").reshape(NX, NY, NZ) for c in "uvw"
    ]


def node_heights():
    """Z of every raw row k: the grid centred on the hub height."""
    return HUB_HEIGHT - (NZ - 1) * DZ / 2 + np.arange(NZ) * DZ


def lateral_positions():
    """y ascending, as the .bts and netCDF columns are."""
    return -(NY - 1) * DY / 2 + np.arange(NY) * DY


class Checks:
    """Counts checks; failures are printed and make the script exit non-zero."""

    def __init__(self):
        self.passed = 0
        self.failed = 0

    def check(self, condition, what):
        if condition:
            self.passed += 1
        else:
            self.failed += 1
            print(f"FAILED: {what}")

    def finish(self):
        print(f"{self.passed} passed, {self.failed} failed")
        return 1 if self.failed else 0
