// The record manager: row numbers to rows, handing out and taking back rows,
// the kind lists and the named property rows, walking the model listing line
// by line, and the model base name of a path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>
#include <string_view>

#include "db/model.h"

namespace ravo {

// The model back to empty: every record zero, no blocks, and the record
// manager's own state at its defaults (start of a run, tests).
void model_reset();

// Changes whenever the model's rows are released (model_reset, db_reset and
// so db_new and db_open): what is derived from the model knows to forget it.
uint64_t model_generation();

// ---- rows -----------------------------------------------------------------

int rows_allocated();
int block_count();

// The 80 bytes of row n, or nullptr (after the error "db_ptr error %d %d")
// when n is not an allocated row. For row numbers the program made itself
// (from db_next, a list it walked, a line it filled), where a bad one is the
// program's own fault.
uint8_t* db_ptr(int n);

// Row n, or nullptr without a box when n is not an allocated row (0, which
// stands for none, included); with a kind, also when the row holds another
// kind. For row numbers read from a file or a stored field, which may be
// anything: the caller passes a missing row over or reports it as the bad
// input it is.
uint8_t* db_row(int n);
uint8_t* db_row(int n, int kind);

// A row taken from the free list, or from a new block when none is free:
// kind 0, link 0, all else zero. 0 after an internal error (model full,
// no memory).
int db_next();

// Clears row n and puts it on the free list. The caller unlinks it from its
// kind list first.
void db_free(int n);

// Releases every block; the model then has no rows.
void db_reset();

// A zero-filled block of the model, or nullptr when memory has run out.
// Every block of the model comes from here.
std::unique_ptr<uint8_t[]> new_block();

// How memory for the model is obtained: bytes -> memory or nullptr (the
// memory probe before each new block only asks whether it can be had). Tests replace it to run the model out of memory; model_reset()
// puts the ordinary allocator back.
using ModelAllocator = std::function<std::unique_ptr<uint8_t[]>(size_t)>;
void set_model_allocator(ModelAllocator allocator);

// ---- kind lists and named rows ---------------------------------------------

// Offset in the global control record of the head word of the list for the
// kind of row n; 0 after an internal error (a kind without a list).
int list_head(int n);

void link_row(int n);
void unlink_row(int n);

// head: offset of a list head word in the global control record
// (gcr::kMaterialHead, gcr::kPipeSectionHead, gcr::kLoadSetHead, ...).
void add_named(int head, int n);
int find_named(int head, const char* name);  // 0 when not on the list
int list_length(int head);

// The count words beside the list heads, recomputed from the lists.
void recount();
// Clears the written mark of every pipe section, material and load set.
void clear_marks();

// The extra row of a pipe section.
int extra_row(int n);

// ---- lines ----------------------------------------------------------------

int line_count();
// The row of line `line`, 0 for an empty line or one outside 1 … line count.
int line_row(int line);
// The bytes of that row: nullptr for no row, and a box as db_ptr gives for
// a row number past the rows.
uint8_t* line_ptr(int line);

bool is_point_line(int line);
bool is_comment_line(int line);
int prev_point_line(int line);
int next_point_line(int line);
int prev_connected(int line);
int next_connected(int line);
int find_point_line(const char* name);
// The pipe runs of the listing: each the point lines of one run in listing
// order, from a line that continues no run to the last it connects to.
std::vector<std::vector<int>> listing_runs();

// ---- names ----------------------------------------------------------------

constexpr size_t kBaseNameLength = 8;

// The model base name of `path` as the model file holds it: kBaseNameLength
// characters of code page 437 (a character it lacks as "?"), blank-padded.
// Trailing blanks are removed from path, and a base name longer than
// kBaseNameLength characters (of UTF-8, as Linux names files) is cut to that
// length in path as well.
std::string getnam(std::string& path);

// Writes a base name into the global control record's base name field
// (the name and NUL).
void set_base_name(std::string_view base);

// Model files are named by at most 8 characters, in folders of any length up
// to the path limit: true when `name` (without trailing blanks) fits the
// model name and its base name (after its folders) fits a file name, so that
// the file opened or written is the one the user named.
bool model_name_fits(std::string_view name);

// A model name as typed, picked or given on the command line: without
// trailing blanks and cut at the first "." of its last component, so that
// "pump.dbs" names the model pump while "../tr/trunc" and "x.d/m" keep their
// folders whole.
std::string typed_model_name(std::string_view typed);

// Where the base name of a model name starts: after its last folder.
size_t base_name_start(std::string_view name);

}  // namespace ravo
