"""The network page's map: the countries around the stations, drawn when the
site is written from Natural Earth's 1:50m countries (public domain), as
packaged in TopoJSON by the npm package world-atlas (vendored at build
time, vendor/countries-50m.json), in an equirectangular projection whose
east-west scale is the cosine of the map's middle latitude; no tile server
and nothing fetched when the page is read.

TopoJSON format 1 (Bostock, topojson/topojson): shared arcs, quantized
(integer positions delta-encoded along each arc, scaled by the topology's
transform); a polygon's ring lists arcs by index, ~i (that is -i-1) for arc
i reversed, each arc after the first repeating the last point of the one
before.
"""
import json
import math

from varomet.station import StationError, read_text

# Pixels across the map (own choice: the width of the page's content).
WIDTH = 1000.0
# Degrees of latitude shown at least, and the margin around the stations as
# a share of their spread (own choices: a single station gets its region).
MIN_LATITUDE_SPAN = 20.0
MARGIN = 0.35
ASPECT = 2.0  # width / height
MAX_ATLAS_BYTES = 8 * 1024 * 1024


def _arcs(topology):
    """The arcs as lists of (longitude, latitude)."""
    transform = topology.get("transform")
    arcs = []
    for arc in topology["arcs"]:
        if transform:
            (sx, sy), (tx, ty) = transform["scale"], transform["translate"]
            x = y = 0
            points = []
            for dx, dy in arc:
                x += dx
                y += dy
                points.append((x * sx + tx, y * sy + ty))
        else:
            points = [tuple(p[:2]) for p in arc]
        arcs.append(points)
    return arcs


def _ring(indices, arcs):
    points = []
    for index in indices:
        arc = arcs[index] if index >= 0 else arcs[~index][::-1]
        points.extend(arc if not points else arc[1:])
    return points


def _polygons(geometry):
    if geometry.get("type") == "Polygon":
        return [geometry["arcs"]]
    if geometry.get("type") == "MultiPolygon":
        return geometry["arcs"]
    return []


def _extent(positions):
    """(west, south, east, north) in degrees around the stations."""
    lats = [p[0] for p in positions] or [0.0]
    lons = [p[1] for p in positions] or [0.0]
    middle_lat = (min(lats) + max(lats)) / 2
    middle_lon = (min(lons) + max(lons)) / 2
    lat_span = max(MIN_LATITUDE_SPAN, (max(lats) - min(lats)) * (1 + 2 * MARGIN))
    k = math.cos(math.radians(min(abs(middle_lat), 80.0)))
    lon_span = max(ASPECT * lat_span / k, (max(lons) - min(lons)) * (1 + 2 * MARGIN))
    lon_span = min(lon_span, 360.0)
    lat_span = min(lon_span * k / ASPECT, 170.0)
    south = max(-85.0, middle_lat - lat_span / 2)
    north = min(85.0, south + lat_span)
    return middle_lon - lon_span / 2, north - lat_span, middle_lon + lon_span / 2, north


def _graticule(west, south, east, north, project):
    """Meridians and parallels every 1, 2, 5, 10, 20 or 30 degrees, the
    first step that draws at most 8 meridians: [degrees, pixel] each."""
    step = next((s for s in (1, 2, 5, 10, 20, 30) if (east - west) / s <= 8), 60)
    lons = range(math.ceil(west / step) * step, math.floor(east / step) * step + 1, step)
    lats = range(math.ceil(south / step) * step, math.floor(north / step) * step + 1, step)
    return {"meridians": [[lon, project(lon, north)[0]] for lon in lons],
            "parallels": [[lat, project(west, lat)[1]] for lat in lats]}


def station_map(atlas_path, positions):
    """The map of stations at positions [(latitude, longitude)]: {"width",
    "height", "countries": [SVG path data], "points": [[x, y]], "extent"}."""
    try:
        topology = json.loads(read_text(atlas_path, MAX_ATLAS_BYTES))
        geometries = topology["objects"]["countries"]["geometries"]
        arcs = _arcs(topology)
    except (ValueError, KeyError, TypeError, IndexError) as e:
        raise StationError("%s: not a TopoJSON topology of countries: %s" % (atlas_path, e))
    west, south, east, north = _extent(positions)
    k = math.cos(math.radians((south + north) / 2))
    scale = WIDTH / ((east - west) * k)
    height = round((north - south) * scale, 1)

    def project(lon, lat):
        return round((lon - west) * k * scale, 1), round((north - lat) * scale, 1)

    paths = []
    for geometry in geometries:
        parts = []
        for polygon in _polygons(geometry):
            for ring in polygon:
                points = _ring(ring, arcs)
                lons = [p[0] for p in points]
                lats = [p[1] for p in points]
                if not points or max(lons) < west or min(lons) > east or max(lats) < south or min(lats) > north:
                    continue
                xy, last = [], None
                for lon, lat in points:
                    p = project(lon, lat)
                    if last is None or abs(p[0] - last[0]) + abs(p[1] - last[1]) >= 0.8:
                        xy.append(p)
                        last = p
                if len(xy) >= 3:
                    parts.append("M" + "L".join("%g %g" % p for p in xy) + "Z")
        if parts:
            paths.append("".join(parts))
    return {"width": WIDTH, "height": height, "countries": paths,
            "points": [list(project(lon, lat)) for lat, lon in positions],
            "graticule": _graticule(west, south, east, north, project),
            "extent": {"west": round(west, 2), "south": round(south, 2), "east": round(east, 2),
                       "north": round(north, 2)}}
