/*
 * Turns the DEM header's planimetric, zone, unit and datum codes into a coordinate system
 * described by PROJ, names systems from user text, and moves points between systems.
 * readHeaderSystem reads the four codes, headerProblem rejects combinations that name no system,
 * and systemOfHeader then builds a projected system and swaps it for an equivalent EPSG one where
 * one matches. PointTransform::create picks a transformation over an area and refuses it when it
 * is much worse than the best one, which needs missing grids; clone gives another thread its own
 * context and copy; forward and inverse convert arrays in place. Without PROJ every naming call
 * fails with a reason and nothing is transformed.
 */
#include "export/coordinates.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <vector>

#include "dem/conversions.h"

#if defined(TARNWICK_PROJ)
#include <geodesic.h>
#include <proj.h>
#include <proj_experimental.h>
#endif

namespace {

// The header's fields, by their byte positions and widths.
constexpr std::int32_t kPlanimetricAt = 156, kZoneAt = 162, kGroundUnitAt = 528, kHorizontalDatumAt = 890;
constexpr int kCodeWidth = 6, kDatumWidth = 2;
constexpr double kSurveyFoot = 1200.0 / 3937.0;  // metres

// Reads `width` bytes at `position` and converts them; the buffer is zeroed and one byte longer
// than the widest field, so the text is always terminated. clear() comes first so that a read that
// ran past the end leaves no failed state for the next field.
std::int32_t field(std::ifstream& in, std::int32_t position, int width) {
  char text[kCodeWidth + 1] = {};
  in.clear();
  in.seekg(position);
  in.read(text, width);
  return toInteger(text);
}

struct Datum {
  const char* name;
  const char* geodetic;  // its longitude and latitude in EPSG
};

// The header's horizontal datum codes; blank or 0 is NAD27, as files from
// before the code existed are.
const Datum* datumOf(std::int32_t code) {
  static const Datum kNad27{"NAD27", "4267"}, kWgs72{"WGS 72", "4322"}, kWgs84{"WGS 84", "4326"},
      kNad83{"NAD83", "4269"};
  switch (code) {
    case 0: case 1: return &kNad27;
    case 2: return &kWgs72;
    case 3: return &kWgs84;
    case 4: return &kNad83;
    default: return nullptr;
  }
}

// What makes the header's codes no system, in words; empty when they may be one.
std::string headerProblem(const HeaderSystem& h) {
  std::string why = "no coordinate system: ";
  const Datum* datum = datumOf(h.datum);
  // The checks run in this order, so the first failing code is the one reported. A negative UTM
  // zone is a southern zone: -33 passes as zone 33 south, while 0 or anything beyond 60 either way
  // is refused.
  if (h.planimetric != 1 && h.planimetric != 2)
    return why + "the planimetric reference system is " + std::to_string(h.planimetric) +
           ", not UTM (1) or State Plane (2)";
  if (h.groundUnit != 1 && h.groundUnit != 2)
    return why + "the ground unit is " + std::to_string(h.groundUnit) + ", not feet (1) or metres (2)";
  if (!datum)
    return why + "the horizontal datum is " + std::to_string(h.datum) +
           ", not NAD27 (1), WGS 72 (2), WGS 84 (3) or NAD83 (4)";
  if (h.planimetric == 1 && (h.zone == 0 || h.zone < -60 || h.zone > 60))
    return why + "UTM zone " + std::to_string(h.zone) + " does not exist (1 to 60; negative for the south)";
  // State Plane takes datum 0, 1 or 4; datum 2 or 3 is named from datumOf, which cannot be null
  // here because the datum check above has passed.
  if (h.planimetric == 2 && h.datum != 0 && h.datum != 1 && h.datum != 4)
    return why + "State Plane zones are defined on NAD27 and NAD83, not on " + datum->name;
  return "";
}

}  // namespace

