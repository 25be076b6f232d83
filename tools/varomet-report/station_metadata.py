"""What a station's page says of who runs it, from station_metadata.ini
(beside user_settings.ini): its name, institution, creator, project and
licence. One `key = value` a line, `#` begins a comment, UTF-8 with an
optional byte-order mark; varomet-products stops on a malformed file, the
report shows the keys it could read and names the file and line of the
first fault instead of stopping.
"""
import os

from varomet.station import MAX_JSON_BYTES, StationError, is_regular, read_text

NAME = "station_metadata.ini"
# The keys the page shows, in its order.
SHOWN = ("station_name", "station_id", "institution", "project", "creator_name", "creator_email", "creator_url",
         "license", "acknowledgement")


def read_station_metadata(folder):
    """({key: value} of the keys shown, the first fault's text or None);
    ({}, None) without the file."""
    path = os.path.join(folder, NAME)
    if not is_regular(path):
        return {}, None
    try:
        text = read_text(path, MAX_JSON_BYTES)
    except StationError as e:
        return {}, str(e)
    values, fault = {}, None
    for number, line in enumerate(text.lstrip("\ufeff").splitlines(), start=1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        key, equals, value = line.partition("=")
        key, value = key.strip(), value.strip()
        if not equals or not value:
            fault = fault or "%s:%d: not a line key = value" % (path, number)
            continue
        if key in SHOWN and key not in values:
            values[key] = value
    return values, fault
