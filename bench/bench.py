#!/usr/bin/python3
"""Times a whole-extent export and a render of terrain-like DEM files against
GDAL's XYZ export and the floor exporter, in one run, and checks that the
exports agree.

    bench.py BUILD_DIR [--runs N] [--before OTHER_BUILD_DIR]

With --before, the export and render of another build (say, of the commit
before a change) are timed in the same run, and their outputs compared.

Files of 1201 x 1201 and 3601 x 3601 points (30 m, UTM metres) are made once
with GDAL's Python bindings and its USGSDEM writer, given an accepted producer
signature, and cached in BUILD_DIR/bench-data.
"""
import argparse
import gzip
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np
from osgeo import gdal, osr

SIGNATURE = b"Digital Elevation Model by Qarn"
SIZES = (1201, 3601)
SPACING = 30.0
ORIGIN = (499980.0, 4599990.0)  # UTM zone 10 north, metres, on multiples of the spacing


def relief(n):
    """A smooth relief with some noise, hundreds to thousands of metres, rows north first."""
    rng = np.random.default_rng(n)
    y, x = np.mgrid[0:n, 0:n] / float(n)
    z = (1400 + 900 * np.sin(3.1 * x + 0.4) * np.cos(2.3 * y - 0.2) + 500 * np.sin(9.0 * x * y)
         + 120 * np.cos(17.0 * x) * np.sin(13.0 * y))
    return np.round(z + rng.normal(0, 6, (n, n))).astype(np.int16)


def make_dem(path, n, window=None, z=None):
    """The n x n relief (or `z`, made once for many tiles) as a DEM file;
    `window` (column, row from the north, width, height) cuts a tile out of
    it, on the same grid."""
    z = relief(n) if z is None else z
    col, row, width, height = window or (0, 0, n, n)
    z = z[row:row + height, col:col + width]
    tif = path + ".tif"
    ds = gdal.GetDriverByName("GTiff").Create(tif, width, height, 1, gdal.GDT_Int16)
    # Pixel-is-area edges half a spacing outside the grid points.
    west = ORIGIN[0] + col * SPACING - SPACING / 2
    north = ORIGIN[1] + (n - 1 - row) * SPACING + SPACING / 2
    ds.SetGeoTransform((west, SPACING, 0, north, 0, -SPACING))
    srs = osr.SpatialReference()
    srs.ImportFromEPSG(32610)
    ds.SetProjection(srs.ExportToWkt())
    ds.GetRasterBand(1).WriteArray(z)
    ds = None
    subprocess.run(["gdal_translate", "-q", "-of", "USGSDEM", tif, path], check=True)
    os.remove(tif)
    with open(path, "r+b") as f:
        f.write(SIGNATURE)
    return path


def make_tiles(data, n):
    """Four tiles of the n x n DEM that share their middle column and row."""
    half = n // 2
    paths = []
    for i, (col, row) in enumerate([(0, 0), (half, 0), (0, half), (half, half)]):
        path = os.path.join(data, "tile-%d-%d.dem" % (n, i))
        if not os.path.exists(path):
            make_dem(path, n, (col, row, n - half if col else half + 1, n - half if row else half + 1))
        paths.append(path)
    return paths


def make_collection(data, n=3601, per_side=10):
    """per_side x per_side tiles of the n x n relief, (n - 1) / per_side + 1
    posts a side, sharing their edges, and a VRT over them for GDAL (made once)."""
    step = (n - 1) // per_side
    paths, z = [], None
    for row in range(per_side):
        for col in range(per_side):
            path = os.path.join(data, "quad-%d-%d.dem" % (col, row))
            if not os.path.exists(path):
                z = relief(n) if z is None else z
                make_dem(path, n, (col * step, row * step, step + 1, step + 1), z)
            paths.append(path)
    vrt = os.path.join(data, "quads.vrt")
    if not os.path.exists(vrt):
        subprocess.run(["gdalbuildvrt", "-q", vrt] + paths, check=True)
    return paths, vrt