// The file is opened in binary so the byte positions are exact; each field is found by its own
// seek, so the order of the reads does not matter.
HeaderSystem readHeaderSystem(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  HeaderSystem h;
  h.planimetric = field(in, kPlanimetricAt, kCodeWidth);
  h.zone = field(in, kZoneAt, kCodeWidth);
  h.groundUnit = field(in, kGroundUnitAt, kCodeWidth);
  h.datum = field(in, kHorizontalDatumAt, kDatumWidth);
  return h;
}

CoordinateSystem longitudeLatitude() {
  std::string why;
  // OGC's CRS84 is WGS 84 with longitude first, as GeoJSON has it.
  std::optional<CoordinateSystem> crs = systemNamed("OGC:CRS84", why);
  // When PROJ cannot build CRS84, as in a build without PROJ where systemNamed always fails, a
  // fixed description naming OGC:CRS84 is returned, so this call never fails.
  return crs.value_or(CoordinateSystem{"", "OGC:CRS84", "WGS 84 (CRS84)", true});
}

#if defined(TARNWICK_PROJ)

namespace {

// A PROJ context of its own for each piece of work: PROJ objects are never
// shared between threads.
struct Context {
  PJ_CONTEXT* ctx = proj_context_create();
  Context() { proj_log_level(ctx, PJ_LOG_NONE); }
  ~Context() { proj_context_destroy(ctx); }
  // Reads the context's last error, so it is only meaningful right after a call on this context
  // has failed.
  std::string error() const { return proj_context_errno_string(ctx, proj_context_errno(ctx)); }
};

// A PJ that destroys itself.
struct Object {
  PJ* pj = nullptr;
  Object() = default;
  explicit Object(PJ* p) : pj(p) {}
  Object(const Object&) = delete;
  // Move assignment swaps: the pointer this held goes to `other`, which destroys it when it dies.
  // That lets `crs = Object(f(crs.pj))` build the new object from the old one and then release the
  // old one with the temporary.
  Object& operator=(Object&& other) noexcept {
    std::swap(pj, other.pj);
    return *this;
  }
  ~Object() {
    if (pj) proj_destroy(pj);
  }
  explicit operator bool() const { return pj != nullptr; }
};

bool isGeographic(const PJ* crs) {
  PJ_TYPE type = proj_get_type(crs);
  return type == PJ_TYPE_GEOGRAPHIC_2D_CRS || type == PJ_TYPE_GEOGRAPHIC_3D_CRS;
}

// Each field falls back when PROJ returns null: no PROJJSON leaves the definition empty, a
// nameless system is called "unnamed", and the code is set only when PROJ reports both an
// authority and a code, as in "EPSG:32633".
CoordinateSystem describe(PJ_CONTEXT* ctx, const PJ* crs) {
  CoordinateSystem s;
  const char* json = proj_as_projjson(ctx, crs, nullptr);
  s.definition = json ? json : "";
  const char* name = proj_get_name(crs);
  s.name = name ? name : "unnamed";
  const char* authority = proj_get_id_auth_name(crs, 0);
  const char* code = proj_get_id_code(crs, 0);
  if (authority && code) s.code = std::string(authority) + ":" + code;
  s.geographic = isGeographic(crs);
  return s;
}

// The EPSG system equivalent to `crs`, or `crs` itself.
CoordinateSystem identified(PJ_CONTEXT* ctx, const PJ* crs) {
  int* confidence = nullptr;
  // PROJ fills `confidence` with one value per entry of the list; it is freed with
  // proj_int_list_destroy once the scan is done.
  PJ_OBJ_LIST* found = proj_identify(ctx, crs, "EPSG", nullptr, &confidence);
  std::optional<CoordinateSystem> best;
  // 100: the same system and name; 70: the same system under another name.
  for (int want : {100, 70}) {
    // `!best` ends the scan at the first match, and once it is set the pass for 70 runs no
    // iterations, so a match at 100 always wins. A candidate must also be equivalent to `crs`, not
    // only close to it.
    for (int i = 0; found && !best && i < proj_list_get_count(found); ++i) {
      if (confidence[i] != want) continue;
      Object candidate(proj_list_get(ctx, found, i));
      if (candidate && proj_is_equivalent_to(candidate.pj, crs, PJ_COMP_EQUIVALENT)) best = describe(ctx, candidate.pj);
    }
  }
  proj_int_list_destroy(confidence);
  if (found) proj_list_destroy(found);
  // With no match the system keeps its own description, as a projected system EPSG has no entry
  // for does.
  return best ? *best : describe(ctx, crs);
}

}  // namespace

