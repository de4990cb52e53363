#!/usr/bin/python3
"""The coordinate system tarnwick-cli info names for DEM files GDAL writes,
one for each horizontal datum and a zone of the south, against the system
GDAL reads from the same file; and the corners, spacing and datum info
gives against what GDAL was given to write.
Skipped (77) where GDAL's Python bindings are not installed.
    crs_against_gdal.py TARNWICK_CLI"""
import json
import os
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
SIGNATURE = b"Digital Elevation Model by Qarn"  # a producer the program accepts
CASES = {26710: "NAD27", 32210: "WGS 72", 32610: "WGS 84", 26910: "NAD83", 32733: "WGS 84, zone 33 south"}


def gdal_dem(folder, epsg):
    tif, dem = os.path.join(folder, "%d.tif" % epsg), os.path.join(folder, "%d.dem" % epsg)
    ds = gdal.GetDriverByName("GTiff").Create(tif, 20, 20, 1, gdal.GDT_Int16)
    north = 7000615 if epsg == 32733 else 4000615
    ds.SetGeoTransform((499985, 30, 0, north, 0, -30))
    srs = osr.SpatialReference()
    srs.ImportFromEPSG(epsg)
    ds.SetProjection(srs.ExportToWkt())
    ds.GetRasterBand(1).WriteArray(np.arange(400, dtype=np.int16).reshape(20, 20) + 100)
    ds = None
    subprocess.run(["gdal_translate", "-q", "-of", "USGSDEM", tif, dem], check=True)
    with open(dem, "r+b") as f:
        f.write(SIGNATURE)
    return dem


def main():
    cli = sys.argv[1]
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        for epsg, datum in CASES.items():
            dem = gdal_dem(folder, epsg)
            theirs = gdal.Open(dem).GetSpatialRef()
            info = json.loads(subprocess.run([cli, "info", "--json", dem], capture_output=True, text=True,
                                             check=True).stdout)
            code = (info.get("crs") or {}).get("code")
            ours = osr.SpatialReference()
            same = code is not None and ours.SetFromUserInput(code) == 0 and theirs.IsSame(ours)
            known = theirs.Clone()
            known.AutoIdentifyEPSG()
            print("%-24s GDAL reads EPSG:%s, tarnwick-cli names %s: %s" %
                  (datum, known.GetAuthorityCode(None), code, "same" if same else "DIFFERENT"))
            failures += not same
            # The posts GDAL was given to write (its own reading of such a
            # file adds a row of no data), the spacing, the datum by name.
            west, north = 500000, (7000600 if epsg == 32733 else 4000600)
            corners = info["corners"]
            placed = (corners["northWest"] == [west, north] and corners["southEast"] == [west + 570, north - 570] and
                      info["spacing"]["x"] == 30 and info["spacing"]["y"] == 30 and
                      datum.startswith(info["horizontalDatum"]))
            print("%-24s posts written from (%g, %g), 30 m apart; tarnwick-cli's corners %s to %s, datum %s: %s" %
                  (datum, west, north, corners["northWest"], corners["southEast"], info["horizontalDatum"],
                   "same" if placed else "DIFFERENT"))
            failures += not placed
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