def make_polygon(path, n, vertices=1000):
    """A lobed area of `vertices` vertices over the middle of the n x n DEM, as WKT;
    returns its bounding box (MINX MINY MAXX MAXY) as whole ground units."""
    cx, cy = ORIGIN[0] + (n - 1) * SPACING / 2, ORIGIN[1] + (n - 1) * SPACING / 2
    radius = (n - 1) * SPACING * 0.4
    angles = np.linspace(0, 2 * np.pi, vertices, endpoint=False)
    r = radius * (0.75 + 0.2 * np.sin(7 * angles) + 0.05 * np.cos(23 * angles))
    xs, ys = cx + r * np.cos(angles), cy + r * np.sin(angles)
    ring = ", ".join("%.3f %.3f" % p for p in zip(xs, ys))
    with open(path, "w") as f:
        f.write("POLYGON((%s, %.3f %.3f))\n" % (ring, xs[0], ys[0]))
    return [str(int(np.floor(xs.min()))), str(int(np.floor(ys.min()))),
            str(int(np.ceil(xs.max()))), str(int(np.ceil(ys.max())))]


def make_layouts(dem):
    """The DEM with a line feed after each record, and compressed with gzip (made once)."""
    lf, gz = dem[:-4] + "-lf.dem", dem + ".gz"
    if not os.path.exists(lf):
        with open(dem, "rb") as f, open(lf, "wb") as out:
            for record in iter(lambda: f.read(1024), b""):
                out.write(record + b"\n")
    if not os.path.exists(gz):
        with open(dem, "rb") as f, gzip.open(gz, "wb", compresslevel=6) as out:
            shutil.copyfileobj(f, out)
    return lf, gz


def timed(command):
    """Seconds and peak resident memory (MiB) of one run of `command`.

    Each run writes a file that does not exist yet, on a machine with nothing
    left to write back: the previous run's output is removed and the system's
    dirty pages written out before the clock starts. Otherwise a command pays
    for the file system's work on what the commands before it wrote (freeing
    the file it replaces, writing back gigabytes of earlier outputs), which
    grows with the size of their files, not with its own work."""
    output = None
    if "-o" in command:
        output = command[command.index("-o") + 1]
    elif os.path.basename(command[0]) in ("gdal_translate", "tarnwick_floor_export"):
        output = command[-1]
    if output and os.path.isfile(output):
        os.remove(output)
    os.sync()
    with tempfile.NamedTemporaryFile() as report:
        start = time.perf_counter()
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report.name] + command, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        seconds = time.perf_counter() - start
        peak = int(open(report.name).read().split()[-1]) / 1024.0
    return seconds, peak


def extent(path):
    ds = gdal.Open(path)
    gt = ds.GetGeoTransform()
    west, north = gt[0], gt[3]
    east, south = west + gt[1] * ds.RasterXSize, north + gt[5] * ds.RasterYSize
    return [str(int(v)) for v in (west - SPACING, south - SPACING, east + SPACING, north + SPACING)]


def points(path):
    """The (x, y) keys and elevations of a point file, sorted by key."""
    with open(path, "rb") as f:
        values = np.fromstring(f.read().replace(b",", b" "), sep=" ")  # noqa: the fast C parser
    values = values.reshape(-1, 3)
    keys = np.round(values[:, 0]).astype(np.int64) * 100000000 + np.round(values[:, 1]).astype(np.int64)
    order = np.argsort(keys, kind="stable")
    return keys[order], values[order, 2]


def check_agreement(ours, theirs):
    our_keys, our_z = points(ours)
    their_keys, their_z = points(theirs)
    # GDAL's raster of the file has a row more than the grid, all NoData.
    kept = their_z != -32767
    their_keys, their_z = their_keys[kept], their_z[kept]
    if len(our_keys) != len(their_keys):
        return "counts differ: %d here, %d in GDAL's" % (len(our_keys), len(their_keys))
    if not np.array_equal(our_keys, their_keys):
        return "the points' x and y differ"
    if not np.allclose(our_z, their_z, atol=0.05, rtol=0):
        return "elevations differ"
    return ""


