// Opening a DEM file into the record: what File, Open does once its dialog
// has a path, and all the command line needs of a DEM. No box, no dialog,
// no drawing: the caller shows what it returns.
#pragma once

#include <string>

// Puts `path` in demPath (and its name in fileTitle), reads and checks the
// file (readDemFile) and, when it is accepted, lays out its map. Null when
// accepted; else the refusal's text, with fileRejected 1 and mapShown 0. A
// path longer than the record holds is refused (kPathTooLongMessage).
// `countPosts` false: the header alone (readDemFile), for a tile among many.
extern const char* const kPathTooLongMessage;
const char* openRecord(const std::string& path, bool countPosts = true);
