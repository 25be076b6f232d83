#!/usr/bin/env python3
"""Every command line that README.md and docs/*.md show is run by a test.

    docs_commands_test.py BIN_FOLDER SOURCE_FOLDER

The commands are the lines of the documents' indented blocks that start a
program of the project (build/bin/..., scripts/..., tools/..., bench/...) or
one a reader types around them (cmake, ctest, ncdump, python3, cp, ...);
a line ending in a backslash or inside an open quote goes on on the next.
Each is one of:

- a demonstration command (it names demo/): run here as written, in the
  documents' order, in a scratch folder laid out as the source tree after
  scripts/demo (build/, tools/, scripts/ and python/ linked, demo/direct made
  from a short simulated day the way the demo makes it), with the exit
  status the documents give;
- a synopsis (placeholders in capitals, [options], <names>, ...): the
  program's --help is run and must name every option the synopsis shows;
- a command another test runs (RUN_ELSEWHERE: the test's file must exist
  and name the program), or one no test can run, with the reason
  (NOT_RUN: they install packages system-wide, take hours or need a Slurm
  cluster; their --help runs in tests/e2e/command_lines_test.py).

A command in none of these fails the test: a document that shows a new
command gets a test with it. Also: README.md is at most 150 lines, every
relative link of the documents leads to a file and, with a #fragment, to
one of its headings.
"""
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

BIN, SOURCE = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
BUILD = os.path.dirname(BIN)
sys.path.insert(0, os.path.join(SOURCE, "tools", "varomet-products"))
import simulated_station  # noqa: E402

README_MAX_LINES = 150

# The first word of a command line (after VAR=value assignments).
COMMAND_START = re.compile(r"^(?:[A-Z_]+=\S+\s+)*(build/bin/|scripts/|tools/|bench/|v/bin/|cmake\b|ctest\b|ncdump\b|"
                           r"python3\b|/usr/bin/python3\b|cp\b|quillon\b|\./quillon\b)")
# What makes a command a synopsis rather than one to run.
SYNOPSIS = re.compile(r"\[|\.\.\.|<[a-z ]+>|\b(STATION|OUTPUT|FOLDER|PRODUCTS|SECONDS|TARGET|STATION_FOLDER|"
                      r"OUTPUT_FOLDER|STATION_OR_NETWORK|FILE|DIR|PROGRAM|D|R|N)\b|/path/to/|export\.csv|"
                      r"atmParam\.data$")

# Demonstration commands and the exit status the documents give them (0 else).
DEMO_STATUS = {"build/bin/varomet-langley demo/direct demo/langley --archive": 1}
# The order the demonstration's commands must run in: the raw day, quillon,
# the products, then everything that reads them.
DEMO_STAGES = ("build/bin/varomet-sim ", "cp build/bin/quillon ", "build/bin/varomet-products ")

# command (as the documents show it) -> (the test that runs it, the program it must name)
RUN_ELSEWHERE = {
    "python3 -m venv --system-site-packages v && v/bin/pip install ./python && v/bin/python -c \"import varomet\"":
        ("python/tests/test_tools.py", "pip"),
    "v/bin/pip wheel --no-deps -w dist ./python": ("python/tests/test_tools.py", "wheel"),
    "cmake --install build": ("python/tests/test_tools.py", "--install"),
    "cmake --install build --prefix ~/varomet": ("tests/e2e/install_test.cpp", "--install"),
    "cmake -S . -B build -G Ninja && cmake --build build": ("scripts/test", "cmake -S . -B build"),
    "cmake -S . -B build -G Ninja -DQUILLON_BUILD_TOOLS=ON && cmake --build build": ("scripts/test", "cmake -S"),
    "cmake -S . -B build -G Ninja -DQUILLON_BUILD_PYTHON=ON && cmake --build build": ("scripts/demo", "cmake -S"),
    "cmake --build build && ctest --test-dir build -L unit -j2": ("scripts/test", "ctest --test-dir build"),
    "PYTHONPATH=build/python /usr/bin/python3": ("python/tests/CMakeLists.txt", "PYTHONPATH="),
    "build/bin/stationconv export.csv": ("tests/stationconv/station_day_file_test.cpp", "stationconv"),
    "quillon d \"2021-06-15 12:00:00,-7,83.2,20.5,25.1,12,1.1,2.2,3.3,4.4,5.5,6.6,out.csv,VMET_Calibration_SN107.json\"":
        ("tests/e2e/command_test.cpp", "\"d\""),
    "QUILLON_UPDATE_REFERENCE=1 ctest --test-dir build -R ReferenceOutput":
        ("tests/reference_output/reference_output_test.cpp", "QUILLON_UPDATE_REFERENCE"),
    "tools/varomet-products/validate-screening": ("tests/varomet-products/CMakeLists.txt", "validate-screening"),
    "build/bin/atmparam-build check atmParam.data VMET_Calibration_SN120.json ASTMG173.csv":
        ("tests/atmparam-build/check_program_test.cpp", "\"check\""),
}