def check_lonlat(ground, lonlat, every=997):
    """Every `every`th point of the longitude/latitude export against GDAL's
    transformation of the same post (UTM zone 10 north on WGS 84), to 1e-9 degrees."""
    to_lonlat = osr.CoordinateTransformation(utm_srs(), lonlat_srs())
    worst = 0.0
    with open(ground) as a, open(lonlat) as b:
        for i, (g, l) in enumerate(zip(a, b)):
            if i % every:
                continue
            x, y, _ = (float(v) for v in g.split(","))
            lon, lat, _ = (float(v) for v in l.split(","))
            theirs = to_lonlat.TransformPoint(x, y)
            worst = max(worst, abs(theirs[0] - lon), abs(theirs[1] - lat))
    return "" if worst <= 1e-9 else "differs by up to %.2g degrees" % worst


def utm_srs():
    srs = osr.SpatialReference()
    srs.ImportFromEPSG(32610)
    return srs


def lonlat_srs():
    srs = osr.SpatialReference()
    srs.ImportFromEPSG(4326)
    srs.SetAxisMappingStrategy(osr.OAMS_TRADITIONAL_GIS_ORDER)
    return srs


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--before", help="another build whose export and render are timed beside")
    parser.add_argument("--small-only", action="store_true", help="only the small work (info, a small selection)")
    args = parser.parse_args()
    cli = os.path.join(args.build, "src", "tarnwick-cli")
    floor = os.path.join(args.build, "bench", "tarnwick_floor_export")
    data = os.path.join(args.build, "bench-data")
    os.makedirs(data, exist_ok=True)
    failed = False
    for n in () if args.small_only else SIZES:
        dem = os.path.join(data, "terrain-%d.dem" % n)
        if not os.path.exists(dem):
            make_dem(dem, n)
        out = os.path.join(data, "out-%d" % n)
        commands = {
            "tarnwick export": [cli, "export", dem, "--rect"] + extent(dem) + ["--threads", "1", "-o", out + ".csv"],
            "export, 2 threads": [cli, "export", dem, "--rect"] + extent(dem) + ["--threads", "2", "-o", out + ".2.csv"],
            # The window's Save of a drag over the whole map (File, Open, the drag,
            # dialog 102), headless, against the command line on the machine's cores.
            "window, whole map": [cli, "export", dem, "--drag-rect", "0", "0", "953", "695", "-o",
                                  out + ".window.csv"],
            "export, all cores": [cli, "export", dem, "--rect"] + extent(dem) + ["-o", out + ".cores.csv"],
            "gdal_translate XYZ": ["gdal_translate", "-q", "-of", "XYZ", dem, out + ".xyz"],
            "tarnwick render": [cli, "render", dem, "-o", out + ".png"],
            "floor exporter": [floor, dem, out + ".floor.csv"],
        }
        if n >= 3000:
            bbox = make_polygon(os.path.join(data, "polygon-%d.wkt" % n), n)
            tiles = make_tiles(data, n)
            commands["polygon export"] = [cli, "export", dem, "--polygon", os.path.join(data, "polygon-%d.wkt" % n),
                                          "-o", out + ".polygon.csv"]
            commands["its bounding box"] = [cli, "export", dem, "--rect"] + bbox + ["-o", out + ".bbox.csv"]
            commands["4-tile mosaic"] = [cli, "export"] + tiles + ["--rect"] + extent(dem) + ["--threads", "1", "-o",
                                                                                                out + ".tiles.csv"]
            commands["mosaic, 2 threads"] = [cli, "export"] + tiles + ["--rect"] + extent(dem) + ["--threads", "2", "-o",
                                                                                                   out + ".tiles2.csv"]
            commands["lon/lat, 2 threads"] = [cli, "export", dem, "--rect"] + extent(dem) + [
                "--threads", "2", "--t-srs", "EPSG:4326", "-o", out + ".lonlat.csv"]
            # The other formats against the CSV export, on one thread and on two.
            for threads in ("1", "2"):
                for fmt in ("las", "pnezd"):
                    commands["%s, %s thread%s" % (fmt, threads, "s" if threads == "2" else "")] = [
                        cli, "export", dem, "--rect"] + extent(dem) + ["--threads", threads, "--format", fmt,
                                                                     "-o", out + "." + fmt + threads]
            lf, gz = make_layouts(dem)
            for name, path, ext in (("--read-any", dem, ".any.csv"), ("--read-any, LF", lf, ".lf.csv"),
                                    ("--read-any, .gz", gz, ".gz.csv")):
                commands[name] = [cli, "export", "--read-any", path, "--rect"] + extent(dem) + [
                    "--threads", "1", "-o", out + ext]
        if args.before:
            before = os.path.join(args.before, "src", "tarnwick-cli")
            commands["before: export"] = [before, "export", dem, "--rect"] + extent(dem) + ["--threads", "1", "-o",
                                                                                             out + ".before.csv"]
            commands["before: all cores"] = [before, "export", dem, "--rect"] + extent(dem) + [
                "-o", out + ".before-cores.csv"]
            commands["before: render"] = [before, "render", dem, "-o", out + ".before.png"]
        runs = {name: [] for name in commands}
        gdal_runs = max(1, args.runs if n < 3000 else min(args.runs, 3))
        for r in range(args.runs):  # alternating, so that all meet the same machine
            for name, command in commands.items():
                if name.startswith("gdal") and r >= gdal_runs:
                    continue
                runs[name].append(timed(command))
        median = {name: statistics.median(s for s, _ in v) for name, v in runs.items()}
        peak = {name: max(m for _, m in v) for name, v in runs.items()}
        print("== %d x %d points (%.0f MB)" % (n, n, os.path.getsize(dem) / 1e6))
        for name in commands:
            print("  %-20s median %7.3f s over %d runs, peak %6.1f MiB" %
                  (name, median[name], len(runs[name]), peak[name]))
        export = median["tarnwick export"]
        gdal_ratio = median["gdal_translate XYZ"] / export
        floor_ratio = export / median["floor exporter"]
        render_ratio = median["tarnwick render"] / export
        memory = abs(peak["tarnwick export"] - peak["tarnwick render"])
        print("  export is %.1f times faster than gdal_translate XYZ (goal: at least 20)" % gdal_ratio)
        two = median["export, 2 threads"]
        same = open(out + ".2.csv", "rb").read() == open(out + ".csv", "rb").read()
        print("  on 2 threads: %.2f of the floor's time (goal: at most %s), %.1f times faster than gdal_translate "
              "(goal: at least 35), peak %.1f MiB (goal: at most 32); output %s" %
              (two / median["floor exporter"], "0.65" if n >= 3000 else "0.8", median["gdal_translate XYZ"] / two,
               peak["export, 2 threads"], "byte-identical" if same else "DIFFERS"))
        failed = failed or not same
        window_same = open(out + ".window.csv", "rb").read() == open(out + ".csv", "rb").read()
        print("  the window's whole-map export takes %.2f times the command line's on all cores (goal: at most "
              "1.1); output %s" % (median["window, whole map"] / median["export, all cores"],
                                   "byte-identical" if window_same else "DIFFERS"))
        failed = failed or not window_same
        print("  export takes %.2f times the floor's time (goal: at most 1.5)" % floor_ratio)
        print("  render takes %.2f of the export's time (goal for 3601: at most 0.25)" % render_ratio)
        print("  export and render peak memory differ by %.1f MiB (goal: within 2)" % memory)
        if "polygon export" in median:
            print("  polygon export takes %.2f times its bounding box's (goal: at most 1.2)" %
                  (median["polygon export"] / median["its bounding box"]))
            mosaic_same = open(out + ".tiles.csv", "rb").read() == open(out + ".csv", "rb").read()
            print("  4-tile mosaic takes %.2f times the one file's export (goal: at most 1.1), peak %.1f MiB "
                  "against %.1f; output %s" %
                  (median["4-tile mosaic"] / export, peak["4-tile mosaic"], peak["tarnwick export"],
                   "byte-identical" if mosaic_same else "DIFFERS"))
            mosaic2_same = open(out + ".tiles2.csv", "rb").read() == open(out + ".csv", "rb").read()
            print("  4-tile mosaic on 2 threads takes %.2f of the floor's time, peak %.1f MiB; output %s" %
                  (median["mosaic, 2 threads"] / median["floor exporter"], peak["mosaic, 2 threads"],
                   "byte-identical" if mosaic2_same else "DIFFERS"))
            failed = failed or not mosaic_same or not mosaic2_same
            lonlat_problem = check_lonlat(out + ".csv", out + ".lonlat.csv")
            print("  --t-srs EPSG:4326 on 2 threads takes %.2f times the plain export on 2 threads (goal: at most 3), "
                  "peak %.1f MiB; every 997th point against GDAL's transformation: %s" %
                  (median["lon/lat, 2 threads"] / two, peak["lon/lat, 2 threads"], lonlat_problem or "the same"))
            failed = failed or bool(lonlat_problem)
        if "las, 1 thread" in median:
            print("  LAS takes %.2f (1 thread) and %.2f (2 threads) times the CSV export (goal: at most 1.0), peak "
                  "%.1f MiB; PNEZD %.2f and %.2f (goal: at most 1.1)" %
                  (median["las, 1 thread"] / export, median["las, 2 threads"] / two, peak["las, 2 threads"],
                   median["pnezd, 1 thread"] / export, median["pnezd, 2 threads"] / two))
            same = open(out + ".las1", "rb").read() == open(out + ".las2", "rb").read()
            print("  LAS on 1 and 2 threads: " + ("byte-identical" if same else "DIFFERS"))
            failed = failed or not same
        if "--read-any" in median:
            layouts_same = all(open(out + ext, "rb").read() == open(out + ".csv", "rb").read()
                               for ext in (".any.csv", ".lf.csv", ".gz.csv"))
            print("  --read-any takes %.3f times the plain export (goal: at most 1.05); an LF-broken file %.2f "
                  "(goal: at most 1.2); a .gz %.2f times --read-any of the uncompressed file (goal: at most 2.5); "
                  "peaks %.1f, %.1f, %.1f MiB (goal: under 32); outputs %s" %
                  (median["--read-any"] / export, median["--read-any, LF"] / export,
                   median["--read-any, .gz"] / median["--read-any"], peak["--read-any"], peak["--read-any, LF"],
                   peak["--read-any, .gz"], "byte-identical" if layouts_same else "DIFFER"))
            failed = failed or not layouts_same
        if args.before:
            same = all(open(out + ext, "rb").read() == open(out + ".before" + ext, "rb").read()
                       for ext in (".csv", ".png"))
            same = same and open(out + ".cores.csv", "rb").read() == open(out + ".before-cores.csv", "rb").read()
            print("  export on one thread takes %.3f, on all cores %.3f, render %.3f times the build before's; "
                  "outputs %s" %
                  (export / median["before: export"], median["export, all cores"] / median["before: all cores"],
                   median["tarnwick render"] / median["before: render"], "byte-identical" if same else "DIFFER"))
            failed = failed or not same
        problem = check_agreement(out + ".csv", out + ".xyz")
        print("  exports agree with GDAL's: " + ("yes, every point" if not problem else "NO: " + problem))
        failed = failed or bool(problem)
    failed = bench_small_work(args, cli, data) or failed
    failed = bench_tile_index(args, cli, data) or failed
    failed = bench_batch(args, cli, data) or failed
    return 1 if failed else 0


