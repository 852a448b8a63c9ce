// The model in memory: the exact image of the model database file. The
// global control record, the screen control record, the graphic settings and
// the data blocks of 16 rows of 80 bytes are kept as bytes; row numbers
// (1-based, 0 = none) are the only references between rows.
//
// This header gives the record offsets, the row kinds and a thin view for
// each kind of row: named accessors over the row's 80 bytes, nothing more.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "values/bytes.h"

namespace ravo {

constexpr int kGlobalRecordSize = 1024;
constexpr int kScreenRecordSize = 2096;
constexpr int kScreenSlotSize = 2304;     // the screen record's slot in the file
constexpr int kGraphicSettingsSize = 512;
constexpr int kGraphicRecordSize = 476;  // the stored part of the graphic settings
constexpr int kGraphicRecordOffset = 36;  // of the graphic record in the settings
constexpr int kRowSize = 80;
constexpr int kRowsPerBlock = 16;
constexpr int kBlockSize = kRowSize * kRowsPerBlock;
constexpr int kMaxBlocks = 160;
constexpr int kMaxRows = kMaxBlocks * kRowsPerBlock;
constexpr int kLineLimit = 999;
constexpr int kLineTableEntries = 1020;

// Where the records lie in the model database file.
constexpr long kFileGlobal = 0;
constexpr long kFileScreen = 1024;
constexpr long kFileGraphic = 3328;
constexpr long kFileBlocks = 3840;

struct ModelImage {
    uint8_t global[kGlobalRecordSize] = {};
    uint8_t screen[kScreenRecordSize] = {};
    uint8_t graphic[kGraphicSettingsSize] = {};  // adapter fields, then the graphic record
    // The block table: one separately allocated block of kBlockSize bytes
    // per data block, so a row never moves while the model lives.
    std::vector<std::unique_ptr<uint8_t[]>> blocks;
    // The model name: 20 characters, blank-padded, without ".dbs".
    std::string name = std::string(20, ' ');
};

// The one model of the program.
ModelImage& model();

// ---- global control record ----------------------------------------------

namespace gcr {
constexpr int kVersion = 0;         // 10 bytes
constexpr int kBaseName = 10;       // 9 bytes: 8 characters and NUL
constexpr int kTitles[6] = {19, 60, 101, 142, 183, 224};  // 41 bytes each
constexpr int kTitleWidth = 41;
constexpr int kPipingCode = 308;
constexpr int kUnits = 310;         // unit system of the first unit table
constexpr int kUnits2 = 312;        // unit system of the second unit table
constexpr int kAmbient = 326;       // 9-byte text
constexpr int kFFactor = 335;
constexpr int kEFactor = 344;
// The first of the further analysis settings (9-byte texts at 399 ... 471):
// ".100" in a new model, "2.54" after the SI switch.
constexpr int kFurtherAnalysis = 399;
constexpr int kStampWidth = 12;     // each date and time field
constexpr int kCreatedDate = 493;
constexpr int kCreatedTime = 505;
constexpr int kOpenedDate = 517;
constexpr int kOpenedTime = 529;    // start of the current period of use
constexpr int kSavedDate = 541;
constexpr int kSavedTime = 553;
constexpr int kUseDays = 565;       // "00/%2d/00"
constexpr int kUseTime = 577;       // time of use below one day
constexpr int kSavedChanges = 590;  // change count at the last save with changes
constexpr int kChanges = 592;
constexpr int kMoreChanges[5] = {594, 596, 598, 600, 602};
constexpr int kRowsAllocated = 606;
constexpr int kBlockCount = 608;
constexpr int kFreeHead = 612;
constexpr int kMaterialHead = 616;
constexpr int kLoadSetHead = 620;
constexpr int kPipeSectionHead = 624;
constexpr int kSupportCount = 626, kSupportHead = 628;
constexpr int kAnchorCount = 630, kAnchorHead = 632;
constexpr int kSifCount = 634, kSifHead = 636;
constexpr int kWeightCount = 638, kWeightHead = 640;
constexpr int kMassCount = 642, kMassHead = 644;
constexpr int kCutCount = 646, kCutHead = 648;
constexpr int kForcesCount = 650, kForcesHead = 652;
constexpr int kValveCount = 654, kValveHead = 656;
constexpr int kFlangeCount = 658, kFlangeHead = 660;
constexpr int kReducerCount = 662, kReducerHead = 664;
constexpr int kBellowCount = 666, kBellowHead = 668;
constexpr int kTeeCount = 670, kTeeHead = 672;
constexpr int kTimeHistoryCount = 674, kTimeHistoryHead = 676;
constexpr int kCombinationMethod = 850;  // byte
constexpr int kSpectrumMethod = 851;     // byte
constexpr int kCcsfValue = 852;          // 6-byte text
constexpr int kFrequencyCount = 910, kFrequencyHead = 912;
constexpr int kCoordinateMode = 926;  // 0 offsets, non-zero absolute coordinates
constexpr int kVerticalAxis = 928;    // 0 Y up, 1 Z up
constexpr int kSpectrumCount = 932, kSpectrumHead = 934;
constexpr int kModalMethod = 936;     // byte
}  // namespace gcr

// The kind lists: for each kind, the head word of its list, the count word
// beside it (0 for a list without a count) and the list's name in messages.
// Supports and pipe supports share one list.
struct KindList {
    int kind;
    int head;
    int count;
    const char* name;
};
inline constexpr KindList kKindLists[] = {
    {11, gcr::kAnchorHead, gcr::kAnchorCount, "anchor"},
    {12, gcr::kSupportHead, gcr::kSupportCount, "support"},
    {26, gcr::kSupportHead, gcr::kSupportCount, "support"},
    {13, gcr::kSifHead, gcr::kSifCount, "SIF"},
    {14, gcr::kWeightHead, gcr::kWeightCount, "weight"},
    {15, gcr::kForcesHead, gcr::kForcesCount, "forces"},
    {16, gcr::kMassHead, gcr::kMassCount, "mass"},
    {17, gcr::kCutHead, gcr::kCutCount, "cut"},
    {21, gcr::kValveHead, gcr::kValveCount, "valve"},
    {22, gcr::kFlangeHead, gcr::kFlangeCount, "flange"},
    {23, gcr::kReducerHead, gcr::kReducerCount, "reducer"},
    {24, gcr::kBellowHead, gcr::kBellowCount, "bellow"},
    {25, gcr::kTeeHead, gcr::kTeeCount, "tee"},
    {36, gcr::kTimeHistoryHead, gcr::kTimeHistoryCount, "time-history"},
    {37, gcr::kFrequencyHead, gcr::kFrequencyCount, "frequency"},
    {38, gcr::kSpectrumHead, gcr::kSpectrumCount, "spectrum"},
    {41, gcr::kMaterialHead, 0, "material"},
    {43, gcr::kPipeSectionHead, 0, "pipe-section"},
    {44, gcr::kLoadSetHead, 0, "load-set"},
};

// ---- screen control record ----------------------------------------------

namespace scr {
constexpr int kLineCount = 0;
constexpr int kFirstShown = 2;
constexpr int kColumn = 4;
constexpr int kCurrentLine = 6;
constexpr int kListingMode = 10;
constexpr int kLastColumn = 12;
constexpr int kHeaderSize = 54;
constexpr int kLineTable = 54;  // row of line i at kLineTable + 2 i
inline constexpr int line_entry(int line) { return kLineTable + 2 * line; }
}  // namespace scr

// ---- rows -----------------------------------------------------------------

enum RowKind : int {
    kCommentLine = 0,
    kPointLine = 1,
    kBendPointLine = 2,
    kBendNodeRow = 3,
    kBendRadiusRow = 4,
    kAnchorRow = 11,
    kSupportRow = 12,
    kSifRow = 13,
    kWeightRow = 14,
    kForcesRow = 15,
    kMassRow = 16,
    kCutRow = 17,
    kDetailRow = 18,
    kValveRow = 21,
    kFlangeRow = 22,
    kReducerRow = 23,
    kBellowRow = 24,
    kTeeRow = 25,
    kPipeSupportRow = 26,
    kTimeHistoryRow = 36,
    kFrequencyRow = 37,
    kSpectrumRow = 38,
    kMaterialRow = 41,
    kTableRow = 42,
    kPipeSectionRow = 43,
    kLoadSetRow = 44,
    kFreeRow = 127,
};

constexpr int kValueWidth = 9;  // a typed value: 8 characters and NUL

// Base of every view: the row's bytes and the field helpers.
class Row {
public:
    explicit Row(uint8_t* bytes) : p_(bytes) {}
    uint8_t* bytes() const { return p_; }
    int kind() const { return p_[0]; }
    void set_kind(int kind) { p_[0] = static_cast<uint8_t>(kind); }

protected:
    int word(int off) const { return get_i16(p_, off); }
    void set_word(int off, int v) { put_i16(p_, off, v); }
    float real(int off) const { return get_f32(p_, off); }
    void set_real(int off, float v) { put_f32(p_, off, v); }
    std::string text(int off, int width = kValueWidth) const { return get_text(p_, off, width); }
    void set_text(int off, std::string_view t, int width = kValueWidth) {
        put_text_padded(p_, off, width, t);
    }
    // A cell as the listing editor stores it: the text whole with its NUL,
    // the bytes after it left as they were.
    void store_text(int off, std::string_view t, int width = kValueWidth) {
        put_text(p_, off, width, t);
    }