bool coordinatesBuiltIn() { return true; }

bool CoordinateSystem::operator==(const CoordinateSystem& other) const {
  // Identical text is equal without asking PROJ; otherwise both are parsed in a fresh context, and
  // text PROJ cannot read is unequal to everything but its exact copy.
  if (definition == other.definition) return true;
  Context c;
  Object a(proj_create(c.ctx, definition.c_str())), b(proj_create(c.ctx, other.definition.c_str()));
  return a && b && proj_is_equivalent_to(a.pj, b.pj, PJ_COMP_EQUIVALENT);
}

std::optional<CoordinateSystem> systemOfHeader(const HeaderSystem& h, std::string& why) {
  // headerProblem runs first, so `datum` below is never null.
  why = headerProblem(h);
  if (!why.empty()) return std::nullopt;
  // The prefix is set again so that each later failure appends its reason to it; it is cleared
  // only on success.
  why = "no coordinate system: ";
  const Datum* datum = datumOf(h.datum);
  Context c;
  Object geodetic(proj_create_from_database(c.ctx, "EPSG", datum->geodetic, PJ_CATEGORY_CRS, 0, nullptr));
  Object conversion;
  std::string name = std::string(datum->name) + " / ";
  if (h.planimetric == 1) {
    // The zone's sign picks the hemisphere: zone -18 asks for UTM zone 18 in the south and names
    // the system "UTM zone 18S".
    conversion = Object(proj_create_conversion_utm(c.ctx, std::abs(h.zone), h.zone > 0));
    name += "UTM zone " + std::to_string(std::abs(h.zone)) + (h.zone > 0 ? "N" : "S");
  } else {
    // EPSG numbers the State Plane zones' conversions 10000 + the zone's code
    // on NAD27, and 30 more on NAD83 (in metres).
    bool nad83 = h.datum == 4;
    // Zone 3101 gives conversion 13101 on NAD27 and 13131 on NAD83. Zones outside 1 to 9999 are
    // never looked up, so `conversion` stays empty and the check below refuses them.
    std::string code = std::to_string(10000 + h.zone + (nad83 ? 30 : 0));
    if (h.zone > 0 && h.zone < 10000)
      conversion = Object(proj_create_from_database(c.ctx, "EPSG", code.c_str(), PJ_CATEGORY_COORDINATE_OPERATION, 0, nullptr));
    const char* conversionName = conversion ? proj_get_name(conversion.pj) : nullptr;
    // A code that EPSG has but that belongs to the other datum is caught by the name, which must
    // contain "83" on NAD83 and "27" otherwise.
    if (!conversionName || std::string(conversionName).find(nad83 ? "83" : "27") == std::string::npos) {
      why += "State Plane zone " + std::to_string(h.zone) + " is not one PROJ knows on " + datum->name;
      return std::nullopt;
    }
    name += conversionName;
  }
  // The system is built in metres; for feet, the conversion's parameters are then converted to US
  // survey feet and the axes are given the same unit.
  Object cs(proj_create_cartesian_2D_cs(c.ctx, PJ_CART2D_EASTING_NORTHING, "metre", 1.0));
  Object crs(proj_create_projected_crs(c.ctx, name.c_str(), geodetic.pj, conversion.pj, cs.pj));
  if (crs && h.groundUnit == 1) {  // feet: the US survey foot of State Plane and of the DEM's producers
    crs = Object(proj_crs_alter_parameters_linear_unit(c.ctx, crs.pj, "US survey foot", kSurveyFoot, "EPSG", "9003", 1));
    if (crs) crs = Object(proj_crs_alter_cs_linear_unit(c.ctx, crs.pj, "US survey foot", kSurveyFoot, "EPSG", "9003"));
  }
  // A failed geodetic system or a failed step is only reported here, with PROJ's last error on
  // this context.
  if (!geodetic || !crs) {
    why += c.error();
    return std::nullopt;
  }
  why.clear();
  // The result is swapped for an equivalent EPSG system where one matches, so it carries a code
  // such as EPSG:32618.
  return identified(c.ctx, crs.pj);
}

