#!/usr/bin/python3
"""A tile index of DEM files GDAL writes, read back by GDAL: its layer, its
system (EPSG:4326), its feature count and its R-tree as ogrinfo and ogr2ogr
see them, GDAL's GeoPackage validator, and each footprint's corners against
gdaltindex -t_srs EPSG:4326 of the same file placed at its header's corners
(GDAL's own reading of such a file shifts it by part of a spacing and adds a
row), within a metre.
Skipped (77) where GDAL's Python bindings are not installed.
    index_against_gdal.py TARNWICK_CLI"""
import json
import math
import os
import subprocess
import sys
import tempfile

try:
    import numpy as np
    from osgeo import gdal, ogr, osr
except ImportError:
    print("GDAL's Python bindings are not installed: skipped")
    sys.exit(77)

gdal.UseExceptions()
SIGNATURE = b"Digital Elevation Model by Qarn"
# (EPSG, west, north) of each file's north-west post: a 2 x 2 block in
# NAD83 zone 10, one on WGS 84 in zone 11, one on NAD27, one in the south.
FILES = [(26910, 500000, 4000600), (26910, 500570, 4000600), (26910, 500000, 4000030), (26910, 500570, 4000030),
         (32611, 300000, 5000600), (26710, 600000, 4100600), (32733, 400000, 7000600)]


def gdal_dem(folder, i, epsg, west, north):
    tif, dem = os.path.join(folder, "%d.tif" % i), os.path.join(folder, "tile%d.dem" % i)
    ds = gdal.GetDriverByName("GTiff").Create(tif, 20, 20, 1, gdal.GDT_Int16)
    ds.SetGeoTransform((west - 15, 30, 0, north + 15, 0, -30))
    srs = osr.SpatialReference()
    srs.ImportFromEPSG(epsg)
    ds.SetProjection(srs.ExportToWkt())
    ds.GetRasterBand(1).WriteArray(np.arange(400, dtype=np.int16).reshape(20, 20) + 100 * i)
    ds = None
    subprocess.run(["gdal_translate", "-q", "-of", "USGSDEM", tif, dem], check=True)
    with open(dem, "r+b") as f:
        f.write(SIGNATURE)
    os.remove(tif)
    return dem


def metres(a, b):
    """The distance between two points of longitude and latitude, near enough for a metre."""
    lat = math.radians((a[1] + b[1]) / 2)
    return math.hypot((a[0] - b[0]) * 111320 * math.cos(lat), (a[1] - b[1]) * 110574)


def main():
    cli = sys.argv[1]
    failures = 0

    def check(ok, what):
        nonlocal failures
        print("%s: %s" % (what, "ok" if ok else "DIFFERENT"))
        failures += not ok

    with tempfile.TemporaryDirectory() as folder:
        dems = [gdal_dem(folder, i, *f) for i, f in enumerate(FILES)]
        index = os.path.join(folder, "tiles.gpkg")
        run = subprocess.run([cli, "index", "-o", index] + dems, capture_output=True, text=True)
        check(run.returncode == 0 and run.stderr == "", "index: %s %s" % (run.stdout.strip(), run.stderr.strip()))

        summary = subprocess.run(["ogrinfo", "-al", "-so", index, "tiles"], capture_output=True, text=True)
        print(summary.stdout)
        check(summary.returncode == 0 and "ERROR" not in summary.stderr and "Warning" not in summary.stderr,
              "ogrinfo reads it without a complaint (%s)" % summary.stderr.strip())
        check("Layer name: tiles" in summary.stdout and "Geometry: Polygon" in summary.stdout and
              "Feature Count: %d" % len(dems) in summary.stdout, "layer tiles, polygons, %d features" % len(dems))
        ds = ogr.Open(index)
        layer = ds.GetLayerByName("tiles")
        srs = layer.GetSpatialRef()
        check(srs is not None and srs.GetAuthorityName(None) == "EPSG" and srs.GetAuthorityCode(None) == "4326",
              "its system is EPSG:4326")
        rtree = ds.ExecuteSQL("SELECT HasSpatialIndex('tiles', 'geom')")
        has = rtree.GetNextFeature().GetField(0)
        ds.ReleaseResultSet(rtree)
        check(has == 1, "its R-tree is the GeoPackage's spatial index")
        layer = srs = ds = None
        validator = "/usr/lib/python3/dist-packages/osgeo_utils/samples/validate_gpkg.py"
        if os.path.exists(validator):
            valid = subprocess.run([sys.executable, validator, index], capture_output=True, text=True)
            check(valid.returncode == 0, "GDAL's GeoPackage validator passes it %s" % (valid.stdout + valid.stderr))
        geojson = os.path.join(folder, "tiles.geojson")
        copy = subprocess.run(["ogr2ogr", "-f", "GeoJSON", geojson, index, "tiles"], capture_output=True, text=True)
        with open(geojson) as f:
            features = json.load(f)["features"] if copy.returncode == 0 else []
        check(len(features) == len(dems) and all(f["properties"]["location"] == d for f, d in zip(features, dems)),
              "ogr2ogr copies its features with their locations")

        # Each footprint's corners against gdaltindex's of the same file,
        # placed at the corners its header gives (info's).
        for dem, feature in zip(dems, features):
            corners = json.loads(subprocess.run([cli, "info", "--json", dem], capture_output=True, text=True,
                                                check=True).stdout)["corners"]
            nw, se = corners["northWest"], corners["southEast"]
            placed = os.path.join(folder, "placed.vrt")
            subprocess.run(["gdal_translate", "-q", "-of", "VRT", "-a_ullr", str(nw[0]), str(nw[1]), str(se[0]),
                            str(se[1]), dem, placed], check=True)
            theirs_file = os.path.join(folder, "theirs.gpkg")
            if os.path.exists(theirs_file):
                os.remove(theirs_file)
            subprocess.run(["gdaltindex", "-f", "GPKG", "-t_srs", "EPSG:4326", theirs_file, placed], check=True,
                           capture_output=True)
            theirs_ds = ogr.Open(theirs_file)
            theirs_feature = theirs_ds.GetLayer(0).GetNextFeature()
            ring = theirs_feature.GetGeometryRef().GetGeometryRef(0).Clone()  # its own, past the feature
            theirs = [ring.GetPoint_2D(i) for i in range(ring.GetPointCount() - 1)]
            theirs_feature = theirs_ds = None
            ours = feature["geometry"]["coordinates"][0][:-1]
            ours_corners = [ours[i * len(ours) // 4] for i in range(4)]
            worst = max(min(metres(o, t) for t in theirs) for o in ours_corners)
            check(worst < 1, "%s: each corner within %.3f m of gdaltindex's" % (os.path.basename(dem), worst))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