def bench_small_work(args, cli, data):
    """What costs little and should: the facts of a DEM against the program's
    own start-up, and a 100 m square out of 100 tiles against GDAL's
    -projwin over a prebuilt VRT. Returns whether outputs disagreed."""
    dem = os.path.join(data, "terrain-3601.dem")
    if not os.path.exists(dem):
        make_dem(dem, 3601)
    tiles, vrt = make_collection(data)
    # 4 x 4 posts inside one tile: x0 and y0 on the grid, 90 m on.
    x0, y0 = ORIGIN[0] + 30 * 1900, ORIGIN[1] + 30 * 1900
    out = os.path.join(data, "square")
    square = ["--rect", str(int(x0)), str(int(y0)), str(int(x0 + 100)), str(int(y0 + 100))]
    commands = {
        "--version": [cli, "--version"],
        "info": [cli, "info", dem],
        "3601 file, 100 m square": [cli, "export", dem] + square + ["-o", out + ".one.csv"],
        "100 tiles, 100 m square": [cli, "export"] + tiles + square + ["-o", out + ".csv"],
        "gdal_translate -projwin": ["gdal_translate", "-q", "-of", "XYZ", "-projwin", str(x0 - 15), str(y0 + 105),
                                    str(x0 + 105), str(y0 - 15), vrt, out + ".xyz"],
    }
    if args.before:
        before = os.path.join(args.before, "src", "tarnwick-cli")
        commands["before: info"] = [before, "info", dem]
        commands["before: 100 tiles"] = [before, "export"] + tiles + square + ["-o", out + ".before.csv"]
    runs = {name: [timed(command) for _ in range(args.runs)] for name, command in commands.items()}
    median = {name: statistics.median(s for s, _ in v) for name, v in runs.items()}
    peak = {name: max(m for _, m in v) for name, v in runs.items()}
    print("== small work")
    for name in commands:
        print("  %-24s median %7.3f s over %d runs, peak %6.1f MiB" % (name, median[name], len(runs[name]), peak[name]))
    print("  info of the 3601 file takes %.1f times --version (goal: at most 2), peak %.1f MiB (goal: at most 14)" %
          (median["info"] / median["--version"], peak["info"]))
    print("  a 100 m square out of the 3601 file takes %.2f times --version (goal: at most 3); output %s" %
          (median["3601 file, 100 m square"] / median["--version"],
           "the tiles' byte for byte" if open(out + ".one.csv", "rb").read() == open(out + ".csv", "rb").read()
           else "DIFFERS from the tiles'"))
    ours = points(out + ".csv")[0]
    problem = check_agreement(out + ".csv", out + ".xyz")
    print("  a 100 m square out of 100 tiles (%d points) takes %.2f times --version; GDAL's -projwin over a VRT "
          "takes %.1f times ours; agree with GDAL's: %s" %
          (len(ours), median["100 tiles, 100 m square"] / median["--version"],
           median["gdal_translate -projwin"] / median["100 tiles, 100 m square"], problem or "yes, every point"))
    failed = bool(problem) or open(out + ".one.csv", "rb").read() != open(out + ".csv", "rb").read()
    if args.before:
        same = open(out + ".csv", "rb").read() == open(out + ".before.csv", "rb").read()
        print("  against the build before: info %.2f, the 100-tile square %.2f of its time (%.1f times faster); "
              "outputs %s" % (median["info"] / median["before: info"],
                              median["100 tiles, 100 m square"] / median["before: 100 tiles"],
                              median["before: 100 tiles"] / median["100 tiles, 100 m square"],
                              "byte-identical" if same else "DIFFER"))
        failed = failed or not same
    return failed


