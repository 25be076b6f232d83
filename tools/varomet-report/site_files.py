"""Writing the site: the lock on the output folder and files replaced whole,
every one inside the output folder.

OUTPUT is opened once as a folder (the path the user gave, links in it
followed as the user named them) and held; every folder and file below it
is reached from that descriptor one name at a time, made or opened with
O_NOFOLLOW: a link at OUTPUT/assets, OUTPUT/stations or any name below is
refused with its path, never written through, so no run writes outside
OUTPUT whatever was put inside it.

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
import secrets
import stat

from varomet.station import StationError as ReportError

LOCK_NAME = ".varomet-report.lock"
FOLDER_FLAGS = os.O_RDONLY | os.O_DIRECTORY | os.O_NOFOLLOW | os.O_CLOEXEC


def make_folder(path):
    try:
        os.makedirs(path, exist_ok=True)
    except OSError as e:
        raise ReportError("%s: cannot make the folder: %s" % (path, e.strerror))
    if not os.path.isdir(path):
        raise ReportError("%s: not a folder" % path)


def _refusal(path, error):
    """The text of a failed open of a name below OUTPUT: a link says so."""
    if error.errno in (errno.ELOOP, errno.ENOTDIR):
        try:
            if stat.S_ISLNK(os.lstat(path).st_mode):
                return "%s: a link: the site is written only inside the output folder, never through a link" % path
        except OSError:
            pass
        return "%s: not a folder" % path
    return "%s: cannot open: %s" % (path, error.strerror)


class Site:
    """The output folder, held open: its lock, its sub-folders and its files."""

    def __init__(self, output):
        self.output = output
        make_folder(output)
        try:
            self.fd = os.open(output, os.O_RDONLY | os.O_DIRECTORY | os.O_CLOEXEC)
        except OSError as e:
            raise ReportError("%s: cannot open the folder: %s" % (output, e.strerror))
        self.lock_fd = None

    def close(self):
        if self.lock_fd is not None:
            os.close(self.lock_fd)
            self.lock_fd = None
        os.close(self.fd)

    def lock(self):
        """The lock of the output folder; a ReportError when another run holds it."""
        path = os.path.join(self.output, LOCK_NAME)
        try:
            fd = os.open(LOCK_NAME, os.O_RDWR | os.O_CREAT | os.O_CLOEXEC | os.O_NOFOLLOW, 0o644, dir_fd=self.fd)
        except OSError as e:
            raise ReportError("%s: cannot open the lock file: %s" % (path, e.strerror))
        try:
            fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except OSError as e:
            os.close(fd)
            if e.errno in (errno.EWOULDBLOCK, errno.EAGAIN):
                raise ReportError("%s: another varomet-report run is writing this folder" % self.output)
            raise ReportError("%s: cannot lock: %s" % (path, e.strerror))
        self.lock_fd = fd

    def _folder(self, parts):
        """A descriptor of OUTPUT/parts..., each folder made where missing and
        none of them a link; the caller closes it."""
        fd = os.dup(self.fd)
        path = self.output
        try:
            for name in parts:
                path = os.path.join(path, name)
                try:
                    os.mkdir(name, 0o755, dir_fd=fd)
                except FileExistsError:
                    pass
                except OSError as e:
                    raise ReportError("%s: cannot make the folder: %s" % (path, e.strerror))
                try:
                    inner = os.open(name, FOLDER_FLAGS, dir_fd=fd)
                except OSError as e:
                    raise ReportError(_refusal(path, e))
                os.close(fd)
                fd = inner
            return fd
        except BaseException:
            os.close(fd)
            raise

    def replace_file(self, parts, data):
        """Writes data (bytes or str) to OUTPUT/parts... through a temporary
        file beside it; a link at the name is replaced, never followed."""
        if isinstance(data, str):
            data = data.encode("utf-8")
        folder = self._folder(parts[:-1])
        try:
            self._write_through_temporary(folder, parts, lambda f: f.write(data))
        finally:
            os.close(folder)

    def _write_through_temporary(self, folder, parts, fill):
        """Writes the file parts[-1] of the open folder: fill(file) writes a
        new temporary file beside it, which is flushed to disk and renamed
        over the name."""
        path = os.path.join(self.output, *parts)
        name = parts[-1]
        temporary = None
        try:
            for _ in range(100):
                candidate = ".%s.%s.tmp" % (name, secrets.token_hex(4))
                try:
                    fd = os.open(candidate, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW | os.O_CLOEXEC,
                                 0o600, dir_fd=folder)
                except FileExistsError:
                    continue
                temporary = candidate
                break
            else:
                raise ReportError("%s: no free temporary name beside it" % path)
            with os.fdopen(fd, "wb") as f:
                fill(f)
                f.flush()
                os.fchmod(f.fileno(), 0o644)
                os.fsync(f.fileno())
            os.replace(temporary, name, src_dir_fd=folder, dst_dir_fd=folder)
            temporary = None
        except OSError as e:
            raise ReportError("%s: cannot write: %s" % (path, e.strerror))
        finally:
            if temporary is not None:
                try:
                    os.unlink(temporary, dir_fd=folder)
                except OSError:
                    pass

    def publish_copy(self, source, parts, limit=4 * 1024 * 1024 * 1024):
        """Copies the regular file source (a day's product, an aggregate) to
        OUTPUT/parts... for download, through a temporary file beside it,
        with the source's modification time; passed over when the copy there
        has the source's size and modification time already. Returns the
        size in bytes."""
        try:
            fd = os.open(source, os.O_RDONLY | os.O_NONBLOCK | os.O_NOFOLLOW | os.O_CLOEXEC)
        except OSError as e:
            raise ReportError("%s: cannot open: %s" % (source, e.strerror))
        try:
            info = os.fstat(fd)
            if not stat.S_ISREG(info.st_mode) or info.st_size > limit:
                raise ReportError("%s: not a regular file of at most %d bytes" % (source, limit))
            folder = self._folder(parts[:-1])
            try:
                try:
                    old = os.stat(parts[-1], dir_fd=folder, follow_symlinks=False)
                    if (stat.S_ISREG(old.st_mode) and old.st_size == info.st_size
                            and old.st_mtime_ns == info.st_mtime_ns):
                        return info.st_size
                except FileNotFoundError:
                    pass
                self._write_through_temporary(folder, parts, lambda f: self._stream(fd, f, info))
            finally:
                os.close(folder)
            return info.st_size
        except OSError as e:
            raise ReportError("%s: cannot copy: %s" % (source, e.strerror))
        finally:
            os.close(fd)

    @staticmethod
    def _stream(fd, f, info):
        os.lseek(fd, 0, os.SEEK_SET)
        while True:
            chunk = os.read(fd, 1 << 20)
            if not chunk:
                break
            f.write(chunk)
        f.flush()
        os.utime(f.fileno(), ns=(info.st_atime_ns, info.st_mtime_ns))

    def copy_file(self, source, parts, limit=16 * 1024 * 1024):
        from varomet.station import read_regular_file
        self.replace_file(parts, read_regular_file(source, limit))