    uint8_t* p_;
};

// Flag bits of a line row (byte 64).
constexpr int kLineHasPipeSection = 1;
constexpr int kLineHasMaterial = 2;
constexpr int kLineHasLoadSet = 4;
constexpr int kLineBendComputed = 32;

// Point and bend point lines (kinds 1 and 2) share this layout.
class LineRow : public Row {
public:
    using Row::Row;
    int line_number() const { return word(2); }
    void set_line_number(int n) { set_word(2, n); }
    char letter() const { return static_cast<char>(p_[4]); }
    void set_letter(char c) { p_[4] = static_cast<uint8_t>(c); }
    bool is_from() const { return letter() == 'F' || letter() == 'f'; }
    bool is_commented_out() const { return letter() == 'C' || letter() == 'c'; }
    std::string point_name() const { return text(5, 6); }
    void set_point_name(std::string_view t) { set_text(5, t, 6); }
    void store_point_name(std::string_view t) { store_text(5, t, 6); }
    // Axis 0, 1, 2 = X, Y, Z.
    std::string offset_text(int axis) const { return text(13 + 9 * axis); }
    void set_offset_text(int axis, std::string_view t) { set_text(13 + 9 * axis, t); }
    void store_offset_text(int axis, std::string_view t) { store_text(13 + 9 * axis, t); }
    // A new point line: blank from its letter to the end of its Z text.
    void blank_typed_fields() { std::memset(p_ + 4, ' ', 36); }
    float coord(int axis) const { return real(40 + 4 * axis); }
    void set_coord(int axis, float v) { set_real(40 + 4 * axis, v); }
    int pipe_section() const { return word(52); }
    void set_pipe_section(int row) { set_word(52, row); }
    int load_set() const { return word(54); }
    void set_load_set(int row) { set_word(54, row); }
    int material() const { return word(56); }
    void set_material(int row) { set_word(56, row); }
    int attached(int i) const { return word(58 + 2 * i); }  // i = 0, 1, 2
    void set_attached(int i, int row) { set_word(58 + 2 * i, row); }
    int flags() const { return p_[64]; }
    void set_flags(int f) { p_[64] = static_cast<uint8_t>(f); }
};

class PointLineRow : public LineRow {
public:
    using LineRow::LineRow;
    // Lines (not rows) that name the same point before and after this one.
    int prev_same() const { return word(70); }
    void set_prev_same(int line) { set_word(70, line); }
    int next_same() const { return word(72); }
    void set_next_same(int line) { set_word(72, line); }
};

class BendPointLineRow : public LineRow {
public:
    using LineRow::LineRow;
    int near_node() const { return word(68); }
    void set_near_node(int row) { set_word(68, row); }
    int far_node() const { return word(70); }
    void set_far_node(int row) { set_word(70, row); }
    int radius_row() const { return word(72); }
    void set_radius_row(int row) { set_word(72, row); }
    int mid_node() const { return word(74); }
    void set_mid_node(int row) { set_word(74, row); }
};

class CommentLineRow : public Row {
public:
    using Row::Row;
    int line_number() const { return word(2); }
    void set_line_number(int n) { set_word(2, n); }
    char letter() const { return static_cast<char>(p_[4]); }
    std::string comment() const { return text(5, 75); }
    void set_comment(std::string_view t) { set_text(5, t, 75); }
    void store_comment(std::string_view t) { store_text(5, t, 75); }
};

constexpr int kNodeNear = 1, kNodeMiddle = 2, kNodeFar = 3;

class BendNode : public Row {
public:
    using Row::Row;
    int line_row() const { return word(2); }
    void set_line_row(int row) { set_word(2, row); }
    // Bits 3 to 5 of byte 12; the other bits of the byte are kept.
    int position() const { return (p_[12] >> 3) & 7; }
    void set_position(int code) {
        p_[12] = static_cast<uint8_t>((p_[12] & ~0x38) | ((code & 7) << 3));
    }
    float coord(int axis) const { return real(24 + 4 * axis); }
    void set_coord(int axis, float v) { set_real(24 + 4 * axis, v); }
};

class BendRadius : public Row {
public:
    using Row::Row;
    int line_row() const { return word(2); }
    void set_line_row(int row) { set_word(2, row); }
    std::string radius_text() const { return text(6); }
    void set_radius_text(std::string_view t) { set_text(6, t); }
    void store_radius_text(std::string_view t) { store_text(6, t); }
    float radius() const { return real(16); }
    void set_radius(float v) { set_real(16, v); }
    float centre(int axis) const { return real(20 + 4 * axis); }
    void set_centre(int axis, float v) { set_real(20 + 4 * axis, v); }
};

// Flag bits of attached and property rows (byte 2).
constexpr int kAnchorFreeY = 2;
constexpr int kPipeSectionFromLibrary = 2;
constexpr int kWrittenMark = 4;
constexpr int kPipeSupportStyle = 16;

// Links between rows: the next free row of a free row, and the previous and
// next row of a row on a kind list.
constexpr int kFreeLink = 2;
constexpr int kPrevLink = 4;
constexpr int kNextLink = 6;

// Rows on a kind list: byte 2 flags, previous and next row on the list.
class ListedRow : public Row {
public:
    using Row::Row;
    int flags() const { return p_[2]; }
    void set_flags(int f) { p_[2] = static_cast<uint8_t>(f); }
    int prev() const { return word(kPrevLink); }
    void set_prev(int row) { set_word(kPrevLink, row); }
    int next() const { return word(kNextLink); }
    void set_next(int row) { set_word(kNextLink, row); }
};

// Supports and components hung on a point.
class AttachedRow : public ListedRow {
public:
    using ListedRow::ListedRow;
    int line_row() const { return word(8); }
    void set_line_row(int row) { set_word(8, row); }
    // The orientation slot of the drawing tables that the row's symbol
    // takes its direction from (0 = none yet).
    int slot() const { return word(10); }
    void set_slot(int n) { set_word(10, n); }
    std::string bend_position() const { return text(12, 5); }
    void set_bend_position(std::string_view t) { set_text(12, t, 5); }
};

// Table and detail sub-rows (kinds 42 and 18): texts from offset 4.
class SubRow : public Row {
public:
    using Row::Row;
    std::string value(int i) const { return text(4 + 9 * i); }
    void set_value(int i, std::string_view t) { set_text(4 + 9 * i, t); }
};

class Anchor : public AttachedRow {
public:
    using AttachedRow::AttachedRow;
    std::string value(int i) const { return text(24 + 9 * i); }  // i = 0 … 5
    void set_value(int i, std::string_view t) { set_text(24 + 9 * i, t); }
    int table_row(int i) const { return word(18 + 2 * i); }     // i = 0 … 2
    void set_table_row(int i, int row) { set_word(18 + 2 * i, row); }
};

enum SupportType : int {
    kRigid = 1, kSpring, kConstant, kHanger, kSnubber, kGuide, kLineStop,
    kRotation, kInclined, kOneWay, kLimitStop,
};

class Support : public AttachedRow {
public:
    using AttachedRow::AttachedRow;
    int type() const { return p_[17]; }
    void set_type(int t) { p_[17] = static_cast<uint8_t>(t); }
    int direction() const { return p_[18]; }
    void set_direction(int d) { p_[18] = static_cast<uint8_t>(d); }
    char option() const { return static_cast<char>(p_[19]); }
    void set_option(char c) { p_[19] = static_cast<uint8_t>(c); }
    std::string value(int i) const { return text(21 + 9 * i); }   // i = 0 … 2
    void set_value(int i, std::string_view t) { set_text(21 + 9 * i, t); }
    std::string cosine(int i) const { return text(48 + 9 * i); }  // i = 0 … 2
    void set_cosine(int i, std::string_view t) { set_text(48 + 9 * i, t); }
    int detail_row() const { return word(78); }
    void set_detail_row(int row) { set_word(78, row); }
};

class Sif : public AttachedRow {
public:
    using AttachedRow::AttachedRow;
    std::string value(int i) const { return text(20 + 9 * i); }  // i = 0 … 2
    void set_value(int i, std::string_view t) { set_text(20 + 9 * i, t); }
};

class Weight : public AttachedRow {
public:
    using AttachedRow::AttachedRow;
    std::string weight() const { return text(38); }
    void set_weight(std::string_view t) { set_text(38, t); }
};

class Forces : public AttachedRow {
public:
    using AttachedRow::AttachedRow;
    std::string value(int i) const { return text(23 + 9 * i); }  // i = 0 … 5
    void set_value(int i, std::string_view t) { set_text(23 + 9 * i, t); }
};

class Mass : public AttachedRow {
public:
    using AttachedRow::AttachedRow;
    std::string mass() const { return text(47); }
    void set_mass(std::string_view t) { set_text(47, t); }
};

class Cut : public AttachedRow {
public:
    using AttachedRow::AttachedRow;
    std::string cut() const { return text(56); }
    void set_cut(std::string_view t) { set_text(56, t); }
};

// Valves and flanges: a 6-byte text at 26, then 9-byte texts from 32.
class Valve : public AttachedRow {
public:
    using AttachedRow::AttachedRow;
    std::string short_value() const { return text(26, 6); }
    void set_short_value(std::string_view t) { set_text(26, t, 6); }
    std::string value(int i) const { return text(32 + 9 * i); }  // i = 0, 1
    void set_value(int i, std::string_view t) { set_text(32 + 9 * i, t); }
};

class Flange : public Valve {
public:
    using Valve::Valve;  // value(i) for i = 0 … 2
    int type() const { return word(18); }
    void set_type(int t) { set_word(18, t); }
};

class Reducer : public AttachedRow {
public:
    using AttachedRow::AttachedRow;
    int marker() const { return word(18); }
    void set_marker(int v) { set_word(18, v); }
    std::string value() const { return text(32); }
    void set_value(std::string_view t) { set_text(32, t); }
};

class Bellow : public AttachedRow {
public:
    using AttachedRow::AttachedRow;
    std::string value(int i) const { return text(32 + 9 * i); }  // i = 0 … 2
    void set_value(int i, std::string_view t) { set_text(32 + 9 * i, t); }
    int detail_row() const { return word(22); }
    void set_detail_row(int row) { set_word(22, row); }
};

class Tee : public AttachedRow {
public:
    using AttachedRow::AttachedRow;
    int type() const { return word(20); }  // -1 none given
    void set_type(int t) { set_word(20, t); }
    std::string value(int i) const { return text(30 + 9 * i); }  // i = 0, 1
    void set_value(int i, std::string_view t) { set_text(30 + 9 * i, t); }
};

// Materials, pipe sections and load sets: found by the name at offset 8.
constexpr int kNameWidth = 4;

class PropertyRow : public ListedRow {
public:
    using ListedRow::ListedRow;
    std::string name() const { return text(8, kNameWidth); }
    void set_name(std::string_view t) { set_text(8, t, kNameWidth); }
};

class PipeSection : public PropertyRow {
public:
    using PropertyRow::PropertyRow;
    std::string nominal_size() const { return text(12); }
    void set_nominal_size(std::string_view t) { set_text(12, t); }
    // The nominal size as the neutral file importer writes it: the blank
    // field, then the text and NUL over its start.
    void set_nominal_size_over_blanks(std::string_view t) {
        set_text(12, "");
        put_text(p_, 12, kValueWidth, t);
    }
    std::string schedule() const { return text(21, 4); }
    void set_schedule(std::string_view t) { set_text(21, t, 4); }
    std::string outside_diameter() const { return text(25); }
    void set_outside_diameter(std::string_view t) { set_text(25, t); }
    std::string wall_thickness() const { return text(34); }
    void set_wall_thickness(std::string_view t) { set_text(34, t); }
    std::string value(int i) const { return text(43 + 9 * i); }  // i = 0 … 3
    void set_value(int i, std::string_view t) { set_text(43 + 9 * i, t); }
    // The extra row: high byte in byte 1, low byte in byte 79.
    int extra_row() const { return (p_[1] << 8) | p_[79]; }
    void set_extra_row(int row) {
        p_[1] = static_cast<uint8_t>((row >> 8) & 0xFF);
        p_[79] = static_cast<uint8_t>(row & 0xFF);
    }
};

class Material : public PropertyRow {
public:
    using PropertyRow::PropertyRow;
    std::string code() const { return text(12, 4); }
    void set_code(std::string_view t) { set_text(12, t, 4); }
    std::string value(int i) const { return text(kValues[i]); }  // i = 0 … 3
    void set_value(int i, std::string_view t) { set_text(kValues[i], t); }
    // The word between the texts and the table rows; an imported material
    // has it cleared.
    int spare_word() const { return word(44); }
    void set_spare_word(int v) { set_word(44, v); }
    // 0 … 2 property tables, 3 and 4 allowable-stress tables.
    int table_row(int i) const { return word(46 + 2 * i); }
    void set_table_row(int i, int row) { set_word(46 + 2 * i, row); }

private:
    static constexpr int kValues[4] = {16, 25, 34, 56};
};

class LoadSet : public PropertyRow {
public:
    using PropertyRow::PropertyRow;
    // Pair i (0 … 2): the first text at 12 + 9 i, the second at 39 + 9 i.
    std::string first(int i) const { return text(12 + 9 * i); }
    void set_first(int i, std::string_view t) { set_text(12 + 9 * i, t); }
    std::string second(int i) const { return text(39 + 9 * i); }
    void set_second(int i, std::string_view t) { set_text(39 + 9 * i, t); }
};

class FreeRowView : public Row {
public:
    using Row::Row;
    int next_free() const { return word(kFreeLink); }
    void set_next_free(int row) { set_word(kFreeLink, row); }
};

}  // namespace ravo
