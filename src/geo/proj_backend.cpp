// The coordinates' work done by PROJ, as the module libtarnwick_proj.so:
// the program loads it the first time a coordinate system is asked for
// (geo/coordinates_backend.h says why).
#include <geodesic.h>
#include <proj.h>
#include <proj_experimental.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "geo/coordinates_backend.h"

namespace {

constexpr double kSurveyFoot = 1200.0 / 3937.0;  // metres

// A PROJ context of its own for each piece of work: PROJ objects are never
// shared between threads.
struct Context {
  PJ_CONTEXT* ctx = proj_context_create();
  Context() { proj_log_level(ctx, PJ_LOG_NONE); }
  ~Context() { proj_context_destroy(ctx); }
  std::string error() const { return proj_context_errno_string(ctx, proj_context_errno(ctx)); }
};

// A PJ that destroys itself.
struct Object {
  PJ* pj = nullptr;
  Object() = default;
  explicit Object(PJ* p) : pj(p) {}
  Object(const Object&) = delete;
  Object(Object&& other) noexcept : pj(other.pj) { other.pj = nullptr; }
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
  PJ_OBJ_LIST* found = proj_identify(ctx, crs, "EPSG", nullptr, &confidence);
  std::optional<CoordinateSystem> best;
  // 100: the same system and name; 70: the same system under another name.
  for (int want : {100, 70}) {
    for (int i = 0; found && !best && i < proj_list_get_count(found); ++i) {
      if (confidence[i] != want) continue;
      Object candidate(proj_list_get(ctx, found, i));
      if (candidate && proj_is_equivalent_to(candidate.pj, crs, PJ_COMP_EQUIVALENT)) best = describe(ctx, candidate.pj);
    }
  }
  proj_int_list_destroy(confidence);
  if (found) proj_list_destroy(found);
  return best ? *best : describe(ctx, crs);
}

bool equivalent(const CoordinateSystem& one, const CoordinateSystem& other) {
  Context c;
  Object a(proj_create(c.ctx, one.definition.c_str())), b(proj_create(c.ctx, other.definition.c_str()));
  return a && b && proj_is_equivalent_to(a.pj, b.pj, PJ_COMP_EQUIVALENT);
}

constexpr double kArcSecond = 3.14159265358979323846 / 648000;  // radians
constexpr double kDegree = 3.14159265358979323846 / 180;

// An arc-second grid's system: longitude and latitude on the header's datum,
// longitude first, in arc-seconds as the file stores them. PROJ carries the
// unit through every transformation; `info` names it by the datum's EPSG
// system, as other programs do (its Units line says arc-seconds).
std::optional<CoordinateSystem> arcSecondSystem(Context& c, const Object& geodetic, const Datum* datum,
                                                std::string& why) {
  Object lonLat(geodetic ? proj_normalize_for_visualization(c.ctx, geodetic.pj) : nullptr);
  Object crs(lonLat ? proj_crs_alter_cs_angular_unit(c.ctx, lonLat.pj, "arc-second", kArcSecond, "EPSG", "9104")
                    : nullptr);
  if (!crs) {
    why += c.error();
    return std::nullopt;
  }
  why.clear();
  CoordinateSystem s = describe(c.ctx, crs.pj);
  s.code = std::string("EPSG:") + datum->geodetic;
  s.name = datum->name;
  return s;
}

// The size of the angular unit of a geographic system's axes, in radians.
double angularUnit(PJ_CONTEXT* ctx, const PJ* crs) {
  Object cs(proj_crs_get_coordinate_system(ctx, crs));
  double factor = kDegree;
  if (cs) proj_cs_get_axis_info(ctx, cs.pj, 0, nullptr, nullptr, nullptr, &factor, nullptr, nullptr, nullptr);
  return factor;
}

std::optional<CoordinateSystem> projSystemOfHeader(const HeaderSystem& h, std::string& why) {
  why = "no coordinate system: ";
  const Datum* datum = datumOf(h.datum);
  Context c;
  Object geodetic(proj_create_from_database(c.ctx, "EPSG", datum->geodetic, PJ_CATEGORY_CRS, 0, nullptr));
  if (h.planimetric == 0) return arcSecondSystem(c, geodetic, datum, why);
  Object conversion;
  std::string name = std::string(datum->name) + " / ";
  if (h.planimetric == 1) {
    conversion = Object(proj_create_conversion_utm(c.ctx, std::abs(h.zone), h.zone > 0));
    name += "UTM zone " + std::to_string(std::abs(h.zone)) + (h.zone > 0 ? "N" : "S");
  } else {
    // EPSG numbers the State Plane zones' conversions 10000 + the zone's code
    // on NAD27, and 30 more on NAD83 (in metres).
    bool nad83 = h.datum == 4;
    std::string code = std::to_string(10000 + h.zone + (nad83 ? 30 : 0));
    if (h.zone > 0 && h.zone < 10000)
      conversion = Object(proj_create_from_database(c.ctx, "EPSG", code.c_str(), PJ_CATEGORY_COORDINATE_OPERATION, 0, nullptr));
    const char* conversionName = conversion ? proj_get_name(conversion.pj) : nullptr;
    if (!conversionName || std::string(conversionName).find(nad83 ? "83" : "27") == std::string::npos) {
      why += "State Plane zone " + std::to_string(h.zone) + " is not one PROJ knows on " + datum->name;
      return std::nullopt;
    }
    name += conversionName;
  }
  Object cs(proj_create_cartesian_2D_cs(c.ctx, PJ_CART2D_EASTING_NORTHING, "metre", 1.0));
  Object crs(proj_create_projected_crs(c.ctx, name.c_str(), geodetic.pj, conversion.pj, cs.pj));
  if (crs && h.groundUnit == 1) {  // feet: the US survey foot of State Plane and of the DEM's producers
    crs = Object(proj_crs_alter_parameters_linear_unit(c.ctx, crs.pj, "US survey foot", kSurveyFoot, "EPSG", "9003", 1));
    if (crs) crs = Object(proj_crs_alter_cs_linear_unit(c.ctx, crs.pj, "US survey foot", kSurveyFoot, "EPSG", "9003"));
  }
  if (!geodetic || !crs) {
    why += c.error();
    return std::nullopt;
  }
  why.clear();
  return identified(c.ctx, crs.pj);
}

namespace {

// Whether `text` says what it is: an authority's code (EPSG:4326, OGC:CRS84,
// a URN), WKT, PROJJSON or a PROJ string. Anything else is a name, which
// PROJ would match approximately ("foo" finds Amersfoort): a name is taken
// only where the database holds it exactly.
bool selfDescribing(const std::string& text) {
  std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return false;
  if (text[first] == '{' || text[first] == '+' || text.find("+proj=") != std::string::npos) return true;
  std::size_t bracket = text.find_first_of("[("), colon = text.find(':');
  bool keyword = bracket != std::string::npos && bracket > first &&
                 text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ_", first) == bracket;
  bool code = colon != std::string::npos && colon > first && text.find(' ', first) > colon &&
              text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_", first) == colon;
  return keyword || code;
}

constexpr PJ_TYPE kSystemTypes[] = {PJ_TYPE_GEOGRAPHIC_2D_CRS, PJ_TYPE_GEOGRAPHIC_3D_CRS, PJ_TYPE_GEOCENTRIC_CRS,
                                    PJ_TYPE_PROJECTED_CRS,     PJ_TYPE_VERTICAL_CRS,      PJ_TYPE_COMPOUND_CRS,
                                    PJ_TYPE_GEODETIC_CRS};

// The systems PROJ's database names `text`, exactly or (`approximate`) by
// likeness, at most `limit`.
PJ_OBJ_LIST* systemsNamed(PJ_CONTEXT* ctx, const std::string& text, bool approximate, std::size_t limit) {
  return proj_create_from_name(ctx, nullptr, text.c_str(), kSystemTypes, std::size(kSystemTypes), approximate ? 1 : 0,
                               limit, nullptr);
}

// Why a system holds no x and y the export can write or select in; empty
// when it does.
std::string unusable(PJ_CONTEXT* ctx, const PJ* crs, const std::string& text) {
  PJ_TYPE type = proj_get_type(crs);
  const char* name = proj_get_name(crs);
  std::string named = "\"" + text + "\" (" + (name ? name : "unnamed") + ")";
  bool cartesian = false;
  if (type == PJ_TYPE_GEOCENTRIC_CRS || type == PJ_TYPE_GEODETIC_CRS) {
    Object cs(proj_crs_get_coordinate_system(ctx, crs));
    cartesian = cs && proj_cs_get_type(ctx, cs.pj) == PJ_CS_TYPE_CARTESIAN;
  }
  if (type == PJ_TYPE_GEOCENTRIC_CRS || cartesian)
    return named + " is geocentric: its X, Y and Z are no x, y and elevation; give a geographic or projected system";
  if (type == PJ_TYPE_VERTICAL_CRS)
    return named + " is a vertical system only: x and y need a geographic or projected one";
  if (type == PJ_TYPE_COMPOUND_CRS) {
    Object horizontal(proj_crs_get_sub_crs(ctx, crs, 0));
    const char* authority = horizontal ? proj_get_id_auth_name(horizontal.pj, 0) : nullptr;
    const char* code = horizontal ? proj_get_id_code(horizontal.pj, 0) : nullptr;
    std::string part = authority && code ? std::string(" (") + authority + ":" + code + ")" : "";
    return named + " is compound: elevations are written as the DEM holds them, not moved to another vertical "
                   "datum (that needs a geoid model), so give its horizontal system alone" + part;
  }
  return "";
}

}  // namespace

std::optional<CoordinateSystem> projSystemNamed(const std::string& text, std::string& why) {
  Context c;
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
    why = "an empty text names no coordinate system";
    return std::nullopt;
  }
  Object crs;
  if (selfDescribing(text)) {
    crs = Object(proj_create(c.ctx, text.c_str()));
    if (crs && !proj_is_crs(crs.pj) && text.find("+proj") != std::string::npos)  // a PROJ string names a system with +type=crs
      crs = Object(proj_create(c.ctx, (text + " +type=crs").c_str()));
  } else {
    // One name may be several systems' ("WGS 84": geographic, 3D, geocentric): the first that holds x and y.
    PJ_OBJ_LIST* exact = systemsNamed(c.ctx, text, false, 10);
    for (int i = 0; exact && i < proj_list_get_count(exact); ++i) {
      Object candidate(proj_list_get(c.ctx, exact, i));
      if (!candidate) continue;
      bool fits = unusable(c.ctx, candidate.pj, text).empty();
      if (!crs || fits) crs = std::move(candidate);
      if (fits) break;
    }
    if (exact) proj_list_destroy(exact);
    if (!crs) {
      why = "\"" + text + "\" is not the exact name or code of a coordinate system PROJ knows";
      PJ_OBJ_LIST* near = systemsNamed(c.ctx, text, true, 5);
      for (int i = 0; near && i < proj_list_get_count(near); ++i) {
        Object candidate(proj_list_get(c.ctx, near, i));
        if (!candidate) continue;
        CoordinateSystem s = describe(c.ctx, candidate.pj);
        why += (i == 0 ? "; its closest names: " : ", ") + s.describe();
      }
      if (near) proj_list_destroy(near);
      return std::nullopt;
    }
  }
  if (!crs || !proj_is_crs(crs.pj)) {
    why = "\"" + text + "\" is not a coordinate system PROJ knows";
    return std::nullopt;
  }
  if (proj_get_type(crs.pj) == PJ_TYPE_BOUND_CRS) crs = Object(proj_get_source_crs(c.ctx, crs.pj));
  why = unusable(c.ctx, crs.pj, text);
  if (!why.empty()) return std::nullopt;
  return describe(c.ctx, crs.pj);
}

