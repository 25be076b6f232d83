"""PEP 517 build backend of the varomet package: the extension built with the
project's CMake, the wheel packed here (PEP 427), the standard library only,
nothing downloaded.

The package is built in a CMake build tree of the project (this folder's
parent): a fresh one in a temporary folder, configured with
QUILLON_BUILD_TOOLS and QUILLON_BUILD_PYTHON for the interpreter that runs
the backend, or an existing one named by the environment variable
QUILLON_BUILD_DIR (or the config setting build-dir): that tree is only
built (target varomet_python), never configured again, and must have been
configured for an interpreter of the same version (its extension's name
says so, and a mismatch stops the build). QUILLON_BUILD_JOBS (or the config
setting jobs) caps the compile jobs of a fresh build.

Only wheels are built: pip builds a local folder in place, and the build
needs the project around the package, which an sdist of python/ would not
hold.
"""
import base64
import hashlib
import os
import re
import shutil
import subprocess
import sys
import sysconfig
import tempfile
import zipfile

NAME = "varomet"
PACKAGE_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))  # python/
PROJECT_DIR = os.path.dirname(PACKAGE_DIR)
SUMMARY = ("The Varomet solar spectral irradiance meter's data: day products as xarray datasets, aggregates, "
           "quillon's row solver")
REQUIRES = ("numpy", "pandas", "xarray", "netCDF4")
# A wheel's files carry this time: the same sources give the same wheel.
ZIP_TIME = (1980, 1, 1, 0, 0, 0)


class BuildError(RuntimeError):
    pass


def _version():
    """The project's version, from the top CMakeLists.txt's project() line."""
    path = os.path.join(PROJECT_DIR, "CMakeLists.txt")
    with open(path, encoding="utf-8") as f:
        found = re.search(r"project\(\s*quillon\s+VERSION\s+([0-9.]+)", f.read())
    if not found:
        raise BuildError("%s: no project(quillon VERSION ...) line" % path)
    return found.group(1)


def _tag():
    """The wheel's tag: this interpreter and platform (the extension is CPython's)."""
    python = "cp%d%d" % sys.version_info[:2]
    platform = re.sub(r"[^A-Za-z0-9]", "_", sysconfig.get_platform())
    return "%s-%s-%s" % (python, python, platform)


def _setting(config_settings, key, variable):
    value = (config_settings or {}).get(key) or os.environ.get(variable)
    return value or None


def _run(command):
    print("varomet_build: " + " ".join(command), file=sys.stderr, flush=True)
    done = subprocess.run(command, stdout=sys.stderr)
    if done.returncode != 0:
        raise BuildError("%s failed with status %d" % (command[0], done.returncode))


def _build(tree, fresh, jobs):
    """Builds the package into tree; returns tree/python/varomet."""
    if fresh:
        _run(["cmake", "-S", PROJECT_DIR, "-B", tree, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
              "-DQUILLON_BUILD_TOOLS=ON", "-DQUILLON_BUILD_PYTHON=ON", "-DPython3_EXECUTABLE=" + sys.executable])
    command = ["cmake", "--build", tree, "--target", "varomet_python"]
    if jobs:
        command += ["-j", str(int(jobs))]
    _run(command)
    built = os.path.join(tree, "python", NAME)
    suffix = sysconfig.get_config_var("EXT_SUFFIX")
    if not os.path.isfile(os.path.join(built, "_core" + suffix)):
        raise BuildError("%s holds no _core%s: the build tree was made for another Python than %s"
                         % (built, suffix, sys.executable))
    return built


def _metadata(version):
    lines = ["Metadata-Version: 2.1", "Name: " + NAME, "Version: " + version, "Summary: " + SUMMARY,
             "Requires-Python: >=3.9"]
    lines += ["Requires-Dist: " + r for r in REQUIRES]
    return "\n".join(lines) + "\n"


def _record_line(name, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return "%s,sha256=%s,%d" % (name, digest, len(data))


def _pack(built, wheel_directory, version):
    """The wheel of the built package: its .py files and extension, the
    dist-info with METADATA, WHEEL and RECORD. Written under a temporary
    name and renamed when complete."""
    tag = _tag()
    wheel_name = "%s-%s-%s.whl" % (NAME, version, tag)
    info = "%s-%s.dist-info" % (NAME, version)
    files = []
    for name in sorted(os.listdir(built)):
        if name.endswith(".py") or (name.startswith("_core.") and name.endswith(".so")):
            with open(os.path.join(built, name), "rb") as f:
                files.append(("%s/%s" % (NAME, name), f.read()))
    if not any(n.endswith(".so") for n, _ in files):
        raise BuildError("%s holds no extension" % built)
    files.append((info + "/METADATA", _metadata(version).encode()))
    wheel = "Wheel-Version: 1.0\nGenerator: varomet_build\nRoot-Is-Purelib: false\nTag: %s\n" % tag
    files.append((info + "/WHEEL", wheel.encode()))
    record = "".join(_record_line(n, d) + "\n" for n, d in files) + info + "/RECORD,,\n"
    files.append((info + "/RECORD", record.encode()))

    os.makedirs(wheel_directory, exist_ok=True)
    handle, part = tempfile.mkstemp(prefix="." + wheel_name + ".", suffix=".part", dir=wheel_directory)
    os.close(handle)
    try:
        with zipfile.ZipFile(part, "w", zipfile.ZIP_DEFLATED) as z:
            for name, data in files:
                entry = zipfile.ZipInfo(name, ZIP_TIME)
                entry.external_attr = (0o755 if name.endswith(".so") else 0o644) << 16
                entry.compress_type = zipfile.ZIP_DEFLATED
                z.writestr(entry, data)
        os.chmod(part, 0o644)
        os.replace(part, os.path.join(wheel_directory, wheel_name))
    except BaseException:
        if os.path.exists(part):
            os.remove(part)
        raise
    return wheel_name


# The PEP 517 hooks.

def get_requires_for_build_wheel(config_settings=None):
    return []


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    version = _version()
    jobs = _setting(config_settings, "jobs", "QUILLON_BUILD_JOBS")
    existing = _setting(config_settings, "build-dir", "QUILLON_BUILD_DIR")
    if existing:
        if not os.path.isfile(os.path.join(existing, "CMakeCache.txt")):
            raise BuildError("%s is no CMake build tree (no CMakeCache.txt)" % existing)
        return _pack(_build(existing, False, jobs), wheel_directory, version)
    tree = tempfile.mkdtemp(prefix="varomet-build-")
    try:
        return _pack(_build(tree, True, jobs), wheel_directory, version)
    finally:
        shutil.rmtree(tree, ignore_errors=True)


def prepare_metadata_for_build_wheel(metadata_directory, config_settings=None):
    version = _version()
    info = "%s-%s.dist-info" % (NAME, version)
    os.makedirs(os.path.join(metadata_directory, info), exist_ok=True)
    with open(os.path.join(metadata_directory, info, "METADATA"), "w", encoding="utf-8") as f:
        f.write(_metadata(version))
    return info
