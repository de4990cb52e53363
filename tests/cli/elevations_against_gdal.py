#!/usr/bin/python3
"""The elevations a DEM means, against GDAL's reading of the same file
(gdal_translate -of XYZ): a GDAL-written UTM file with voids, its profiles'
local datum elevations set (0, positive, negative, fractional, one per
profile), its z resolution set (1, 0.1, 0.001844) and its elevation unit
(metres, feet); exported over the whole extent in every format (csv, txt,
pnezd, las), with --z-units m/ft/us-ft and --z-decimals. Every written z is
GDAL's value above the datum in the unit asked for (the default text cut to
one decimal; --z-decimals correctly rounded); a void is -32767.0 (or
--nodata) in csv and txt, and left out of pnezd and las; the real
39109h1 file agrees with GDAL. Skipped (77) where GDAL is not installed.
    elevations_against_gdal.py TARNWICK_CLI [REAL_DATA_DIR]"""
import math
import os
import struct
import subprocess
import sys
import tempfile

try:
    import numpy as np
    from osgeo import gdal, osr
except ImportError:
    print("GDAL's Python bindings are not installed: skipped")
    sys.exit(77)

gdal.UseExceptions()
CLI = sys.argv[1]
REAL = sys.argv[2] if len(sys.argv) > 2 else ""
EVERYTHING = ["--rect", "-1000000000", "-1000000000", "1000000000", "1000000000"]
FOOT, US_FOOT = 0.3048, 1200 / 3937
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def gdal_dem(folder):
    tif, dem = os.path.join(folder, "base.tif"), os.path.join(folder, "base.dem")
    columns, rows = 40, 30
    ds = gdal.GetDriverByName("GTiff").Create(tif, columns, rows, 1, gdal.GDT_Int16)
    ds.SetGeoTransform((599995, 10, 0, 4100005, 0, -10))
    srs = osr.SpatialReference()
    srs.ImportFromEPSG(26910)
    ds.SetProjection(srs.ExportToWkt())
    c, r = np.meshgrid(np.arange(columns), np.arange(rows))
    values = ((c * 37 + r * 11) % 2900 + 100).astype(np.int16)
    values[(c * rows + r) % 97 == 0] = -32767
    ds.GetRasterBand(1).SetNoDataValue(-32767)
    ds.GetRasterBand(1).WriteArray(values)
    ds = None
    subprocess.run(["gdal_translate", "-q", "-of", "USGSDEM", tif, dem], check=True, stderr=subprocess.DEVNULL)
    return dem


def fortran(value):
    return ("%24.15E" % value).replace("E", "D")


def variant(base, path, datums, resolution, feet):
    """The file with the z resolution, elevation unit and each profile's datum set."""
    data = bytearray(open(base, "rb").read())
    data[840:852] = ("%12.6E" % resolution).encode()
    data[534:540] = b"     2" if not feet else b"     1"
    columns = int(data[858:864])
    start = 1024
    for p in range(columns):
        data[start + 72:start + 96] = fortran(datums[p % len(datums)]).encode()
        rows = int(data[start + 12:start + 18])
        start += 1024 * math.ceil((144 + 6 * rows) / 1020)
    open(path, "wb").write(data)
    return path


def gdal_points(dem):
    """(x, y) -> GDAL's value: None for a void."""
    xyz = subprocess.run(["gdal_translate", "-q", "-of", "XYZ", dem, "/vsistdout/"], check=True,
                         capture_output=True, text=True).stdout
    points = {}
    for line in xyz.splitlines():
        x, y, z = (float(v) for v in line.split())
        points[(round(x, 3), round(y, 3))] = None if z == -32767 else z
    return points


def export(dem, out, *options):
    run = subprocess.run([CLI, "export", "--read-any", dem] + EVERYTHING + list(options) + ["-o", out],
                         capture_output=True, text=True)
    check(run.returncode == 0, f"{dem} {options}: status {run.returncode}: {run.stderr}")
    return run


def text_points(path, separator, pnezd=False):
    points = []
    for line in open(path):
        f = line.strip().split(separator)
        if pnezd:
            points.append((float(f[2]), float(f[1]), f[3]))
        else:
            points.append((float(f[0]), float(f[1]), f[2]))
    return points