std::optional<CoordinateSystem> projGeographicOf(const CoordinateSystem& system, std::string& why) {
  Context c;
  Object crs(proj_create(c.ctx, system.definition.c_str()));
  Object geodetic(crs ? proj_crs_get_geodetic_crs(c.ctx, crs.pj) : nullptr);
  if (!geodetic || !isGeographic(geodetic.pj)) {
    why = system.describe() + " has no longitude and latitude";
    return std::nullopt;
  }
  Object normal(proj_normalize_for_visualization(c.ctx, geodetic.pj));
  // Degrees, whatever the system's own unit (an arc-second grid's).
  if (normal && std::fabs(angularUnit(c.ctx, normal.pj) / kDegree - 1) > 1e-12)
    normal = Object(proj_crs_alter_cs_angular_unit(c.ctx, normal.pj, "degree", kDegree, "EPSG", "9122"));
  CoordinateSystem s = describe(c.ctx, normal ? normal.pj : geodetic.pj);
  // Named as EPSG names the same system in degrees, where it has it.
  Object inDegrees(normal ? proj_crs_alter_cs_angular_unit(c.ctx, geodetic.pj, "degree", kDegree, "EPSG", "9122")
                          : nullptr);
  if (inDegrees) {
    CoordinateSystem known = identified(c.ctx, inDegrees.pj);
    if (!known.code.empty()) {
      s.code = known.code;
      s.name = known.name;
    }
  }
  return s;
}

