"""Where the packaging step leaves the .deb that the package tests check."""

import glob
import os


def built_package(folder):
    """Answers the one listorama .deb that the packaging step left in folder."""
    debs = glob.glob(os.path.join(folder, "listorama_*.deb"))
    if len(debs) != 1:
        raise AssertionError(f"expected one listorama .deb in {folder}, found {debs}")
    return debs[0]