NOT_RUN = {
    "scripts/demo": "installs Debian packages system-wide and builds in the source tree; its steps run here",
    "scripts/test": "the whole suite itself (CI's entry, .ci/run); installs Debian packages",
    "scripts/install-deps --run": "installs Debian packages system-wide (apt-get)",
    "scripts/closure-figures": "a measurement of about 2 minutes, by hand; its figures are in docs/quality.md",
    "scripts/uncertainty-closure": "a measurement of about 11 minutes, by hand",
    "scripts/uncertainty-closure --source calibration-940 --days 20": "a measurement, by hand",
    "bench/count-math-calls build-release": "needs a Release build and valgrind; a measurement",
    "build/bin/quillon_bench": "timings (Google Benchmark), a measurement by hand",
    "bench/whole-run [--days 30] [--threads \"1 2 4 8\"] [--kind direct|global|both]":
        "timings of whole runs over simulated days, minutes to hours, by hand",
}


def commands_of(path):
    """(line number, command) of every command line in the document's indented blocks."""
    lines = open(path, encoding="utf-8").read().split("\n")
    found, fenced, k = [], False, 0
    while k < len(lines):
        line = lines[k]
        if line.startswith("```"):
            fenced = not fenced
        if fenced or not line.startswith("    ") or not COMMAND_START.match(line.strip()):
            k += 1
            continue
        start, text = k + 1, line.strip()
        while (text.endswith("\\") or text.count("'") % 2) and k + 1 < len(lines):
            k += 1
            text = text[:-1].rstrip() + " " + lines[k].strip() if text.endswith("\\") else text + "\n" + lines[k][4:]
        text = re.sub(r"\s{2,}#.*$", "", text)  # a comment beside the command
        found.append((start, text.strip()))
        k += 1
    return found


def documents():
    return [os.path.join(SOURCE, "README.md")] + sorted(glob.glob(os.path.join(SOURCE, "docs", "*.md")))


def program_of(command):
    words = [w for w in command.split() if not re.match(r"^[A-Z_]+=", w)]
    return words[0]


def check_synopsis(command):
    """The program's --help names every option of the synopsis."""
    program = program_of(command)
    if program in ("cp", "cmake", "ctest", "python3"):
        return None  # a system program with placeholders: nothing of ours to check
    if program in ("quillon", "stationconv"):
        program = "build/bin/" + program
    path = os.path.join(BIN, program[len("build/bin/"):]) if program.startswith("build/bin/") else \
        os.path.join(SOURCE, program)
    if not os.path.exists(path):
        return "%s: no such program" % program
    done = subprocess.run([path, "--help"], capture_output=True, text=True, timeout=60, stdin=subprocess.DEVNULL)
    if done.returncode != 0:
        return "%s --help: exit %d" % (program, done.returncode)
    # An option's value may itself look like an option (--sbatch-option --account=...).
    options = re.sub(r"(--[a-z-]+-option)[ =]\S+", r"\1", command)
    missing = [o for o in re.findall(r"(?:(?<=\s)|(?<=\[))--[a-z][a-z0-9-]*", options) if o not in done.stdout]
    return "%s --help does not name %s" % (program, ", ".join(missing)) if missing else None


