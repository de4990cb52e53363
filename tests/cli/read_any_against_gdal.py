#!/usr/bin/python3
"""DEM files GDAL writes, one of each family users have (UTM NAD27 30 m, UTM
NAD83 10 m, a 1-degree 3-arc-second file, a CDED file), each also with CR LF
or LF after its records, as lines stripped of trailing blanks, compressed with
gzip and in a zip archive: tarnwick-cli export --read-any over the whole
extent writes GDAL's own points of the file (gdal_translate -of XYZ; the same
x, y, z as a set: GDAL writes rows, we write columns; an arc-second grid in
degrees, as GDAL gives them, and with --arc-seconds in arc-seconds; its .prj
read by gdalsrsinfo as the grid's own system), every layout the same bytes, info's CRS is the one GDAL
reads, and without --read-any each refusal carries the hint line.
Skipped (77) where GDAL's Python bindings are not installed.
    read_any_against_gdal.py TARNWICK_CLI"""
import gzip
import os
import subprocess
import sys
import tempfile
import zipfile

try:
    import numpy as np
    from osgeo import gdal, osr
except ImportError:
    print("GDAL's Python bindings are not installed: skipped")
    sys.exit(77)

gdal.UseExceptions()
SECOND = 1 / 3600.0
# name: EPSG, geotransform (west edge, x size, north edge, y size), columns, rows, creation options
FAMILIES = {
    "UTM NAD27 30 m": (26713, (499965, 30, 4000635, -30), 90, 70, []),
    "UTM NAD83 10 m": (26910, (599995, 10, 4100005, -10), 120, 100, []),
    "1-degree 3-arc-second": (4267, (-106 - 1.5 * SECOND, 3 * SECOND, 40 + 1.5 * SECOND, -3 * SECOND), 1201, 1201, []),
    "CDED 0.75-arc-second": (4269, (-75.0, 0.75 * SECOND, 46.0, -0.75 * SECOND), 1201, 1201,
                             ["PRODUCT=CDED50K", "TOPLEFT=-75,46", "RESAMPLE=Nearest"]),
}
EVERYTHING = ["--rect", "-1000000000", "-1000000000", "1000000000", "1000000000"]


def gdal_dem(folder, name, epsg, gt, columns, rows, options):
    tif, dem = os.path.join(folder, name + ".tif"), os.path.join(folder, name + ".dem")
    ds = gdal.GetDriverByName("GTiff").Create(tif, columns, rows, 1, gdal.GDT_Int16)
    ds.SetGeoTransform((gt[0], gt[1], 0, gt[2], 0, gt[3]))
    srs = osr.SpatialReference()
    srs.ImportFromEPSG(epsg)
    ds.SetProjection(srs.ExportToWkt())
    c, r = np.meshgrid(np.arange(columns), np.arange(rows))
    values = ((c * 37 + r * 11) % 2900 + 100).astype(np.int16)
    values[(c * rows + r) % 997 == 0] = -32767  # a few voids
    ds.GetRasterBand(1).SetNoDataValue(-32767)
    ds.GetRasterBand(1).WriteArray(values)
    ds = None
    subprocess.run(["gdal_translate", "-q", "-of", "USGSDEM"] + sum((["-co", o] for o in options), []) + [tif, dem],
                   check=True, stderr=subprocess.DEVNULL)
    return dem


def layouts(dem):
    """The file in every layout it is met in, by name."""
    data = open(dem, "rb").read()
    records = [data[i:i + 1024] for i in range(0, len(data), 1024)]
    base = dem[:-4]
    made = {"records": dem}
    for name, lines in (("crlf", b"".join(r + b"\r\n" for r in records)),
                        ("lf", b"".join(r + b"\n" for r in records)),
                        ("stripped", b"".join(r.rstrip(b" ") + b"\n" for r in records))):
        made[name] = "%s_%s.dem" % (base, name)
        open(made[name], "wb").write(lines)
    made["gzip"] = base + ".dem.gz"
    open(made["gzip"], "wb").write(gzip.compress(data))
    made["zip"] = base + ".zip"
    with zipfile.ZipFile(made["zip"], "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr(os.path.basename(dem), data)
    return made


def points(path, scale):
    out = set()
    with open(path) as f:
        for line in f:
            x, y, z = line.replace(",", " ").split()
            out.add((round(float(x) * scale, 9), round(float(y) * scale, 9), float(z)))
    return out


def main():
    cli = sys.argv[1]
    failures = 0

    def check(ok, what):
        nonlocal failures
        print("%-80s %s" % (what, "same" if ok else "DIFFERENT"))
        failures += not ok

    with tempfile.TemporaryDirectory() as folder:
        for family, (epsg, gt, columns, rows, options) in FAMILIES.items():
            dem = gdal_dem(folder, "f%d" % epsg, epsg, gt, columns, rows, options)
            xyz = dem + ".xyz"
            subprocess.run(["gdal_translate", "-q", "-of", "XYZ", dem, xyz], check=True)
            geographic = epsg in (4267, 4269)
            reference = None
            for layout, path in layouts(dem).items():
                out = os.path.join(folder, "out.csv")
                run = subprocess.run([cli, "export", "--read-any", path] + EVERYTHING + ["-o", out],
                                     capture_output=True, text=True)
                written = open(out, "rb").read() if run.returncode == 0 else None
                if reference is None:
                    reference = written
                    # Arc-second grids are written in degrees on their datum, as GDAL reads them.
                    ours, theirs = points(out, 1), points(xyz, 1)
                    check(run.returncode == 0 and ours == theirs,
                          "%s: %d points written, GDAL reads %d" % (family, len(ours), len(theirs)))
                    if geographic:  # and in arc-seconds as the file holds them, when asked
                        seconds = os.path.join(folder, "seconds.csv")
                        subprocess.run([cli, "export", "--read-any", "--arc-seconds", path] + EVERYTHING +
                                       ["-o", seconds], capture_output=True, check=True)
                        check(points(seconds, SECOND) == theirs, "%s: in arc-seconds, GDAL's posts" % family)
                        # The .prj names the grid's own system in degrees.
                        subprocess.run([cli, "export", "--read-any", path, "--all", "--prj", "-o", seconds],
                                       capture_output=True, check=True)
                        prj_code = subprocess.run(["gdalsrsinfo", "-o", "epsg", seconds + ".prj"],
                                                  capture_output=True, text=True).stdout.split()
                        check(prj_code[-1:] == ["EPSG:%d" % epsg],
                              "%s: gdalsrsinfo reads the .prj as %s" % (family, " ".join(prj_code[-1:])))
                    info = subprocess.run([cli, "info", "--json", "--read-any", path], capture_output=True,
                                          text=True, check=True)
                    code = __import__("json").loads(info.stdout)["crs"].get("code")
                    theirs_code = subprocess.run(["gdalsrsinfo", "-o", "epsg", dem], capture_output=True, text=True,
                                                 check=True).stdout.split()[-1]  # after a line of its confidence, if any
                    same = code == theirs_code
                    check(same, "%s: info names %s, gdalsrsinfo %s" % (family, code, theirs_code))
                else:
                    check(written == reference, "%s as %s: the same bytes as the records'" % (family, layout))
                strict = subprocess.run([cli, "export", path] + EVERYTHING + ["-o", out], capture_output=True,
                                        text=True)
                check(strict.returncode == 1 and strict.stderr.rstrip().endswith("; --read-any reads it"),
                      "%s as %s: refused without --read-any, with the hint" % (family, layout))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