// A transformation with its own context: one thread's.
struct Transform {
  Context context;
  Object operation;
  // The operation as a PROJ pipeline, where it has one: another thread's
  // copy is built from it without the database each context would open.
  std::string pipeline;
};

// Whether a grid PROJ says it could fetch (PROJ_NETWORK=ON) is fetched:
// only a grid in hand counts, or PROJ, failing to fetch it as it
// transforms, would fall back on a coarser shift without a word.
bool fetched(PJ_CONTEXT* ctx, const char* shortName, const char* fullName) {
  std::string path = fullName ? fullName : "";
  if (!path.empty() && path.rfind("http", 0) != 0) return true;  // a file of PROJ's folders
  if (!proj_context_is_network_enabled(ctx)) return false;
  return !proj_is_download_needed(ctx, shortName, 0) || proj_download_file(ctx, shortName, 0, nullptr, nullptr);
}

// The grids `operation` needs that are not at hand, in words.
std::string missingGrids(PJ_CONTEXT* ctx, const PJ* operation) {
  std::string missing;
  for (int i = 0; i < proj_coordoperation_get_grid_used_count(ctx, operation); ++i) {
    const char *shortName = nullptr, *fullName = nullptr, *package = nullptr, *url = nullptr;
    int direct = 0, open = 0, available = 0;
    proj_coordoperation_get_grid_used(ctx, operation, i, &shortName, &fullName, &package, &url, &direct, &open,
                                      &available);
    if (!shortName || (available && fetched(ctx, shortName, fullName))) continue;
    if (!missing.empty()) missing += ", ";
    missing += shortName;
  }
  return missing;
}