def make_many_tiles(data, across=100, down=50, posts=31):
    """across x down small tiles of posts x posts, sharing their edges, cut
    out of one relief by GDAL in this process (made once), their list, and
    the list's VRT for GDAL."""
    folder = os.path.join(data, "many-%dx%d" % (across, down))
    os.makedirs(folder, exist_ok=True)
    step = posts - 1
    n_x, n_y = across * step + 1, down * step + 1
    paths, z = [], None
    for row in range(down):
        for col in range(across):
            path = os.path.join(folder, "t-%03d-%03d.dem" % (col, row))
            paths.append(path)
            if os.path.exists(path):
                continue
            if z is None:
                z = relief(max(n_x, n_y))[:n_y, :n_x]
            window = z[row * step:row * step + posts, col * step:col * step + posts]
            mem = gdal.GetDriverByName("MEM").Create("", posts, posts, 1, gdal.GDT_Int16)
            west = ORIGIN[0] + col * step * SPACING - SPACING / 2
            north = ORIGIN[1] + (n_y - 1 - row * step) * SPACING + SPACING / 2
            mem.SetGeoTransform((west, SPACING, 0, north, 0, -SPACING))
            srs = osr.SpatialReference()
            srs.ImportFromEPSG(32610)
            mem.SetProjection(srs.ExportToWkt())
            mem.GetRasterBand(1).WriteArray(window)
            gdal.Translate(path, mem, format="USGSDEM")
            with open(path, "r+b") as f:
                f.write(SIGNATURE)
    listed = os.path.join(folder, "tiles.txt")
    with open(listed, "w") as f:
        f.write("\n".join(paths) + "\n")
    return paths, listed, folder


