"""A small simulated direct station (SN120), processed by quillon and
varomet-products once per test session: three local days, June 15, 16 and 30
2021, each with twelve minutes from 10:00, eight from 16:38 (the
demonstration day's thick cloud: rows the screening rejects) and twelve from
17:00 site standard time (UTC-7). The rows from 17:00 fall on the next UTC
day, and those of June 30 in July: local and UTC days and months differ.

The built programs come from VAROMET_BIN (ctest sets it to the build's bin
folder)."""
import os
import sys

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(SOURCE, "tools", "varomet-products"))
import simulated_station  # noqa: E402

MINUTES = [m for first, count in ((10 * 60, 12), (16 * 60 + 38, 8), (17 * 60, 12)) for m in range(first, first + count)]
DAYS = (("2021-06-15", "demonstration"), ("2021-06-16", "aerosol-change"), ("2021-06-30", "demonstration"))


def truth_text():
    parts = [simulated_station.truth_text(kind, minutes=MINUTES, date=date) for date, kind in DAYS]
    return parts[0] + "".join(p.split("\n", 1)[1] for p in parts[1:])


@pytest.fixture(scope="session")
def bin_dir():
    folder = os.environ.get("VAROMET_BIN")
    if not folder:
        pytest.fail("VAROMET_BIN must name the build's bin folder")
    return folder


@pytest.fixture(scope="session")
def station(bin_dir, tmp_path_factory):
    """(station folder, products folder) of the simulated SN120."""
    work = tmp_path_factory.mktemp("station")
    folder = os.path.join(work, "SN120")
    products = simulated_station.make_station(bin_dir, folder, 120, truth_text(), os.path.join(work, "products"))
    return folder, products