// Every operation PROJ knows from one system to the other whose area of use
// holds the whole area, in its own order (where none does, those that meet
// it: a DEM across two grids' areas); with `usableOnly`, those whose grids
// are at hand. An operation whose area only meets the DEM's (Canada's grid
// for a quad in Colorado) would serve none of its posts.
std::vector<Object> operations(PJ_CONTEXT* ctx, const PJ* from, const PJ* to, const LonLatBox& area, bool usableOnly,
                               bool containing = true) {
  PJ_OPERATION_FACTORY_CONTEXT* factory = proj_create_operation_factory_context(ctx, nullptr);
  proj_operation_factory_context_set_area_of_interest(ctx, factory, area.west, area.south, area.east, area.north);
  proj_operation_factory_context_set_spatial_criterion(
      ctx, factory,
      containing ? PROJ_SPATIAL_CRITERION_STRICT_CONTAINMENT : PROJ_SPATIAL_CRITERION_PARTIAL_INTERSECTION);
  proj_operation_factory_context_set_grid_availability_use(
      ctx, factory,
      usableOnly ? PROJ_GRID_AVAILABILITY_DISCARD_OPERATION_IF_MISSING_GRID : PROJ_GRID_AVAILABILITY_IGNORED);
  PJ_OBJ_LIST* list = proj_create_operations(ctx, from, to, factory);
  proj_operation_factory_context_destroy(factory);
  std::vector<Object> found;
  for (int i = 0; list && i < proj_list_get_count(list); ++i) found.emplace_back(proj_list_get(ctx, list, i));
  if (list) proj_list_destroy(list);
  if (found.empty() && containing) return operations(ctx, from, to, area, usableOnly, false);
  return found;
}

