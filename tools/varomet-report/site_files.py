"""Writing the site: the lock on the output folder and files replaced whole.

Each file goes to a temporary file beside it (same folder, so the rename
stays on one file system), is flushed to disk and then renamed over the old
one: a reader of the site (a browser left open, a copy to a web server)
sees the old file or the new one, never half of one, and a run that fails
leaves no partial file. One run at a time writes a folder: the lock is
.varomet-report.lock in OUTPUT, held for the whole run (flock, released by
the kernel when the process ends, however it ends).
"""
import errno
import fcntl
import os
import tempfile

from varomet.station import StationError as ReportError

LOCK_NAME = ".varomet-report.lock"


class OutputLock:
    """The lock of the output folder; a ReportError when another run holds it."""

    def __init__(self, folder):
        path = os.path.join(folder, LOCK_NAME)
        try:
            self.fd = os.open(path, os.O_RDWR | os.O_CREAT | os.O_CLOEXEC | os.O_NOFOLLOW, 0o644)
        except OSError as e:
            raise ReportError("%s: cannot open the lock file: %s" % (path, e.strerror))
        try:
            fcntl.flock(self.fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except OSError as e:
            os.close(self.fd)
            if e.errno in (errno.EWOULDBLOCK, errno.EAGAIN):
                raise ReportError("%s: another varomet-report run is writing this folder" % folder)
            raise ReportError("%s: cannot lock: %s" % (path, e.strerror))

    def release(self):
        os.close(self.fd)


def make_folder(path):
    try:
        os.makedirs(path, exist_ok=True)
    except OSError as e:
        raise ReportError("%s: cannot make the folder: %s" % (path, e.strerror))
    if not os.path.isdir(path):
        raise ReportError("%s: not a folder" % path)


def replace_file(path, data):
    """Writes data (bytes or str) to path through a temporary file beside it."""
    if isinstance(data, str):
        data = data.encode("utf-8")
    folder = os.path.dirname(path) or "."
    make_folder(folder)
    try:
        fd, temporary = tempfile.mkstemp(dir=folder, prefix="." + os.path.basename(path) + ".", suffix=".tmp")
    except OSError as e:
        raise ReportError("%s: cannot make a temporary file: %s" % (folder, e.strerror))
    try:
        with os.fdopen(fd, "wb") as f:
            f.write(data)
            f.flush()
            os.fsync(f.fileno())
        os.chmod(temporary, 0o644)
        os.replace(temporary, path)
    except OSError as e:
        try:
            os.unlink(temporary)
        except OSError:
            pass
        raise ReportError("%s: cannot write: %s" % (path, e.strerror))


def copy_file(source, path, limit=16 * 1024 * 1024):
    from varomet.station import read_regular_file
    replace_file(path, read_regular_file(source, limit))