std::optional<CoordinateSystem> systemNamed(const std::string& text, std::string& why) {
  Context c;
  Object crs(proj_create(c.ctx, text.c_str()));
  if (crs && !proj_is_crs(crs.pj) && text.rfind("+proj", 0) == 0)  // a PROJ string names a system with +type=crs
    crs = Object(proj_create(c.ctx, (text + " +type=crs").c_str()));
  if (!crs || !proj_is_crs(crs.pj)) {
    why = "\"" + text + "\" is not a coordinate system PROJ knows";
    return std::nullopt;
  }
  // A bound system, such as one a PROJ string with +towgs84 gives, is reduced to its source
  // system, and only that is described.
  if (proj_get_type(crs.pj) == PJ_TYPE_BOUND_CRS) crs = Object(proj_get_source_crs(c.ctx, crs.pj));
  return describe(c.ctx, crs.pj);
}

std::optional<CoordinateSystem> geographicOf(const CoordinateSystem& system, std::string& why) {
  Context c;
  Object crs(proj_create(c.ctx, system.definition.c_str()));
  Object geodetic(crs ? proj_crs_get_geodetic_crs(c.ctx, crs.pj) : nullptr);
  // The geodetic system under the given one must be geographic; a geocentric one is refused.
  // Normalizing then puts longitude first, and if PROJ cannot normalize, the system is described
  // as it stands.
  if (!geodetic || !isGeographic(geodetic.pj)) {
    why = system.describe() + " has no longitude and latitude";
    return std::nullopt;
  }
  Object normal(proj_normalize_for_visualization(c.ctx, geodetic.pj));
  return describe(c.ctx, normal ? normal.pj : geodetic.pj);
}

struct PointTransform::Pj {
  // Declared before `operation`: members are destroyed in reverse order, so the operation is
  // destroyed while its context still exists.
  Context context;
  Object operation;
  // The operation as a PROJ pipeline, where it has one: another thread's
  // copy is built from it without the database each context would open.
  std::string pipeline;
};

PointTransform::PointTransform(std::unique_ptr<Pj> pj) : pj_(std::move(pj)) {}
PointTransform::~PointTransform() = default;

namespace {

// The grids `operation` needs that are not installed, in words.
std::string missingGrids(PJ_CONTEXT* ctx, const PJ* operation) {
  // Joins the short names of the grids PROJ reports as unavailable with ", ", so two missing grids
  // give "a, b"; grids with no short name are left out.
  std::string missing;
  for (int i = 0; i < proj_coordoperation_get_grid_used_count(ctx, operation); ++i) {
    const char *shortName = nullptr, *fullName = nullptr, *package = nullptr, *url = nullptr;
    int direct = 0, open = 0, available = 0;
    proj_coordoperation_get_grid_used(ctx, operation, i, &shortName, &fullName, &package, &url, &direct, &open,
                                      &available);
    if (!available && shortName) missing += (missing.empty() ? "" : ", ") + std::string(shortName);
  }
  return missing;
}

PJ_OBJ_LIST* operations(PJ_CONTEXT* ctx, const PJ* from, const PJ* to, const LonLatBox& area,
                        PROJ_GRID_AVAILABILITY_USE grids) {
  // PROJ's ranked list of operations over `area`, counting those that only partly cover it; the
  // caller destroys the list, which may be null.
  PJ_OPERATION_FACTORY_CONTEXT* factory = proj_create_operation_factory_context(ctx, nullptr);
  proj_operation_factory_context_set_area_of_interest(ctx, factory, area.west, area.south, area.east, area.north);
  proj_operation_factory_context_set_spatial_criterion(ctx, factory, PROJ_SPATIAL_CRITERION_PARTIAL_INTERSECTION);
  proj_operation_factory_context_set_grid_availability_use(ctx, factory, grids);
  PJ_OBJ_LIST* list = proj_create_operations(ctx, from, to, factory);
  proj_operation_factory_context_destroy(factory);
  return list;
}

}  // namespace

