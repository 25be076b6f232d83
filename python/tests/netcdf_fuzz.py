#!/usr/bin/python3
"""A property test of the package's NetCDF readers on mutated files: each
input must be read, or refused with ValueError or OSError, within a few
seconds and without taking more memory than a day file may.

    netcdf_fuzz.py [--seconds N] [--seed S] [--keep FOLDER]

Starts from valid files made by code (a day product, a daily spectra file)
and mutates them: bytes flipped or overwritten with boundary values, the
file cut short, a declared size (the 8-byte lengths HDF5 stores for each
dimension) replaced by a large or zero one, attributes removed or given
other values. Each input runs in a worker process under a memory limit and
a time limit; a crash, a hang, a MemoryError or any other exception is a
finding, kept under --keep (default: a temporary folder) with its traceback.
Prints the counts; exit status 1 when there was a finding.
"""
import argparse
import json
import os
import random
import resource
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

# Per input: seconds and bytes of address space a read may take.
TIME_LIMIT_S = 15
MEMORY_LIMIT = 3 << 30

# The worker: reads one request (JSON) per line, answers one line.
WORKER = r"""
import json, resource, sys, traceback
import varomet
from varomet.netcdf_input import carries_address_sanitizer
if not carries_address_sanitizer():
    resource.setrlimit(resource.RLIMIT_AS, (%d, %d))
for line in sys.stdin:
    request = json.loads(line)
    try:
        if request["reader"] == "open_station":
            ds = varomet.open_station(request["path"], spectra=request["spectra"])
        else:
            ds = varomet.read_spectra(request["path"])
        answer = {"outcome": "read", "rows": int(ds.sizes.get("time", 0))}
    except (ValueError, OSError) as e:
        answer = {"outcome": "refused", "text": str(e)[:300]}
    except BaseException as e:
        answer = {"outcome": "finding", "text": traceback.format_exc()}
    print(json.dumps(answer), flush=True)
""" % (MEMORY_LIMIT, MEMORY_LIMIT)

BOUNDARY_BYTES = [b"\xff" * 8, b"\x00" * 8, b"\x7f\xff\xff\xff\xff\xff\xff\xff", b"\x00\xa3\xe1\x11\x00\x00\x00\x00",
                  b"\x80\x51\x01\x00\x00\x00\x00\x00", b"\xff\xff\xff\x7f"]
ATTRIBUTE_VALUES = ["", "seconds since 1970-01-01", "days since 0001-01-01", "hours since 2300-01-01 00:00:00",
                    "Level 2.0", "9.9", "nonsense", "\udcff".encode("utf-8", "surrogateescape").decode("latin-1"),
                    "x" * 5000, 1e308, -1, float("nan")]


class Worker:
    def __init__(self):
        self.process = subprocess.Popen([sys.executable, "-c", WORKER], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True, env=os.environ)

    def ask(self, request):
        """The worker's answer, or a finding when it dies or overruns the time limit."""
        import selectors
        try:
            self.process.stdin.write(json.dumps(request) + "\n")
            self.process.stdin.flush()
        except BrokenPipeError:
            return {"outcome": "finding", "text": "the worker died (status %s)" % self.process.poll()}
        selector = selectors.DefaultSelector()
        selector.register(self.process.stdout, selectors.EVENT_READ)
        if not selector.select(TIME_LIMIT_S):
            self.process.kill()
            return {"outcome": "finding", "text": "no answer within %d s (a hang)" % TIME_LIMIT_S}
        line = self.process.stdout.readline()
        if not line:
            return {"outcome": "finding", "text": "the worker died (status %s)" % self.process.wait()}
        return json.loads(line)

    def alive(self):
        return self.process.poll() is None

    def kill(self):
        self.process.kill()
        self.process.wait()

    def close(self):
        if self.alive():
            self.process.stdin.close()
            self.process.wait(timeout=30)


def seeds(folder):
    """Valid inputs: a day product of three rows and a daily spectra file of two."""
    import numpy as np
    from netcdf_fixtures import DIRECT_SPECTRA, daily_spectra, product
    day = product(os.path.join(folder, "product.nc"), ["2021-06-15 10:00:00", "2021-06-15 10:01:00",
                                                       "2021-06-15 10:02:00"], level="2.0")
    rows = [np.outer([1.0, 2.0], np.linspace(1e-3, 2.0, 3721)) for _ in DIRECT_SPECTRA]
    spectra = daily_spectra(os.path.join(folder, "2021-06-15_VMET_Spectra_SN120.nc"),
                            ["2021-06-15 10:00:00", "2021-06-15 10:01:00"], rows)
    return [("open_station", day), ("read_spectra", spectra)]


