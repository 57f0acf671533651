"""The real program prints on a real CUPS server: a scheduler of the test's own, with a
cups-pdf queue, driven from "Imprimer" on a real X server.

The scheduler keeps its configuration, spool, logs and socket in a temporary folder and
listens on no network port, so a CUPS server of the machine is neither seen nor touched.
cups-pdf runs as root and writes into the home folder of the job's owner (root's, in CI);
the scenario removes what it wrote there, and leaves the folder. The scheduler is also
stopped, made silent (SIGSTOP: the system still queues the connections made to it, and nothing
answers them) and killed while a job goes, and the program's temporary folder is a full tmpfs.
Imprimer clicked while a listing runs waits for its end.
"""

import glob
import grp
import os
import pwd
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest
import urllib.parse

from harness import Desktop, wait_for

PROGRAM = sys.argv.pop(1) if len(sys.argv) > 1 else "build/bin/listorama"
# Built beside the program: shows the program's error box for a message and saves its picture.
RENDERER = os.path.join(os.path.dirname(os.path.abspath(PROGRAM)), "render_errorbox")

QUEUE = "ListoramaPDF"
PPD = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"
CUPSD = "/usr/sbin/cupsd"
ROWS = 50  # two pages: 45 rows, then 5
JOBS_PER_SERVER = 100  # more than any scenario sends; 100 times a process number fits an int32
# Pages made for several seconds (about 600 a second here, bench_print): the box has long been
# shown when they are done.
MANY_ROWS = 100_000
NOT_ANSWERING = "Le service d'impression (CUPS) ne répond pas."
PROGRESS_BOX = "^Impression en cours$"
JOB_NAME = " Aperçu avant impression"
ERROR_BOX = r"^LISTORAMA 1\.5$"

# A printer named in the environment would stand in for the server's default one.
for variable in ("PRINTER", "LPDEST"):
    os.environ.pop(variable, None)

CUPSD_CONF = """\
Listen {socket}
LogLevel warn
Browsing Off
BrowseLocalProtocols none
DefaultAuthType None
WebInterface No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order deny,allow
    Allow all
  </Limit>
</Policy>
"""

CUPS_FILES_CONF = """\
ServerRoot {root}/conf
RequestRoot {root}/spool
CacheDir {root}/cache
StateDir {root}/state
TempDir {root}/tmp
ErrorLog {root}/log/error_log
AccessLog {root}/log/access_log
PageLog {root}/log/page_log
"""

GET_JOBS = """\
{
    NAME "jobs"
    OPERATION Get-Jobs
    GROUP operation-attributes-tag
    ATTR charset attributes-charset utf-8
    ATTR language attributes-natural-language en
    ATTR uri printer-uri $uri
    ATTR keyword which-jobs all
    ATTR keyword requested-attributes job-id
    STATUS successful-ok
}
"""

GET_JOB_ATTRIBUTES = """\
{
    NAME "job"
    OPERATION Get-Job-Attributes
    GROUP operation-attributes-tag
    ATTR charset attributes-charset utf-8
    ATTR language attributes-natural-language en
    ATTR uri printer-uri $uri
    ATTR integer job-id $job
    ATTR keyword requested-attributes all
    STATUS successful-ok
}
"""


def missing_tools():
    tools = [CUPSD, "lpadmin", "cupsreject", "ipptool", "pdfinfo", PPD,
             "/usr/lib/cups/backend/cups-pdf"]
    return [tool for tool in tools if not (os.path.exists(tool) or shutil.which(tool))]