def bench_tile_index(args, cli, data):
    """A collection of 5,000 small tiles: its tile index made, and a 100 m
    square exported from it against the same from the one tile that holds
    it and against GDAL's -projwin over a VRT of the collection (the VRT's
    own making timed too). Returns whether outputs disagreed."""
    tiles, listed, folder = make_many_tiles(data)
    index, vrt = os.path.join(folder, "tiles.gpkg"), os.path.join(folder, "tiles.vrt")
    # A square of 4 x 4 posts in the middle of one tile far into the collection.
    col, row, step = 73, 31, 30
    x0 = ORIGIN[0] + (col * step + 10) * SPACING
    y0 = ORIGIN[1] + (50 * step - row * step - 20) * SPACING
    holder = tiles[row * 100 + col]
    square = ["--rect", str(int(x0)), str(int(y0)), str(int(x0 + 100)), str(int(y0 + 100))]
    out = os.path.join(folder, "square")
    commands = {
        "index 5000 tiles": [cli, "index", "--from-list", listed, "-o", index],
        "square, from the index": [cli, "export", index] + square + ["-o", out + ".index.csv"],
        "square, from its tile": [cli, "export", holder] + square + ["-o", out + ".tile.csv"],
        "gdalbuildvrt 5000 tiles": ["gdalbuildvrt", "-q", "-overwrite", "-input_file_list", listed, vrt],
        "gdal_translate -projwin": ["gdal_translate", "-q", "-of", "XYZ", "-projwin", str(x0 - 15), str(y0 + 105),
                                    str(x0 + 105), str(y0 - 15), vrt, out + ".xyz"],
    }
    runs = {name: [timed(command) for _ in range(args.runs)] for name, command in commands.items()}
    median = {name: statistics.median(s for s, _ in v) for name, v in runs.items()}
    peak = {name: max(m for _, m in v) for name, v in runs.items()}
    print("== a tile index of %d tiles of 31 x 31 posts" % len(tiles))
    for name in commands:
        print("  %-24s median %7.3f s over %d runs, peak %6.1f MiB" % (name, median[name], len(runs[name]), peak[name]))
    same = open(out + ".index.csv", "rb").read() == open(out + ".tile.csv", "rb").read()
    problem = check_agreement(out + ".index.csv", out + ".xyz")
    print("  index: %.0f tiles a second (goal: at least 2,000)" % (len(tiles) / median["index 5000 tiles"]))
    print("  the square from the index takes %.2f times the same from its tile (goal: at most 2), output %s; "
          "GDAL's -projwin over the VRT takes %.1f times it (goal: at least 20), %.1f with gdalbuildvrt's own "
          "time; agree with GDAL's: %s" %
          (median["square, from the index"] / median["square, from its tile"],
           "byte for byte the tile's" if same else "DIFFERS from the tile's",
           median["gdal_translate -projwin"] / median["square, from the index"],
           (median["gdal_translate -projwin"] + median["gdalbuildvrt 5000 tiles"]) / median["square, from the index"],
           problem or "yes, every point"))
    return bool(problem) or not same