std::unique_ptr<PointTransform> PointTransform::create(const CoordinateSystem& from, const CoordinateSystem& to,
                                                       const LonLatBox& area, std::string& error) {
  // The Pj and its context are made first, so every PROJ object below belongs to the context the
  // transform keeps.
  auto pj = std::make_unique<Pj>();
  PJ_CONTEXT* ctx = pj->context.ctx;
  Object source(proj_create(ctx, from.definition.c_str())), target(proj_create(ctx, to.definition.c_str()));
  if (!source || !target) {
    error = "PROJ cannot read the coordinate system: " + pj->context.error();
    return nullptr;
  }
  PJ_OBJ_LIST* usable = operations(ctx, source.pj, target.pj, area, PROJ_GRID_AVAILABILITY_DISCARD_OPERATION_IF_MISSING_GRID);
  // PROJ ranks the list, so the first entry among those whose grids are installed is taken.
  Object chosen(usable && proj_list_get_count(usable) > 0 ? proj_list_get(ctx, usable, 0) : nullptr);
  if (usable) proj_list_destroy(usable);
  if (!chosen) {
    error = "PROJ has no transformation from " + from.describe() + " to " + to.describe();
    return nullptr;
  }
  // The shift PROJ would rank first with every grid at hand: when its grid
  // is missing and what is left ignores the datums, or is ten times less
  // accurate (NAD27 to NAD83 by a Helmert shift of 11 m where the grid
  // gives 0.15 m), the points would be silently off: refused.
  PJ_OBJ_LIST* all = operations(ctx, source.pj, target.pj, area, PROJ_GRID_AVAILABILITY_IGNORED);
  Object best(all && proj_list_get_count(all) > 0 ? proj_list_get(ctx, all, 0) : nullptr);
  if (all) proj_list_destroy(all);
  std::string missing = best ? missingGrids(ctx, best.pj) : "";
  if (!missing.empty()) {
    double bestAccuracy = proj_coordoperation_get_accuracy(ctx, best.pj);
    double chosenAccuracy = proj_coordoperation_get_accuracy(ctx, chosen.pj);
    // With a best accuracy of 0.15 m, a chosen 11 m gives 11 >= 1.5 and is refused, while a chosen
    // 1 m gives 1 < 1.5 and is kept. A chosen accuracy that is unknown (negative) is refused
    // whenever the best one's is known, and a ballpark choice is always refused when the best
    // needs missing grids.
    bool worse = proj_coordoperation_has_ballpark_transformation(ctx, chosen.pj) ||
                 (bestAccuracy > 0 && (chosenAccuracy < 0 || chosenAccuracy >= 10 * bestAccuracy));
    if (worse) {
      char accuracy[96] = "";
      if (bestAccuracy > 0 && chosenAccuracy > 0)
        std::snprintf(accuracy, sizeof accuracy, " (without it the shift is good to %g m, with it to %g m)",
                      chosenAccuracy, bestAccuracy);
      error = "the datum shift from " + from.describe() + " to " + to.describe() + " needs the grid " + missing +
              ", which is not installed" + accuracy + ": put it in PROJ's data folder";
      return nullptr;
    }
  }
  // Normalizing puts geographic axes longitude first, so callers pass longitude as x; if it fails,
  // the whole transform is refused.
  pj->operation = Object(proj_normalize_for_visualization(ctx, chosen.pj));
  if (!pj->operation) {
    error = "PROJ cannot order the axes of the transformation: " + pj->context.error();
    return nullptr;
  }
  // Kept for clone(): a PROJ string lets another context rebuild the operation. When PROJ cannot
  // express the operation as one, the string stays empty and clone copies the object instead.
  const char* pipeline = proj_as_proj_string(ctx, pj->operation.pj, PJ_PROJ_5, nullptr);
  if (pipeline) pj->pipeline = pipeline;
  return std::unique_ptr<PointTransform>(new PointTransform(std::move(pj)));
}