def las_points(path):
    data = open(path, "rb").read()
    offset_to_points = struct.unpack_from("<I", data, 96)[0]
    scale = struct.unpack_from("<3d", data, 131)
    origin = struct.unpack_from("<3d", data, 155)
    count = struct.unpack_from("<Q", data, 247)[0]
    points = []
    for i in range(count):
        x, y, z = struct.unpack_from("<3i", data, offset_to_points + 30 * i)
        points.append((x * scale[0] + origin[0], y * scale[1] + origin[1], z * scale[2] + origin[2]))
    return points


def compare(name, written, truth, factor, decimals, voids_kept, void_text="-32767.0"):
    """Every written z against GDAL's, every post of GDAL's written once (voids as asked)."""
    seen = 0
    for x, y, z in written:
        key = (round(x, 3), round(y, 3))
        check(key in truth, f"{name}: ({x}, {y}) is no post of GDAL's")
        if key not in truth:
            continue
        value = truth[key]
        if value is None:
            check(voids_kept and z == void_text, f"{name}: the void at {key} written as {z}")
            seen += 1
            continue
        expected = value * factor
        # GDAL keeps single precision: half a unit of its last place.
        ulp = abs(expected) * 2 ** -24
        if isinstance(z, str) and decimals is not None:
            check(len(z.split(".")[1]) == decimals, f"{name}: {z} has not {decimals} decimals")
            tolerance = 0.5 * 10 ** -decimals + ulp
        elif isinstance(z, str):
            tolerance = 0.1 + ulp  # one decimal, cut
        else:
            tolerance = 0.1 + ulp  # LAS holds what the text shows
        check(abs(float(z) - expected) <= tolerance, f"{name}: {key} z {z}, GDAL {expected}")
        seen += 1
    posts = sum(1 for v in truth.values() if v is not None or voids_kept)
    check(seen == posts, f"{name}: {seen} posts written of {posts}")


with tempfile.TemporaryDirectory() as folder:
    base = gdal_dem(folder)
    # datums, resolution, feet. GDAL reads a file of z resolution 1 into whole
    # numbers, so fractional datums go with fractional resolutions.
    rows = [
        ([0], 1, False),
        ([1522, -12, 0, 250], 1, False),
        ([1522.6, -12.25, 0.5], 0.1, False),
        ([-3.75, 100.125], 0.001844, False),
        ([400.5], 0.1, True),
    ]
    for i, (datums, resolution, feet) in enumerate(rows):
        dem = variant(base, os.path.join(folder, f"v{i}.dem"), datums, resolution, feet)
        truth = gdal_points(dem)
        written_unit = FOOT if feet else 1  # feet on a grid in metres are written as metres
        row = f"datums {datums}, z resolution {resolution}{', feet' if feet else ''}"
        for units, factor in [(None, written_unit), ("m", written_unit), ("ft", written_unit / FOOT),
                              ("us-ft", written_unit / US_FOOT)]:
            for decimals in (None, 4):
                options = (["--z-units", units] if units else []) + (["--z-decimals", str(decimals)] if decimals else [])
                name = f"{row}, {options}"
                out = os.path.join(folder, "out.csv")
                export(dem, out, *options)
                compare(name + " csv", text_points(out, ","), truth, factor, decimals, True)
            if units in (None, "ft"):
                options = ["--z-units", units] if units else []
                export(dem, out, "--format", "txt", "--nodata", "-9999", *options)
                compare(f"{row}, txt {options}", text_points(out, " "), truth, factor, None, True, "-9999")
                export(dem, out, "--format", "pnezd", "--z-decimals", "3", *options)
                compare(f"{row}, pnezd {options}", text_points(out, ",", True), truth, factor, 3, False)
                las = os.path.join(folder, "out.las")
                export(dem, las, "--format", "las", *options)
                compare(f"{row}, las {options}", las_points(las), truth, factor, None, False)

    real = os.path.join(REAL, "39109h1_truncated.dem")
    if REAL and os.path.exists(real):
        truth = gdal_points(real)
        out = os.path.join(folder, "real.csv")
        export(real, out)
        compare("39109h1 csv", text_points(out, ","), truth, 1, None, True)
        export(real, out, "--z-decimals", "2", "--threads", "1")
        compare("39109h1 csv, --z-decimals 2", text_points(out, ","), truth, 1, 2, True)

for f in failures[:30]:
    print(f)
print(f"{len(failures)} failures")
sys.exit(1 if failures else 0)
