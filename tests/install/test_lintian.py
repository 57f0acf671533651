"""The .deb passes Debian's own package checker without an error."""

import os
import subprocess
import sys
import unittest

from debpackage import built_package

PACKAGES = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else "build/package")


class Lintian(unittest.TestCase):
    def test_no_error(self):
        done = subprocess.run(["lintian", "--fail-on", "error", "--info",
                               built_package(PACKAGES)], capture_output=True, text=True)
        report = done.stdout + done.stderr
        print(report)
        self.assertEqual(done.returncode, 0, report)


if __name__ == "__main__":
    unittest.main()