def demo_folder(work):
    """A scratch folder laid out as the source tree after scripts/demo, its
    demo/direct station before the simulator ran: settings, calibration,
    reference tables and a truth file of a short day."""
    for name, target in (("build", BUILD), ("tools", os.path.join(SOURCE, "tools")),
                         ("scripts", os.path.join(SOURCE, "scripts")), ("python", os.path.join(SOURCE, "python"))):
        os.symlink(target, os.path.join(work, name))
    station = os.path.join(work, "demo", "direct")
    os.makedirs(station)
    subprocess.run([os.path.join(BIN, "atmparam-build"), os.path.join(station, "atmParam.data")], check=True,
                   capture_output=True)
    with open(os.path.join(station, "user_settings.ini"), "w") as f:
        f.write(simulated_station.SETTINGS)
    with open(os.path.join(station, "VMET_Calibration_SN120.json"), "w") as f:
        f.write(simulated_station.CALIBRATIONS[120] + "\n")
    minutes = list(range(9 * 60, 9 * 60 + 20)) + list(range(12 * 60, 12 * 60 + 20)) + list(range(16 * 60, 16 * 60 + 20))
    with open(os.path.join(station, "truth.csv"), "w") as f:
        f.write(simulated_station.truth_text("demonstration", minutes=minutes))


def run_demo_commands(commands):
    faults = []
    with tempfile.TemporaryDirectory(prefix="docs-commands-") as work:
        demo_folder(work)
        stage = {c: next((i for i, s in enumerate(DEMO_STAGES) if c.startswith(s)), len(DEMO_STAGES))
                 for c in commands}
        for command in sorted(commands, key=lambda c: stage[c]):
            done = subprocess.run(["bash", "-c", command], cwd=work, capture_output=True, text=True, timeout=600,
                                  stdin=subprocess.DEVNULL)
            expected = DEMO_STATUS.get(command, 0)
            if done.returncode != expected or "ERROR: " in done.stdout:
                faults.append("%s: exit %d, not %d\n%s%s" % (command, done.returncode, expected, done.stdout[-800:],
                                                              done.stderr[-800:]))
            else:
                print("ran: %s" % command.split("\n")[0])
    return faults


def check_links(path):
    """Relative links lead to files, and #fragments to headings there."""
    faults = []
    text = open(path, encoding="utf-8").read()
    for target in re.findall(r"\]\(([^)\s]+)\)", text):
        if re.match(r"^[a-z]+://", target):
            continue
        file, _, fragment = target.partition("#")
        destination = os.path.normpath(os.path.join(os.path.dirname(path), file)) if file else path
        if not os.path.isfile(destination):
            faults.append("%s: link to %s: no such file" % (os.path.relpath(path, SOURCE), target))
            continue
        if fragment and destination.endswith(".md") and fragment not in anchors(destination):
            faults.append("%s: link to %s: no such heading" % (os.path.relpath(path, SOURCE), target))
    return faults


def anchors(path):
    """GitHub's anchors of a Markdown file's headings."""
    result = set()
    for title in re.findall(r"^#+ (.+)$", open(path, encoding="utf-8").read(), re.M):
        slug = re.sub(r"[^\w\- ]", "", title.strip().lower()).replace(" ", "-")
        result.add(slug)
    return result


def main():
    faults = []
    with open(os.path.join(SOURCE, "README.md"), encoding="utf-8") as f:
        count = len(f.read().splitlines())
    if count > README_MAX_LINES:
        faults.append("README.md: %d lines, more than %d" % (count, README_MAX_LINES))
    demo, seen = [], set()
    for path in documents():
        faults += check_links(path)
        for line, command in commands_of(path):
            where = "%s:%d" % (os.path.relpath(path, SOURCE), line)
            if command in seen:
                continue
            seen.add(command)
            if command in RUN_ELSEWHERE:
                test, word = RUN_ELSEWHERE[command]
                test_path = os.path.join(SOURCE, test)
                if not os.path.isfile(test_path) or word not in open(test_path, encoding="utf-8").read():
                    faults.append("%s: %s: %s does not run it" % (where, command, test))
            elif NOT_RUN.get(command):
                print("not run (%s): %s" % (NOT_RUN[command], command))
            elif "demo/" in command and not SYNOPSIS.search(command.split("\n")[0]):
                demo.append(command)
            elif SYNOPSIS.search(command) or program_of(command).startswith(("build/bin/", "scripts/", "tools/",
                                                                                 "bench/")):
                problem = check_synopsis(command) if SYNOPSIS.search(command) else "no test runs it"
                if problem:
                    faults.append("%s: %s: %s" % (where, command, problem))
            else:
                faults.append("%s: %s: no test runs it (run it here, or name the test that does)" % (where, command))
    faults += run_demo_commands(demo)
    for fault in faults:
        print("FAULT " + fault)
    print("%d commands, %d run here as written, %d faults" % (len(seen), len(demo), len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