def mutate_bytes(data, rng):
    data = bytearray(data)
    for _ in range(rng.randint(1, 4)):
        choice = rng.random()
        if choice < 0.3:  # a declared size: a small 8-byte little-endian length made large or zero
            lengths = [i for i in range(0, len(data) - 8, 1)
                       if data[i + 2:i + 8] == b"\x00" * 6 and data[i:i + 2] in (b"\x02\x00", b"\x03\x00",
                                                                                  b"\xa9\x0e", b"\x3c\x00")]
            if lengths:
                i = rng.choice(lengths)
                data[i:i + 8] = rng.choice(BOUNDARY_BYTES[:5])
                continue
        if choice < 0.6:
            i = rng.randrange(len(data))
            data[i] ^= 1 << rng.randrange(8)
        elif choice < 0.85:
            value = rng.choice(BOUNDARY_BYTES)
            i = rng.randrange(max(1, len(data) - len(value)))
            data[i:i + len(value)] = value
        else:
            del data[rng.randrange(len(data)):]
    return bytes(data)


def mutate_attributes(path, rng):
    import netCDF4
    with netCDF4.Dataset(path, "a") as nc:
        holders = [nc] + [nc.variables[v] for v in nc.variables]
        holder = rng.choice(holders)
        names = holder.ncattrs()
        if names and rng.random() < 0.4:
            holder.delncattr(rng.choice(names))
        else:
            name = rng.choice(names + ["units", "calendar", "processing_level", "spectrum_variables",
                                       "date_created", "_FillValue"] if names else ["units"])
            try:
                holder.setncattr(name, rng.choice(ATTRIBUTE_VALUES))
            except (AttributeError, RuntimeError, ValueError, TypeError, UnicodeError):
                pass


def one_input(kind, seed_path, case_folder, rng):
    os.makedirs(case_folder)
    path = os.path.join(case_folder, os.path.basename(seed_path))
    shutil.copy(seed_path, path)
    if rng.random() < 0.4:
        try:
            mutate_attributes(path, rng)
        except (OSError, RuntimeError):
            pass
    if rng.random() < 0.8:
        with open(path, "rb") as f:
            data = f.read()
        with open(path, "wb") as f:
            f.write(mutate_bytes(data, rng))
    request = {"reader": kind, "path": case_folder if kind == "open_station" else path,
               "spectra": rng.random() < 0.5}
    return request


def run(seconds, seed=1, keep=None):
    """Mutated inputs for seconds; returns (inputs, read, refused, findings)."""
    rng = random.Random(seed)
    work = tempfile.mkdtemp(prefix="netcdf-fuzz-")
    keep = keep or os.path.join(work, "findings")
    counts = {"read": 0, "refused": 0, "finding": 0, "damaged": 0}
    worker = Worker()
    try:
        start_folder = os.path.join(work, "seeds")
        os.makedirs(start_folder)
        starts = seeds(start_folder)
        deadline = time.monotonic() + seconds
        n = 0
        while time.monotonic() < deadline:
            kind, seed_path = rng.choice(starts)
            case = os.path.join(work, "case")
            shutil.rmtree(case, ignore_errors=True)
            request = one_input(kind, seed_path, case, rng)
            answer = worker.ask(request)
            counts[answer["outcome"]] += 1
            counts["damaged"] += "a damaged file" in answer.get("text", "")
            n += 1
            if answer["outcome"] == "finding":
                target = os.path.join(keep, "%05d" % n)
                shutil.copytree(case, target)
                with open(os.path.join(target, "finding.txt"), "w") as f:
                    f.write(json.dumps(request) + "\n" + answer["text"])
                print("finding %s: %s" % (target, answer["text"].strip().splitlines()[-1]), file=sys.stderr)
                worker.kill()  # a fresh worker for the next input, whatever state this one was left in
                worker = Worker()
        print("%d refused as damaged (the library crashed or looped on the header in the trial)" % counts["damaged"])
        return n, counts["read"], counts["refused"], counts["finding"], keep
    finally:
        worker.close()
        shutil.rmtree(os.path.join(work, "case"), ignore_errors=True)
        shutil.rmtree(os.path.join(work, "seeds"), ignore_errors=True)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--seconds", type=float, default=600)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--keep", help="folder for the findings")
    args = parser.parse_args(argv)
    n, read, refused, findings, keep = run(args.seconds, args.seed, args.keep)
    peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss // 1024
    print("%d inputs in %g s: %d read, %d refused, %d findings%s; the worker's peak %d MB"
          % (n, args.seconds, read, refused, findings, " (under %s)" % keep if findings else "", peak))
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
