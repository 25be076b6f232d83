#!/usr/bin/env python3
"""Every program and script of the project answers --help and --version on
standard output with exit status 0, and a wrong option with the usage exit
status 2 (docs/outputs.md, "Command lines and exit status"). Every built
program's --help ends with an example command line, and each names a wrong
option given after its arguments ("unknown option --levle (did you mean
--level?)").

    command_lines_test.py BIN_FOLDER SOURCE_FOLDER

Built programs come from BIN_FOLDER (quillon's), scripts from the source
tree. --version prints the program's name and the version text: the built
programs share quillon's, the scripts that of the source tree
(scripts/version-text), which a build made before an edit may not match, so
only its form is checked there.
"""
import os
import re
import subprocess
import sys

BIN, SOURCE = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])

# (name, path, exit status of a wrong option: quillon and stationconv end
# every run with 0, an unknown argument being a record text or an export's
# path to them, so they have none).
BUILT = [("quillon", None), ("stationconv", None), ("atmparam-build", 2), ("varomet-sim", 2),
         ("varomet-products", 2), ("varomet-langley", 2), ("varomet-reprocess", 2), ("varomet-report", 2),
         ("varomet-aggregate", 2), ("varomet-spectra", 2)]
SOURCES = ["tools/quicklook", "tools/quicklook-flags", "tools/varomet-products/validate-screening", "tools/varomet-reprocess/tree-digest",
           "scripts/demo", "scripts/test", "scripts/install-deps", "scripts/fuzz", "scripts/network-run",
           "scripts/network-task", "scripts/network-run-task", "scripts/closure-figures",
           "scripts/langley-year-closure", "scripts/levels-year-closure", "scripts/uncertainty-closure",
           "scripts/two-runs", "scripts/version-text", "scripts/daily-spectra-setting"]
PROGRAMS = ([(name, os.path.join(BIN, name), bad, True) for name, bad in BUILT] +
            [(os.path.basename(path), os.path.join(SOURCE, path), 2, False) for path in SOURCES])


# The programs that load the Python package's extension; in the sanitizer
# build they get its runtimes first (QUILLON_PYTHON_PRELOAD).
PYTHON_EXTENSION = {"varomet-aggregate", "varomet-report"}


def run(path, *arguments):
    # A scratch working folder: stationconv writes there, and nothing may be
    # started from the caller's.
    environment = dict(os.environ)
    if os.path.basename(path) in PYTHON_EXTENSION and os.environ.get("QUILLON_PYTHON_PRELOAD"):
        environment.update(LD_PRELOAD=os.environ["QUILLON_PYTHON_PRELOAD"], ASAN_OPTIONS="detect_leaks=0")
    return subprocess.run([path, *arguments], capture_output=True, text=True, timeout=60, stdin=subprocess.DEVNULL,
                          cwd=os.environ.get("TMPDIR", "/tmp"), env=environment)


# A near miss of an option each program has, and the option it is near.
NEAR_MISSES = {"varomet-products": ("--levle", "--level"), "varomet-langley": ("--airmas", "--airmass"),
               "varomet-sim": ("--nosie", "--noise"), "varomet-reprocess": ("--quilon", "--quillon")}


def built_program_faults(name, path, bad):
    """An example in --help, and a wrong option named."""
    faults = []
    text = run(path, "--help").stdout
    if not re.search(r"^Example( \(.*\))?:\n  .*%s" % re.escape(name), text, re.M):
        faults.append("%s --help shows no example of the program" % name)
    if bad is None:
        return faults
    wrong, near = NEAR_MISSES.get(name, ("--no-such-option", None))
    # After the positional arguments: a wrong option is named before they are looked at.
    arguments = ["pack", "station"] if name == "varomet-spectra" else ["station", "output"]
    answer = run(path, *arguments, wrong)
    named = "unknown option " + wrong if name not in PYTHON_EXTENSION else "unrecognized arguments: " + wrong
    if answer.returncode != bad or named not in answer.stderr or (near and "did you mean %s?" % near
                                                                  not in answer.stderr):
        faults.append("%s ... %s: exit %d, standard error %r" % (name, wrong, answer.returncode, answer.stderr[:300]))
    return faults


def main():
    quillon_version = run(os.path.join(BIN, "quillon"), "--version").stdout.strip().split(" ", 1)[1]
    faults = []
    for name, path, bad, built in PROGRAMS:
        answer = run(path, "--help")
        if answer.returncode != 0 or not answer.stdout.strip():
            faults.append("%s --help: exit %d, %d characters on standard output; standard error: %s"
                          % (name, answer.returncode, len(answer.stdout), answer.stderr.strip()[:300]))
        answer = run(path, "--version")
        line = answer.stdout.strip()
        if answer.returncode != 0 or not re.fullmatch(re.escape(name) + r" \S+", line):
            faults.append("%s --version: exit %d, printed %r" % (name, answer.returncode, line))
        elif built and line != name + " " + quillon_version:
            faults.append("%s --version: %r, not quillon's version %s" % (name, line, quillon_version))
        if bad is not None:
            answer = run(path, "--no-such-option")
            if answer.returncode != bad or not answer.stderr.strip() or answer.stdout.strip():
                faults.append("%s --no-such-option: exit %d (not %d), standard output %r, standard error %r"
                              % (name, answer.returncode, bad, answer.stdout[:200], answer.stderr[:200]))
        if built:
            faults += built_program_faults(name, path, bad)
    for fault in faults:
        print(fault)
    print("%d programs, %d faults" % (len(PROGRAMS), len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