std::unique_ptr<PointTransform> PointTransform::clone() const {
  auto pj = std::make_unique<Pj>();
  pj->pipeline = pj_->pipeline;
  // Each clone has its own context; proj_clone is used only when there is no pipeline string or it
  // does not parse.
  if (!pj->pipeline.empty()) pj->operation = Object(proj_create(pj->context.ctx, pj->pipeline.c_str()));
  if (!pj->operation) pj->operation = Object(proj_clone(pj->context.ctx, pj_->operation.pj));
  return std::unique_ptr<PointTransform>(new PointTransform(std::move(pj)));
}

std::size_t PointTransform::apply(int direction, double* x, double* y, std::size_t count) {
  // The reset keeps an error code left over from an earlier batch from being reported for this
  // one.
  proj_errno_reset(pj_->operation.pj);
  proj_trans_generic(pj_->operation.pj, direction == 1 ? PJ_FWD : PJ_INV, x, sizeof(double), count, y,
                     sizeof(double), count, nullptr, 0, 0, nullptr, 0, 0);
  // Returns how many points from the start came out finite: if the third of five fails, it returns
  // 2 and failure_ holds PROJ's reason, or a plain outside-area text when PROJ set no error code.
  for (std::size_t i = 0; i < count; ++i)
    if (!std::isfinite(x[i]) || !std::isfinite(y[i])) {
      int code = proj_errno(pj_->operation.pj);
      failure_ = code ? proj_context_errno_string(pj_->context.ctx, code) : "outside the systems' area";
      return i;
    }
  return count;
}

std::size_t PointTransform::forward(double* x, double* y, std::size_t count) { return apply(1, x, y, count); }
std::size_t PointTransform::inverse(double* x, double* y, std::size_t count) { return apply(-1, x, y, count); }

std::optional<Geodesic> Geodesic::of(const CoordinateSystem& on, std::string& why) {
  Context c;
  Object crs(proj_create(c.ctx, on.definition.c_str()));
  // Only the semi-major axis and the inverse flattening are kept; an inverse flattening of 0 is a
  // sphere, so the flattening becomes 0 and there is no division by zero.
  Object ellipsoid(crs ? proj_get_ellipsoid(c.ctx, crs.pj) : nullptr);
  double a = 0, b = 0, inverseFlattening = 0;
  int computed = 0;
  if (!ellipsoid || !proj_ellipsoid_get_parameters(c.ctx, ellipsoid.pj, &a, &b, &computed, &inverseFlattening)) {
    why = on.describe() + " has no ellipsoid";
    return std::nullopt;
  }
  Geodesic g;
  g.a_ = a, g.f_ = inverseFlattening == 0 ? 0 : 1 / inverseFlattening;
  return g;
}

void Geodesic::destination(double lon, double lat, double azimuth, double metres, double& lon2, double& lat2) const {
  geod_geodesic g;
  geod_init(&g, a_, f_);
  // geod_direct takes latitude before longitude, so the order is swapped from this method's; the
  // azimuth is in degrees and the distance in metres.
  geod_direct(&g, lat, lon, azimuth, metres, &lat2, &lon2, nullptr);
}

double Geodesic::distance(double lon1, double lat1, double lon2, double lat2) const {
  geod_geodesic g;
  geod_init(&g, a_, f_);
  double s12 = 0;
  // Only the distance is asked for; the azimuth outputs are passed as null.
  geod_inverse(&g, lat1, lon1, lat2, lon2, &s12, nullptr, nullptr);
  return s12;
}

