"""The tutorial of docs/python.md, varomet-aggregate and the installed package,
on the simulated station."""
import csv
import os
import re
import subprocess
import sys
import zipfile

import numpy as np
import xarray as xr

import varomet

SOURCE = os.environ.get("VAROMET_SOURCE", os.path.join(os.path.dirname(__file__), "..", ".."))


def test_the_tutorial_runs(station, tmp_path, capsys):
    """Every python block of docs/python.md, in order, in a folder where
    demo/direct is the simulated station with its products."""
    folder, products = station
    demo = tmp_path / "demo" / "direct"
    os.makedirs(demo)
    for name in os.listdir(folder):
        os.symlink(os.path.join(folder, name), demo / name)
    os.symlink(products, demo / "products")
    with open(os.path.join(SOURCE, "docs", "python.md")) as f:
        blocks = re.findall(r"```python\n(.*?)```", f.read(), re.S)
    assert len(blocks) >= 5
    cwd = os.getcwd()
    os.chdir(tmp_path)
    try:
        namespace = {}
        for block in blocks:
            exec(compile(block, "docs/python.md", "exec"), namespace)
    finally:
        os.chdir(cwd)
    printed = capsys.readouterr().out
    assert "2021-06-01" in printed  # the monthly mean's period
    assert (tmp_path / "SN120_daily.nc").exists() and (tmp_path / "SN120_daily.csv").exists()
    np.testing.assert_allclose(namespace["recovered"]["aod_500"].values, [0.1], atol=0.005)


def run(program, *args):
    return subprocess.run([program, *map(str, args)], capture_output=True, text=True)


def test_varomet_aggregate_writes_what_aggregate_computes(station, bin_dir, tmp_path):
    _, products = station
    program = os.path.join(bin_dir, "varomet-aggregate")
    done = run(program, products, tmp_path, "--utc")
    assert done.returncode == 0, done.stderr
    written = sorted(os.listdir(tmp_path))
    assert written == [".varomet-aggregate.lock"] + ["VMET_SN120_%s_utc.%s" % (p, e) for p in ("daily", "monthly")
                                                     for e in ("csv", "nc")]
    expected = varomet.aggregate(varomet.open_station(products), "daily", day="utc")
    with xr.open_dataset(tmp_path / "VMET_SN120_daily_utc.nc") as ds:
        assert ds.attrs["aggregation_period"] == "daily" and ds.attrs["day_boundary"] == "UTC"
        np.testing.assert_allclose(ds["aod_500_mean"].values, expected["aod_500_mean"].values, rtol=1e-12)
        assert ds["water_vapour_mean"].attrs["units"] == "mm"
    with open(tmp_path / "VMET_SN120_daily_utc.csv", newline="") as f:
        table = list(csv.DictReader(f))
    assert [r["Period start (UTC)"] for r in table] == list(
        expected["time"].values.astype("datetime64[D]").astype(str))
    assert [int(r["aod_500_count (1)"]) for r in table] == list(expected["aod_500_count"].values)
    np.testing.assert_allclose([float(r["aod_500_mean (1)"]) for r in table], expected["aod_500_mean"].values,
                               rtol=1e-5)


def test_varomet_aggregate_answers_help_and_fails_with_a_message(bin_dir, tmp_path):
    program = os.path.join(bin_dir, "varomet-aggregate")
    for args, status, stream, text in (
            (["--help"], 0, "stdout", "Exit status: 0 ok"),
            (["--version"], 0, "stdout", "varomet-aggregate "),
            ([tmp_path], 2, "stderr", "usage: varomet-aggregate"),
            ([tmp_path, tmp_path / "out", "--period", "weekly"], 2, "stderr", "invalid choice"),
            ([tmp_path / "nowhere", tmp_path / "out"], 1, "stderr", "nowhere is not a folder"),
            ([tmp_path, tmp_path / "out"], 1, "stderr", "no varomet day products")):
        done = run(program, *args)
        assert done.returncode == status and text in getattr(done, stream), (args, done)


def test_the_installed_package_imports(tmp_path):
    build = os.environ["VAROMET_BUILD"]
    done = subprocess.run(["cmake", "--install", build, "--prefix", tmp_path], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    site = tmp_path / "lib" / ("python%d.%d" % sys.version_info[:2]) / "dist-packages"
    env = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    imported = subprocess.run([sys.executable, "-c", "import varomet; print(varomet.__file__, varomet.solve_rows)"],
                              capture_output=True, text=True, env={**env, "PYTHONPATH": str(site)})
    assert imported.returncode == 0 and str(site) in imported.stdout, imported
    # The installed program finds the installed package beside it.
    helped = subprocess.run([tmp_path / "bin" / "varomet-aggregate", "--version"], capture_output=True, text=True,
                            env=env)
    assert helped.returncode == 0 and "varomet-aggregate" in helped.stdout, helped


def test_pip_installs_the_package_into_a_venv_offline_and_builds_a_wheel(tmp_path):
    """docs/python.md's install: a venv with the system's packages, pip
    install ./python with no index (the build backend downloads nothing),
    then the package imports from the venv; and pip wheel makes a wheel
    with the extension. The backend builds in the tests' own build tree
    (QUILLON_BUILD_DIR), which is up to date: the test costs no compile."""
    env = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    env.update(PIP_NO_INDEX="1", PIP_DISABLE_PIP_VERSION_CHECK="1", QUILLON_BUILD_DIR=os.environ["VAROMET_BUILD"])
    venv = tmp_path / "v"
    made = subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", venv], capture_output=True, text=True)
    assert made.returncode == 0, made.stderr
    package = os.path.join(SOURCE, "python")
    installed = subprocess.run([venv / "bin" / "pip", "install", package], capture_output=True, text=True, env=env,
                               cwd=tmp_path)
    assert installed.returncode == 0, installed.stdout + installed.stderr
    imported = subprocess.run([venv / "bin" / "python", "-c", "import varomet; print(varomet.__file__)"],
                              capture_output=True, text=True, env=env, cwd=tmp_path)
    assert imported.returncode == 0 and imported.stdout.startswith(str(venv)), imported
    wheels = tmp_path / "dist"
    built = subprocess.run([venv / "bin" / "pip", "wheel", "--no-deps", "-w", wheels, package],
                           capture_output=True, text=True, env=env, cwd=tmp_path)
    assert built.returncode == 0, built.stdout + built.stderr
    (wheel,) = os.listdir(wheels)
    assert re.fullmatch(r"varomet-[0-9.]+-cp3\d+-cp3\d+-linux_\w+\.whl", wheel), wheel
    with zipfile.ZipFile(wheels / wheel) as z:
        names = z.namelist()
        record = z.read([n for n in names if n.endswith(".dist-info/RECORD")][0]).decode()
    assert "varomet/__init__.py" in names and any(re.fullmatch(r"varomet/_core\..*\.so", n) for n in names)
    assert sorted(line.split(",")[0] for line in record.splitlines()) == sorted(names)


def test_products_without_spectra_hold_the_same_series(station, bin_dir, tmp_path):
    folder, products = station
    done = run(os.path.join(bin_dir, "varomet-products"), folder, tmp_path, "--no-spectra")
    assert done.returncode == 0, done.stderr
    small = varomet.open_station(tmp_path, spectra=True)
    assert not [v for v in small.data_vars if "wavelength" in small[v].dims]
    assert varomet.open_station(tmp_path).equals(varomet.open_station(products))
    day = "2021-06-15_VMET_SN120.nc"
    assert os.path.getsize(tmp_path / day) * 5 < os.path.getsize(os.path.join(products, day))
