// The component library flexaris.lib: standard data that a model refers to
// by key (pipe dimensions by nominal size, materials by code). It is opened
// read-only at start-up; its index stays in memory until it is closed and
// records are read from the file by type and key.
#pragma once

#include <cstdint>

#include "db/model.h"

namespace ravo {

constexpr int kLibRecordTypes = 8;

// Pipe dimensions for one nominal size (record type 1); lengths in inches.
constexpr int kLibPipeType = 1;
constexpr int kLibPipeLength = 269;
constexpr int kLibPipeDiameter = 0;     // outside diameter text, 9 bytes
constexpr int kLibPipeSchedules = 9;    // schedule names, 4 bytes each
constexpr int kLibPipeWalls = 89;       // wall thickness texts, 9 bytes each
constexpr int kLibPipeSlots = 20;       // schedules per record
constexpr int kLibScheduleWidth = 4;
constexpr int kLibTextWidth = 9;

// Material data for one material code (record type 2).
constexpr int kLibMaterialType = 2;
constexpr int kLibMaterialLength = 620;
constexpr int kLibMaterialName = 0;     // material name, 61 bytes
constexpr int kLibMaterialNameWidth = 61;
constexpr int kLibMaterialDensity = 61; // density text (lb/cu.inch), 9 bytes

// Opens the library; 1 when it is open, 0 when not (the error was shown).
int lib_open();
void lib_close();
bool lib_is_open();

// The entry number (1-based) of the first index entry of this type whose key
// equals `key` ignoring case and trailing blanks; 0 when there is none.
int lib_find(int type, const char* key);

// Reads the record of this type and key into `buffer`, which holds the
// type's record length; 1 when read, 0 when closed, not found or short.
int lib_getr(int type, const char* key, uint8_t* buffer);

// Completes a pipe section from the library's pipe dimensions: the outside
// diameter of its nominal size and the wall thickness of its schedule, in the
// model's units. A section without schedule is marked as not from the library.
void lib_pipe_section(PipeSection section);

// Closes the library and forgets its index (tests).
void lib_reset();

}  // namespace ravo