// Conversions alone (a projection, its inverse, axis order): no datum
// shift, exact whatever PROJ's database says of its accuracy.
bool exact(PJ_CONTEXT* ctx, const PJ* operation) {
  PJ_TYPE type = proj_get_type(operation);
  if (type == PJ_TYPE_CONVERSION) return true;
  if (type != PJ_TYPE_CONCATENATED_OPERATION) return false;
  for (int i = 0; i < proj_concatoperation_get_step_count(ctx, operation); ++i) {
    Object step(proj_concatoperation_get_step(ctx, operation, i));
    if (!step || proj_get_type(step.pj) != PJ_TYPE_CONVERSION) return false;
  }
  return true;
}

// The accuracy in metres, -1 where it is not known (a ballpark is none).
double accuracyOf(PJ_CONTEXT* ctx, const PJ* operation) {
  if (exact(ctx, operation)) return 0;
  if (proj_coordoperation_has_ballpark_transformation(ctx, operation)) return -1;
  return proj_coordoperation_get_accuracy(ctx, operation);
}

// The most accurate of `ops` (an unknown accuracy last), PROJ's order between equals.
const Object* mostAccurate(PJ_CONTEXT* ctx, const std::vector<Object>& ops) {
  const Object* best = nullptr;
  double bestAccuracy = -1;
  for (const Object& op : ops) {
    double a = accuracyOf(ctx, op.pj);
    if (!best || (a >= 0 && (bestAccuracy < 0 || a < bestAccuracy))) {
      best = &op;
      bestAccuracy = a;
    }
  }
  return best;
}

std::string metres(double accuracy) {
  char text[32];
  std::snprintf(text, sizeof text, "%g m", accuracy);
  return text;
}

// A geographic system as EPSG holds it where it differs only in the order
// of its axes (OGC:CRS84 is EPSG:4326 with longitude first): one pair of
// systems, one operation, whichever spelling names it. A GeoJSON polygon
// (OGC:CRS84) and --t-srs EPSG:4326 then go through the same operation, so
// a point written in longitude and latitude lies inside the polygon that
// selected it. The axes are put in longitude, latitude order after.
Object canonical(PJ_CONTEXT* ctx, Object crs) {
  if (!crs || !isGeographic(crs.pj)) return crs;
  const char* authority = proj_get_id_auth_name(crs.pj, 0);
  const char* code = proj_get_id_code(crs.pj, 0);
  if (!authority || !code || std::string(authority) != "OGC") return crs;
  // OGC's longitude-first systems and EPSG's of the same datums (PROJ does
  // not identify one as the other).
  static const std::pair<const char*, const char*> kSame[] = {
      {"CRS84", "EPSG:4326"}, {"CRS83", "EPSG:4269"}, {"CRS27", "EPSG:4267"}};
  for (auto [ogc, epsg] : kSame) {
    if (std::string(code) != ogc) continue;
    Object same(proj_create(ctx, epsg));
    if (same && proj_is_equivalent_to(same.pj, crs.pj, PJ_COMP_EQUIVALENT_EXCEPT_AXIS_ORDER_GEOGCRS)) return same;
  }
  return crs;
}

// The first part of an operation's area of use ("Canada", "United States
// (USA)"), for telling grids apart.
std::string areaOf(PJ_CONTEXT* ctx, const PJ* operation) {
  const char* name = nullptr;
  if (!proj_get_area_of_use(ctx, operation, nullptr, nullptr, nullptr, nullptr, &name) || !name) return "";
  std::string area = name;
  std::size_t dash = area.find(" - ");
  return dash == std::string::npos ? area : area.substr(0, dash);
}

// Other grids of operations whose area of use holds the DEM, better than
// `accuracy` (the fallback's): an area of use is a box, and the most
// accurate one's may hold the DEM's box without its grid covering the DEM
// (Canada's box reaches over Washington). Each with its area, in words;
// empty when there is none.
std::string otherGrids(PJ_CONTEXT* ctx, const std::vector<Object>& all, const std::string& named, double accuracy) {
  std::vector<std::string> seen = {named};
  std::string others;
  for (const Object& op : all) {
    double a = accuracyOf(ctx, op.pj);
    std::string grids = missingGrids(ctx, op.pj);
    if (grids.empty() || a < 0 || (accuracy >= 0 && a >= accuracy)) continue;
    if (std::find(seen.begin(), seen.end(), grids) != seen.end()) continue;
    seen.push_back(grids);
    others += (others.empty() ? "" : "; ") + grids + " (" + areaOf(ctx, op.pj) + ", to " + metres(a) + ")";
  }
  return others.empty() ? "" : ". Where that grid does not cover the DEM, another may: " + others;
}