class PrintServer:
    """A private CUPS scheduler; use as a context manager."""

    def __init__(self):
        self.root = None
        self.socket = None
        self.process = None
        # cups-pdf writes into the owner's home folder, and logs under /var/log/cups.
        self.output_dir = os.path.join(pwd.getpwuid(os.getuid()).pw_dir, "PDF")
        self.log = f"/var/log/cups/cups-pdf-{QUEUE}_log"
        self.had_log = os.path.exists(self.log)
        self.outputs_before = set(glob.glob(os.path.join(self.output_dir, "*")))
        # cups-pdf writes every scheduler's jobs into that one folder, as job_N-TITLE.pdf, and a
        # scheduler numbers its jobs from 1: a print scenario run at the same time on the machine
        # (another build's) would meet this one's files under the same names. Each scheduler
        # numbers from a range of its own, its process's.
        self.first_job = JOBS_PER_SERVER * os.getpid() + 1

    def __enter__(self):
        self.root = tempfile.mkdtemp(prefix="listorama-cups-")
        self.socket = os.path.join(self.root, "cups.sock")
        try:
            self.start()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def start(self):
        # Filters run as the lp user: they must reach the spool and write their scratch files.
        os.chmod(self.root, 0o755)
        for folder in ("conf", "spool", "cache", "state", "log", "tmp"):
            os.makedirs(os.path.join(self.root, folder))
        # Read at start, after the spool folder is made: a cache older than it would be ignored.
        with open(os.path.join(self.root, "cache", "job.cache"), "w") as cache:
            cache.write(f"NextJobId {self.first_job}\n")
        scratch = os.path.join(self.root, "tmp")
        os.chown(scratch, 0, grp.getgrnam("lp").gr_gid)
        os.chmod(scratch, 0o1770)
        with open(os.path.join(self.root, "conf", "cupsd.conf"), "w") as conf:
            conf.write(CUPSD_CONF.format(socket=self.socket))
        with open(os.path.join(self.root, "conf", "cups-files.conf"), "w") as conf:
            conf.write(CUPS_FILES_CONF.format(root=self.root))
        self.process = subprocess.Popen(
            [CUPSD, "-f", "-c", os.path.join(self.root, "conf", "cupsd.conf"),
             "-s", os.path.join(self.root, "conf", "cups-files.conf")],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(lambda: self.process.poll() is not None
                 or self.run("lpstat", "-r", check=False).returncode == 0,
                 what="the CUPS scheduler")
        if self.process.poll() is not None:
            raise RuntimeError("cupsd did not start: " + self.error_log())

    def __exit__(self, *exc):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        # The folder itself stays: a print scenario running at the same time may have a job
        # under way, whose file cups-pdf writes there only once the job is made.
        for path in set(glob.glob(os.path.join(self.output_dir, "*"))) - self.outputs_before:
            if self.own_output(path):
                os.remove(path)
        if not self.had_log and os.path.exists(self.log):
            os.remove(self.log)
        shutil.rmtree(self.root, ignore_errors=True)
        return False

    def env(self):
        return {"CUPS_SERVER": self.socket}

    def signal(self, number):
        self.process.send_signal(number)

    def stop(self):
        """Ends the scheduler as a system's service manager does."""
        self.process.terminate()
        self.process.wait(timeout=30)

    def waiting_connections(self):
        """The connections made to the scheduler's socket that it has not taken yet."""
        out = subprocess.run(["ss", "-xlH"], capture_output=True, text=True, check=True).stdout
        for line in out.splitlines():
            fields = line.split()
            if self.socket in fields:
                return int(fields[2])  # Recv-Q: the listening socket's queue
        return 0

    def error_log(self):
        path = os.path.join(self.root, "log", "error_log")
        if not os.path.exists(path):
            return ""
        with open(path) as log:
            return log.read()

    def run(self, *command, check=True):
        env = dict(os.environ, **self.env())
        done = subprocess.run(list(command), env=env, capture_output=True, text=True,
                              timeout=60)
        if check and done.returncode != 0:
            raise RuntimeError(f"{command[0]} failed: {done.stderr.strip()}")
        return done

    # -- queue ------------------------------------------------------------------------
    def add_queue(self):
        # Label=1 starts each output file's name with its job's number.
        self.run("lpadmin", "-p", QUEUE, "-v", "cups-pdf:/", "-P", PPD, "-E", "-o", "Label=1")

    def make_default(self):
        self.run("lpadmin", "-d", QUEUE)

    def reject_jobs(self, reject=True):
        self.run("cupsreject" if reject else "cupsaccept", QUEUE)

    # -- jobs -------------------------------------------------------------------------
    def ipp(self, test, **variables):
        uri = "ipp://" + urllib.parse.quote(self.socket, safe="") + "/printers/" + QUEUE
        script = os.path.join(self.root, "request.test")
        with open(script, "w") as out:
            out.write(test)
        arguments = [item for name, value in variables.items() for item in ("-d", f"{name}={value}")]
        done = self.run("ipptool", "-tv", *arguments, uri, script)
        attributes = {}
        for line in done.stdout.splitlines():
            name, _, value = line.strip().partition(" = ")
            if value and " (" in name:
                attributes.setdefault(name.split(" (")[0], []).append(value)
        return attributes

    def jobs(self):
        return [int(job) for job in self.ipp(GET_JOBS).get("job-id", [])]

    def job(self, job):
        """The job's attributes, each as the first value ipptool shows."""
        attributes = self.ipp(GET_JOB_ATTRIBUTES, job=job)
        return {name: values[0] for name, values in attributes.items()}

    def wait_done(self, job, timeout=60.0):
        finished = ("completed", "aborted", "canceled")
        return wait_for(lambda: self.job(job)["job-state"] in finished and self.job(job),
                        timeout, f"job {job} to end")

    def own_output(self, path):
        found = re.match(r"job_(\d+)-", os.path.basename(path))
        return bool(found) and 0 <= int(found.group(1)) - self.first_job < JOBS_PER_SERVER

    def output(self, job):
        files = glob.glob(os.path.join(self.output_dir, f"job_{job}-*.pdf"))
        return files[0] if len(files) == 1 else None


def pages(pdf):
    info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True, check=True).stdout
    return int(next(line.split()[1] for line in info.splitlines() if line.startswith("Pages:")))


