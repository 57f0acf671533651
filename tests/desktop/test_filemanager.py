"""The tree's "Ouvrir dans le gestionnaire de fichiers", on a real X server and a real session
bus of the test's own (dbus-daemon --session), by the keyboard: the file manager that owns
org.freedesktop.FileManager1 (Thunar, started by the bus) shows the folder; without one, the
desktop's default application for folders is started, unless it is LISTORAMA (its own entry,
or another entry that starts its executable), then another application registered for folders;
with none, the error box says so. LISTORAMA itself is never started: the desktop entries are
real ones, in a private XDG_DATA_HOME and XDG_DATA_DIRS, and the test counts the processes that
run its executable."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import urllib.parse

from harness import Desktop, wait_for

PROGRAM = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else "build/bin/listorama")
OPEN_IN_FILE_MANAGER = ["shift+F10", "Down", "Return"]  # the menu's first entry
ERROR_BOX = "^LISTORAMA 1\.5$"
FILE_MANAGER_NAME = "org.freedesktop.FileManager1"


def entry(folder, name, command):
    with open(os.path.join(folder, name), "w") as out:
        out.write("[Desktop Entry]\nType=Application\nName=" + name + "\n"
                  f"Exec={command}\nMimeType=inode/directory;\n")


def running_program():
    """The processes that run LISTORAMA's executable."""
    wanted = os.path.realpath(PROGRAM)
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            if os.path.realpath(f"/proc/{pid}/exe") == wanted:
                found.append(int(pid))
        except OSError:
            pass
    return found


# A session bus that starts no service: the standard session configuration always offers the
# system's services (Thunar's FileManager1 among them), whatever XDG_DATA_DIRS says.
BARE_BUS = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir={folder}</listen>
  <servicedir>{folder}/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


class SessionBus:
    """A session bus of the test's own: the standard one, with the system's services, or one
    that offers none, its files in folder."""

    def __init__(self, env, folder, services):
        self.env = env
        if services:
            configuration = ["--session"]
        else:
            os.makedirs(os.path.join(folder, "services"))
            path = os.path.join(folder, "bus.conf")
            with open(path, "w") as out:
                out.write(BARE_BUS.format(folder=folder))
            configuration = [f"--config-file={path}"]
        self.daemon = subprocess.Popen(
            ["dbus-daemon", *configuration, "--nofork", "--print-address"],
            env=env, stdout=subprocess.PIPE, text=True)
        self.address = self.daemon.stdout.readline().strip()

    def ask(self, method, *arguments):
        done = subprocess.run(
            ["dbus-send", f"--bus={self.address}", "--print-reply=literal",
             "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
             f"org.freedesktop.DBus.{method}", *arguments],
            env=self.env, capture_output=True, text=True, timeout=30)
        return done.stdout.split() if done.returncode == 0 else None

    def close(self):
        # What the bus started for the test (the file manager, its settings' service) goes too.
        for name in self.ask("ListNames") or []:
            if name.startswith(":"):
                pid = self.ask("GetConnectionUnixProcessID", f"string:{name}")
                if pid and int(pid[-1]) not in (os.getpid(), *running_program()):
                    subprocess.run(["kill", pid[-1]], check=False)
        self.daemon.terminate()
        self.daemon.wait(timeout=30)
        self.daemon.stdout.close()