void* createTransform(const CoordinateSystem& from, const CoordinateSystem& to, const LonLatBox& area,
                      bool allowFallback, TransformQuality& quality, std::string& error) {
  auto pj = std::make_unique<Transform>();
  PJ_CONTEXT* ctx = pj->context.ctx;
  Object source = canonical(ctx, Object(proj_create(ctx, from.definition.c_str())));
  Object target = canonical(ctx, Object(proj_create(ctx, to.definition.c_str())));
  if (!source || !target) {
    error = "PROJ cannot read the coordinate system: " + pj->context.error();
    return nullptr;
  }
  std::vector<Object> usable = operations(ctx, source.pj, target.pj, area, true);
  // Those whose grids PROJ only says it could fetch count only once fetched.
  usable.erase(std::remove_if(usable.begin(), usable.end(),
                              [&](const Object& op) { return !missingGrids(ctx, op.pj).empty(); }),
               usable.end());
  const Object* chosenOne = mostAccurate(ctx, usable);
  if (!chosenOne) {
    error = "PROJ has no transformation from " + from.describe() + " to " + to.describe();
    return nullptr;
  }
  const Object& chosen = *chosenOne;
  quality.operation = proj_get_name(chosen.pj) ? proj_get_name(chosen.pj) : "";
  quality.exact = exact(ctx, chosen.pj);
  quality.accuracy = accuracyOf(ctx, chosen.pj);
  // What every grid at hand would give: the most accurate operation PROJ
  // knows for the area, installed or not.
  std::vector<Object> all = operations(ctx, source.pj, target.pj, area, false);
  const Object* best = mostAccurate(ctx, all);
  double bestAccuracy = best ? accuracyOf(ctx, best->pj) : -1;
  std::string missing = best ? missingGrids(ctx, best->pj) : "";
  bool better = !missing.empty() && bestAccuracy >= 0 && (quality.accuracy < 0 || bestAccuracy < quality.accuracy);
  if (better) quality.passedOver = "the grid " + missing + ", not installed, would give " + metres(bestAccuracy);
  bool unknown = !quality.exact && quality.accuracy < 0;
  bool tooCoarse = quality.accuracy > 5 && better;
  if (!allowFallback && (unknown || tooCoarse)) {
    std::string shift = "the datum shift from " + from.describe() + " to " + to.describe();
    if (better) {
      bool several = missing.find(", ") != std::string::npos;
      std::string fetch = "projsync --file " + missing;
      for (std::size_t at = fetch.find(", "); at != std::string::npos; at = fetch.find(", ", at))
        fetch.replace(at, 2, "; projsync --file "), at += 2;
      error = shift + (several ? " needs the grids " : " needs the grid ") + missing +
              (several ? ", which are not installed: without them" : ", which is not installed: without it") +
              " the shift is good to " + (unknown ? "an unknown accuracy" : "only " + metres(quality.accuracy)) +
              " (" + quality.operation + "), " + (several ? "with them" : "with it") + " to " +
              metres(bestAccuracy) + ". Put " + (several ? "them" : missing) + " in PROJ's folder for grids, " +
              proj_context_get_user_writable_directory(ctx, false) + " (" + fetch + " fetches " +
              (several ? "them" : "it") + " there), or let PROJ fetch grids as it needs them (PROJ_NETWORK=ON); or "
              "take the less accurate shift with --allow-fallback" + otherGrids(ctx, all, missing, quality.accuracy);
    } else {
      error = shift + " is of no known accuracy (" + quality.operation +
              "): PROJ knows no datum shift between them here, and this one may be off by tens of metres; take it "
              "with --allow-fallback, or name a system whose datum PROJ can relate";
    }
    return nullptr;
  }
  pj->operation = Object(proj_normalize_for_visualization(ctx, chosen.pj));
  if (!pj->operation) {
    error = "PROJ cannot order the axes of the transformation: " + pj->context.error();
    return nullptr;
  }
  const char* pipeline = proj_as_proj_string(ctx, pj->operation.pj, PJ_PROJ_5, nullptr);
  if (pipeline) pj->pipeline = pipeline;
  return pj.release();
}