#else

// A build without PROJ: the codes are read, nothing is named or transformed.
bool coordinatesBuiltIn() { return false; }
// Without PROJ, two systems are equal only when their definition texts match exactly.
bool CoordinateSystem::operator==(const CoordinateSystem& other) const { return definition == other.definition; }
std::optional<CoordinateSystem> systemOfHeader(const HeaderSystem& h, std::string& why) {
  why = headerProblem(h);
  // A bad header keeps its specific reason; only a valid one gets the reason this build gives.
  if (why.empty()) why = "no coordinate system: this build reads no coordinate systems";
  return std::nullopt;
}
std::optional<CoordinateSystem> systemNamed(const std::string&, std::string& why) {
  why = "this build reads no coordinate systems";
  return std::nullopt;
}
std::optional<CoordinateSystem> geographicOf(const CoordinateSystem&, std::string& why) {
  why = "this build reads no coordinate systems";
  return std::nullopt;
}
struct PointTransform::Pj {};
PointTransform::PointTransform(std::unique_ptr<Pj> pj) : pj_(std::move(pj)) {}
PointTransform::~PointTransform() = default;
std::unique_ptr<PointTransform> PointTransform::create(const CoordinateSystem&, const CoordinateSystem&,
                                                       const LonLatBox&, std::string& error) {
  error = "this build transforms no coordinates";
  return nullptr;
}
// With no transform in this build, clone returns null and forward and inverse report 0 points
// done.
std::unique_ptr<PointTransform> PointTransform::clone() const { return nullptr; }
std::size_t PointTransform::forward(double*, double*, std::size_t) { return 0; }
std::size_t PointTransform::inverse(double*, double*, std::size_t) { return 0; }
std::optional<Geodesic> Geodesic::of(const CoordinateSystem&, std::string& why) {
  why = "this build measures no distances";
  return std::nullopt;
}
double Geodesic::distance(double, double, double, double) const { return 0; }
void Geodesic::destination(double, double, double, double, double&, double&) const {}

#endif

std::optional<LonLatBox> lonLatBoxOf(const CoordinateSystem& system, double minX, double minY, double maxX,
                                     double maxY, std::string& why) {
  // The bounds are found in the system's own geographic system, with an empty box given to PROJ as
  // the area.
  std::optional<CoordinateSystem> geographic = geographicOf(system, why);
  if (!geographic) return std::nullopt;
  std::unique_ptr<PointTransform> toGeographic = PointTransform::create(system, *geographic, LonLatBox{}, why);
  if (!toGeographic) return std::nullopt;
  constexpr int kSteps = 16;  // along each edge: a projection bends the box's edges
  std::vector<double> xs, ys;
  // Each step adds one point on each of the four edges: 16 steps give 68 points, and each corner
  // is among them twice.
  for (int i = 0; i <= kSteps; ++i) {
    double fx = minX + (maxX - minX) * i / kSteps, fy = minY + (maxY - minY) * i / kSteps;
    xs.insert(xs.end(), {fx, fx, minX, maxX});
    ys.insert(ys.end(), {minY, maxY, fy, fy});
  }
  // Any point that fails to transform fails the whole box.
  if (toGeographic->forward(xs.data(), ys.data(), xs.size()) < xs.size()) {
    why = "the DEM's corners cannot be given in longitude and latitude: " + toGeographic->failure();
    return std::nullopt;
  }
  // The box starts at the first point, so min and max need no starting infinities.
  LonLatBox box{xs[0], ys[0], xs[0], ys[0]};
  for (std::size_t i = 0; i < xs.size(); ++i) {
    box.west = std::min(box.west, xs[i]), box.east = std::max(box.east, xs[i]);
    box.south = std::min(box.south, ys[i]), box.north = std::max(box.north, ys[i]);
  }
  return box;
}