class OpenInFileManager(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="listorama-filemanager-")
        # Last of the cleanups: the bus and the program go first.
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)
        self.data_home = os.path.join(self.root, "data")
        self.data_dir = os.path.join(self.root, "share")
        self.applications = os.path.join(self.data_home, "applications")
        os.makedirs(self.applications)
        os.makedirs(self.data_dir)
        os.makedirs(os.path.join(self.root, "config"))
        # The type names and icons of the program, from the system's own databases.
        for kept in ("mime", "icons"):
            os.symlink(os.path.join("/usr/share", kept), os.path.join(self.data_dir, kept))
        self.home = os.path.join(self.root, "Dossier à ouvrir")
        os.makedirs(self.home)
        self.log = os.path.join(self.root, "recorded")
        self.recorder = os.path.join(self.root, "enregistreur")
        with open(self.recorder, "w") as out:
            out.write(f"#!/bin/sh\nprintf '%s\\n' \"$*\" >> '{self.log}'\n")
        os.chmod(self.recorder, 0o755)

    def register(self, *entries, default=None):
        for name in entries:
            if name == "enregistreur.desktop":
                entry(self.applications, name, f"{self.recorder} %u")
            else:
                entry(self.applications, name, f"{PROGRAM} %f")
        # As a package's install does: the registrations are read from its cache.
        subprocess.run(["update-desktop-database", self.applications], check=True)
        if default:
            with open(os.path.join(self.root, "config", "mimeapps.list"), "w") as out:
                out.write(f"[Default Applications]\ninode/directory={default}\n")

    def open_home(self, system_entries=False, bus=True):
        """Starts the program with the test's desktop, opens "Dossier personnel" in the file
        manager from the tree's menu; answers the desktop and the bus (None without one)."""
        dirs = self.data_dir + (":/usr/share" if system_entries else "")
        env = {"XDG_DATA_HOME": self.data_home, "XDG_DATA_DIRS": dirs,
               "XDG_CONFIG_HOME": os.path.join(self.root, "config"),
               "XDG_CONFIG_DIRS": os.path.join(self.root, "config-dirs"),
               "XDG_CURRENT_DESKTOP": ""}
        desktop = Desktop(PROGRAM, home=self.home, extra_env=env).__enter__()
        self.addCleanup(desktop.__exit__, None, None, None)
        session = None
        if bus:
            session = SessionBus(desktop.env(), os.path.join(self.root, "bus"), system_entries)
            self.addCleanup(session.close)
            desktop.extra_env["DBUS_SESSION_BUS_ADDRESS"] = session.address
        else:
            desktop.extra_env["DBUS_SESSION_BUS_ADDRESS"] = (
                "unix:path=" + os.path.join(self.root, "no-bus"))
        desktop.start()
        self.assertEqual(len(running_program()), 1)
        desktop.key("Down", *OPEN_IN_FILE_MANAGER)
        return desktop, session

    def recorded(self):
        if not os.path.exists(self.log):
            return None
        with open(self.log) as log:
            return log.read().splitlines()

    def expect_recorder(self):
        """The recorder was given the folder: GIO gives a local file's URI as its path."""
        recorded = wait_for(self.recorded, what="the recorder started")
        self.assertEqual(len(recorded), 1, recorded)
        given = recorded[0]
        if given.startswith("file://"):
            given = urllib.parse.unquote(given[len("file://"):])
        self.assertEqual(given, self.home)
        self.assertEqual(len(running_program()), 1)

    def test_file_manager_on_the_bus(self):
        if not shutil.which("Thunar"):
            self.skipTest("Thunar is not installed")
        # Even with LISTORAMA the desktop's default for folders, the bus is asked first.
        self.register("listorama.desktop", "enregistreur.desktop", default="listorama.desktop")
        desktop, bus = self.open_home(system_entries=True)
        owner = wait_for(lambda: bus.ask("GetNameOwner", f"string:{FILE_MANAGER_NAME}"),
                         what="the file manager on the bus")
        self.assertTrue(owner[-1].startswith(":"))
        name = os.path.basename(self.home)
        wait_for(lambda: desktop.windows(f"^{name}"), what="the file manager's window")
        self.assertIsNone(self.recorded())
        self.assertEqual(desktop.windows(ERROR_BOX), [])
        self.assertEqual(len(running_program()), 1)

    def test_default_application_without_a_file_manager(self):
        self.register("enregistreur.desktop", default="enregistreur.desktop")
        _, bus = self.open_home()
        self.expect_recorder()
        self.assertIsNone(bus.ask("GetNameOwner", f"string:{FILE_MANAGER_NAME}"))

    def test_own_entry_the_default(self):
        self.register("listorama.desktop", "enregistreur.desktop", default="listorama.desktop")
        self.open_home()
        self.expect_recorder()

    def test_own_program_under_another_entry_the_default(self):
        self.register("copie-de-listorama.desktop", "enregistreur.desktop",
                      default="copie-de-listorama.desktop")
        self.open_home()
        self.expect_recorder()

    def test_own_entry_registered_alone_with_no_default(self):
        # As where nothing names a default: the first registered entry is LISTORAMA's.
        self.register("listorama.desktop", "copie-de-listorama.desktop")
        desktop, _ = self.open_home()
        box = desktop.wait_window(ERROR_BOX)
        self.assertTrue(box)
        self.assertEqual(len(running_program()), 1)
        self.assertIsNone(self.recorded())

    def test_no_session_bus(self):
        self.register("listorama.desktop", "enregistreur.desktop", default="listorama.desktop")
        self.open_home(bus=False)
        self.expect_recorder()


if __name__ == "__main__":
    unittest.main()