def bench_batch(args, cli, data):
    """A batch of the 100 tiles of 361 x 361 posts against one export of the
    3601 x 3601 file (as many posts), both on every core: posts a second.
    Returns whether the batch's outputs are not the single exports'."""
    dem = os.path.join(data, "terrain-3601.dem")
    if not os.path.exists(dem):
        make_dem(dem, 3601)
    tiles, _ = make_collection(data)
    listed = os.path.join(data, "quads.txt")
    with open(listed, "w") as f:
        f.write("\n".join(tiles) + "\n")
    folder = os.path.join(data, "batch")
    one = os.path.join(data, "batch-one.csv")
    commands = {
        "batch of 100 tiles": [cli, "batch", "--from-list", listed, "--out-dir", folder],
        "one export, 3601": [cli, "export", dem, "--all", "-o", one],
    }
    runs = {}
    for name, command in commands.items():
        runs[name] = []
        for _ in range(args.runs):
            if name.startswith("batch"):
                shutil.rmtree(folder, ignore_errors=True)
            runs[name].append(timed(command))
    median = {name: statistics.median(s for s, _ in v) for name, v in runs.items()}
    peak = {name: max(m for _, m in v) for name, v in runs.items()}
    posts_batch = 100 * 361 * 361
    posts_one = 3601 * 3601
    print("== a batch of 100 tiles")
    for name in commands:
        print("  %-24s median %7.3f s over %d runs, peak %6.1f MiB" % (name, median[name], len(runs[name]), peak[name]))
    ratio = (posts_batch / median["batch of 100 tiles"]) / (posts_one / median["one export, 3601"])
    # Three tiles' outputs against their single exports.
    same = True
    for tile in tiles[:3]:
        single = os.path.join(data, "batch-single.csv")
        subprocess.run([cli, "export", tile, "--all", "-o", single], check=True, stdout=subprocess.DEVNULL)
        name = os.path.splitext(os.path.basename(tile))[0] + ".csv"
        same = same and open(single, "rb").read() == open(os.path.join(folder, name), "rb").read()
    print("  the batch writes %.2f times the posts a second of one export as large (goal: at least 0.9); "
          "outputs %s" % (ratio, "their single exports' byte for byte" if same else "DIFFER from single exports"))
    # The documented job array of 4 tasks on a one-node Slurm cluster over
    # the same tiles, against the one-process batch (where Slurm is installed).
    here = os.path.dirname(os.path.abspath(__file__))
    slurm = subprocess.run([os.path.join(here, "..", "tests", "cluster", "slurm_batch.sh"), os.path.abspath(cli),
                            os.path.join(here, "..", "docs", "cluster-batch.sbatch"), listed],
                           capture_output=True, text=True)
    if slurm.returncode == 77:
        print("  Slurm is not installed: the job array is not run")
    else:
        print("  a Slurm array of 4 tasks over the 100 tiles (LAS): %s" %
              ("the one-process batch's bytes, also resubmitted after a cancelled task" if slurm.returncode == 0
               else "FAILED: " + slurm.stdout[-500:]))
    return not same or slurm.returncode not in (0, 77)


if __name__ == "__main__":
    sys.exit(main())