void* cloneTransform(const void* handle) {
  const Transform& from = *static_cast<const Transform*>(handle);
  auto pj = std::make_unique<Transform>();
  pj->pipeline = from.pipeline;
  if (!pj->pipeline.empty()) pj->operation = Object(proj_create(pj->context.ctx, pj->pipeline.c_str()));
  if (!pj->operation) pj->operation = Object(proj_clone(pj->context.ctx, from.operation.pj));
  return pj.release();
}

void destroyTransform(void* handle) { delete static_cast<Transform*>(handle); }

std::size_t apply(void* handle, int direction, double* x, double* y, std::size_t count, std::string& failure) {
  Transform& t = *static_cast<Transform*>(handle);
  proj_errno_reset(t.operation.pj);
  proj_trans_generic(t.operation.pj, direction == 1 ? PJ_FWD : PJ_INV, x, sizeof(double), count, y,
                     sizeof(double), count, nullptr, 0, 0, nullptr, 0, 0);
  for (std::size_t i = 0; i < count; ++i)
    if (!std::isfinite(x[i]) || !std::isfinite(y[i])) {
      int code = proj_errno(t.operation.pj);
      failure = code ? proj_context_errno_string(t.context.ctx, code) : "outside the systems' area";
      return i;
    }
  return count;
}

bool ellipsoid(const CoordinateSystem& on, double& a, double& f, std::string& why) {
  Context c;
  Object crs(proj_create(c.ctx, on.definition.c_str()));
  Object shape(crs ? proj_get_ellipsoid(c.ctx, crs.pj) : nullptr);
  double b = 0, inverseFlattening = 0;
  int computed = 0;
  if (!shape || !proj_ellipsoid_get_parameters(c.ctx, shape.pj, &a, &b, &computed, &inverseFlattening)) {
    why = on.describe() + " has no ellipsoid";
    return false;
  }
  f = inverseFlattening == 0 ? 0 : 1 / inverseFlattening;
  return true;
}

void destination(double a, double f, double lon, double lat, double azimuth, double metres, double& lon2,
                 double& lat2) {
  geod_geodesic g;
  geod_init(&g, a, f);
  geod_direct(&g, lat, lon, azimuth, metres, &lat2, &lon2, nullptr);
}

double distance(double a, double f, double lon1, double lat1, double lon2, double lat2) {
  geod_geodesic g;
  geod_init(&g, a, f);
  double s12 = 0;
  geod_inverse(&g, lat1, lon1, lat2, lon2, &s12, nullptr, nullptr);
  return s12;
}

}  // namespace

std::string wkt(const CoordinateSystem& system, bool esri, std::string& why) {
  Context c;
  // A system its authority holds is written as the authority has it, names
  // and all: a reader then knows it (a normalized axis order's own name,
  // "... with axis order normalized for visualization", it would not).
  Object crs(proj_create(c.ctx, (system.code.empty() ? system.definition : system.code).c_str()));
  if (!crs) crs = Object(proj_create(c.ctx, system.definition.c_str()));
  const char* options[] = {"MULTILINE=NO", nullptr};
  const char* text = crs ? proj_as_wkt(c.ctx, crs.pj, esri ? PJ_WKT1_ESRI : PJ_WKT1_GDAL, options) : nullptr;
  if (!text) {
    why = system.describe() + " has no " + (esri ? "ESRI" : "OGC") + " WKT";
    return "";
  }
  return text;
}

extern "C" const CoordinatesBackend* tarnwickCoordinatesBackend() {
  static const CoordinatesBackend backend{projSystemOfHeader, projSystemNamed, projGeographicOf, equivalent, createTransform,
                                          cloneTransform, destroyTransform, apply,       ellipsoid,    distance,
                                          destination,        wkt};
  return &backend;
}