@unittest.skipIf(os.geteuid() != 0, "the CUPS scheduler and cups-pdf need root")
@unittest.skipIf(missing_tools(), f"missing: {' '.join(missing_tools())}")
class Imprimer(unittest.TestCase):
    def setUp(self):
        self.pictures = tempfile.mkdtemp(prefix="listorama-print-")
        self.addCleanup(shutil.rmtree, self.pictures, ignore_errors=True)

    def shows_error(self, desktop, message, meanwhile=None):
        """Confirms "Imprimer" (then runs meanwhile, while the print runs); answers whether the
        error box that follows shows the message (as a picture of the program's own box for
        it), then closes the box."""
        expected = os.path.join(self.pictures, "expected.png")
        subprocess.run([RENDERER, message, expected], env=desktop.env(), check=True, timeout=60)
        desktop.click_toolbar("Imprimer")
        desktop.wait_focused("^Confirmation$")
        desktop.key("Return")
        if meanwhile:
            meanwhile()
        box = desktop.wait_window(ERROR_BOX, timeout=60)
        seen = os.path.join(self.pictures, "seen.png")

        def same():
            desktop.screenshot(seen, box)
            # compare answers 0 when no pixel differs.
            return subprocess.run(["compare", "-metric", "AE", seen, expected, "null:"],
                                  capture_output=True).returncode == 0
        try:
            return wait_for(same, timeout=10, what="the error box")
        except AssertionError:
            return False
        finally:
            desktop.key("Return")
            desktop.wait_no_window(ERROR_BOX)

    def print_completes(self, desktop, server, pages_expected):
        """Confirms "Imprimer"; checks the job CUPS completes, and answers it."""
        desktop.click_toolbar("Imprimer")
        desktop.wait_focused("^Confirmation$")
        desktop.key("Return")
        desktop.wait_no_window("^Confirmation$")
        job = wait_for(lambda: server.jobs(), what="the print job")[-1]
        attributes = server.wait_done(job)
        self.assertEqual(attributes["job-state"], "completed", server.error_log())
        output = wait_for(lambda: server.output(job), what=f"job {job}'s PDF file")
        self.assertEqual(pages(output), pages_expected)
        return attributes

    def started(self, server, desktop, rows=ROWS):
        """The home folder's rows made and listed, to its end; the queue made the default."""
        for i in range(rows):
            with open(os.path.join(desktop.home, f"fichier-{i:02}.txt"), "w") as out:
                out.write("x" * (i % 100))
        desktop.start()
        server.add_queue()
        server.make_default()
        desktop.list_home(rows)

    def test_print_server_as_the_user_sets_it_up(self):
        with PrintServer() as server, Desktop(PROGRAM, extra_env=server.env()) as desktop:
            for i in range(ROWS):
                with open(os.path.join(desktop.home, f"fichier-{i:02}.txt"), "w") as out:
                    out.write("x" * i)
            desktop.start()
            desktop.list_home(ROWS)

            # No printer at all, then a printer that is not the default: the user is told.
            self.assertTrue(self.shows_error(desktop, "Aucune imprimante n'est installée."))
            server.add_queue()
            self.assertTrue(self.shows_error(desktop, "Aucune imprimante par défaut n'est définie."))

            # The default printer refuses jobs: CUPS's refusal reaches the error box, in French.
            server.make_default()
            server.reject_jobs()
            self.assertTrue(self.shows_error(
                desktop, "L'impression a échoué : "
                         f"La destination « {QUEUE} » n’accepte pas de tâche."))
            server.reject_jobs(False)

            attributes = self.print_completes(desktop, server, 2)
            self.assertEqual(attributes["job-name"], JOB_NAME)
            self.assertEqual(attributes["sides"], "one-sided")
            self.assertEqual(attributes["media"], "A4")
            self.assertEqual(len(server.jobs()), 1)
            self.assertTrue(desktop.running())


    def test_no_scheduler_answering(self):
        with PrintServer() as server, Desktop(PROGRAM, extra_env=server.env()) as desktop:
            self.started(server, desktop)
            server.stop()
            self.assertTrue(self.shows_error(desktop, NOT_ANSWERING))
            self.assertTrue(desktop.running())

    def test_silent_scheduler(self):
        with PrintServer() as server, Desktop(PROGRAM, extra_env=server.env()) as desktop:
            self.started(server, desktop)
            # The window goes on meanwhile: its progress box comes, and after the scheduler's
            # 30 s of silence, the box that says so.
            server.signal(signal.SIGSTOP)
            try:
                self.assertTrue(self.shows_error(
                    desktop, NOT_ANSWERING, lambda: desktop.wait_window(PROGRESS_BOX)))
            finally:
                server.signal(signal.SIGCONT)
            desktop.wait_no_window(PROGRESS_BOX)
            self.print_completes(desktop, server, 2)

    def test_annuler_while_the_scheduler_keeps_silent(self):
        with PrintServer() as server, Desktop(PROGRAM, extra_env=server.env()) as desktop:
            self.started(server, desktop)
            # Stopped, the scheduler still takes connections (the system queues them) and
            # answers none: the window goes on, and the progress box comes after a second.
            server.signal(signal.SIGSTOP)
            try:
                desktop.click_toolbar("Imprimer")
                desktop.wait_focused("^Confirmation$")
                desktop.key("Return")
                box = desktop.wait_window(PROGRESS_BOX)
                # "Annuler", at the box's lower right.
                _, _, width, height = desktop.geometry(box)
                desktop.click_client(width - 30, height - 25, window=box)
                desktop.wait_no_window(PROGRESS_BOX)
            finally:
                server.signal(signal.SIGCONT)
            # No error box stands in the way of the next print, and the first made no job.
            self.print_completes(desktop, server, 2)
            self.assertEqual(len(server.jobs()), 1)

    def test_annuler_while_the_pages_are_made(self):
        with PrintServer() as server, Desktop(PROGRAM, extra_env=server.env()) as desktop:
            self.started(server, desktop, MANY_ROWS)
            desktop.click_toolbar("Imprimer")
            desktop.wait_focused("^Confirmation$")
            desktop.key("Return")
            # The box comes while the pages are made; Annuler stops them, and nothing goes.
            box = desktop.wait_window(PROGRESS_BOX)
            _, _, width, height = desktop.geometry(box)
            desktop.click_client(width - 30, height - 25, window=box)
            desktop.wait_no_window(PROGRESS_BOX)
            self.assertFalse(desktop.windows(ERROR_BOX))
            self.assertEqual(server.jobs(), [])
            self.assertTrue(desktop.running())

    def test_imprimer_asked_during_the_listing(self):
        with PrintServer() as server, Desktop(PROGRAM, extra_env=server.env()) as desktop:
            for i in range(MANY_ROWS):
                open(os.path.join(desktop.home, f"fichier-{i:02}.txt"), "w").close()
            server.add_queue()
            server.make_default()
            desktop.start()
            # Clicked as the listing starts, Imprimer waits for its end: its question comes under
            # the status text that counts the whole list, never on the rows read so far.
            desktop.double_click_home()
            desktop.click_toolbar("Imprimer")
            desktop.wait_focused("^Confirmation$")
            self.assertTrue(desktop.status_shows(f"{desktop.home} {MANY_ROWS} fichier(s)"))
            desktop.key("Escape")  # Non
            desktop.wait_no_window("^Confirmation$")
            self.assertFalse(desktop.windows(ERROR_BOX))
            self.assertEqual(server.jobs(), [])
            self.assertTrue(desktop.running())

    def test_scheduler_killed_while_the_job_is_sent(self):
        with PrintServer() as server, Desktop(PROGRAM, extra_env=server.env()) as desktop:
            self.started(server, desktop, MANY_ROWS)

            def kill_once_the_job_goes():
                # The box comes while the pages are made; the scheduler then stops, so the job
                # waits in its queue of connections, and is killed there.
                desktop.wait_window(PROGRESS_BOX)
                server.signal(signal.SIGSTOP)
                wait_for(lambda: server.waiting_connections() > 0, timeout=120,
                         what="the job's connection")
                server.signal(signal.SIGKILL)
            self.assertTrue(self.shows_error(
                desktop, "L'impression a échoué : "
                         "la connexion au service d'impression (CUPS) a été perdue.",
                kill_once_the_job_goes))
            desktop.wait_no_window(PROGRESS_BOX)
            self.assertTrue(desktop.running())

    def test_full_temporary_folder(self):
        folder = tempfile.mkdtemp(prefix="listorama-tmp-")
        self.addCleanup(os.rmdir, folder)
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k", "tmpfs", folder], check=True)
        self.addCleanup(subprocess.run, ["umount", folder], check=True)
        filler = os.open(os.path.join(folder, "remplissage"), os.O_WRONLY | os.O_CREAT, 0o600)
        try:
            while os.write(filler, b"x" * 4096):
                pass
        except OSError:
            pass  # full
        finally:
            os.close(filler)
        with PrintServer() as server, \
                Desktop(PROGRAM, extra_env=dict(server.env(), TMPDIR=folder)) as desktop:
            self.started(server, desktop)
            self.assertTrue(self.shows_error(
                desktop, "L'impression a échoué : plus d'espace libre sur le disque."))
            self.assertEqual(os.listdir(folder), ["remplissage"])
            self.assertEqual(server.jobs(), [])


if __name__ == "__main__":
    unittest.main()
