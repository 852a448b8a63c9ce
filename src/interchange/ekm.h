// The Sketchmod model file (EKM file): a length word, a header of 806 bytes
// and then entity records back to back up to the end of the file. Every
// record starts with its length (the word included), the marker byte 64, its
// entity type, colour, layer code, group code and a zero byte; lines,
// circles, arcs and texts follow with points of three 32-bit reals. All
// numbers are little-endian. Encoding and decoding of the records live here
// alone, so the writer and the reader share one layout.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "values/math.h"

namespace ravo {

constexpr int kEkmHeaderSize = 806;
constexpr long kEkmFirstRecord = 2 + kEkmHeaderSize;
constexpr uint8_t kEkmMarker = 64;

// Entity types.
constexpr uint8_t kEkmLine = 1;
constexpr uint8_t kEkmCircle = 2;
constexpr uint8_t kEkmArc = 3;
constexpr uint8_t kEkmText = 4;

// Record lengths: the common head, and each type's whole record (a text's
// fixed part, before its characters and their zero byte).
constexpr int kEkmRecordHead = 8;
constexpr int kEkmLineSize = 32;
constexpr int kEkmCircleSize = 48;
constexpr int kEkmArcSize = 64;
constexpr int kEkmTextFixed = 48;
constexpr int kEkmMaxRecord = 0xFFFF;
// The longest text a record can hold.
constexpr int kEkmMaxText = kEkmMaxRecord - kEkmTextFixed - 1;

// Colour, layer code and group code of a record.
struct EkmAttributes {
    uint8_t colour = 0;
    uint8_t layer = 0;
    uint8_t group = 0;
    bool operator==(const EkmAttributes&) const = default;
};

struct EkmLine {
    EkmAttributes attributes;
    vec3 start, end;
};

// The axes span the circle's plane; their length is the radius too.
struct EkmCircle {
    EkmAttributes attributes;
    vec3 centre, first_axis, second_axis;
    float radius = 0.0f;
};

// The first axis points from the centre to the start of the arc, the second
// lies in the arc's plane at right angles to it; both are as long as the
// radius. The radius field holds minus the radius.
struct EkmArc {
    EkmAttributes attributes;
    vec3 centre, first_axis, second_axis;
    float radius_field = 0.0f;
    float start_angle = 0.0f;
    float swept_angle = 0.0f;
    float cos_half = 0.0f;
    float sin_half = 0.0f;
};

struct EkmText {
    EkmAttributes attributes;
    vec3 insertion, baseline_end, up;
    std::string text;  // at most kEkmMaxText characters, no zero byte
};

// The header, zero but for the drawing window and the view: written when a
// file is created and again, complete, when it is closed.
class EkmHeader {
public:
    static constexpr int kWidth = 30;      // window width x 0.00001
    static constexpr int kViewRow0 = 326;  // first row of the view matrix
    static constexpr int kViewRow1 = 338;  // second row
    static constexpr int kWindow = 350;    // x1, y1, x2, y2 widened by 0.56 each way

    // The drawing window in view units.
    void set_window(float x1, float y1, float x2, float y2);
    void set_view_rows(const vec3& row0, const vec3& row1);

    const std::array<uint8_t, kEkmHeaderSize>& bytes() const { return bytes_; }
    void clear() { bytes_.fill(0); }

private:
    std::array<uint8_t, kEkmHeaderSize> bytes_{};
};

// The file's first 808 bytes: the length word 806 and the header.
std::vector<uint8_t> ekm_header_image(const EkmHeader& header);

// Each record appended to `out` as it is written to the file.
void ekm_append(std::vector<uint8_t>& out, const EkmLine& line);
void ekm_append(std::vector<uint8_t>& out, const EkmCircle& circle);
void ekm_append(std::vector<uint8_t>& out, const EkmArc& arc);
void ekm_append(std::vector<uint8_t>& out, const EkmText& text);

// ---- reading --------------------------------------------------------------

// A record as read: the bytes from its length word to its end, as many as
// its length word says.
using EkmRecord = std::span<const uint8_t>;

uint16_t ekm_record_length(const uint8_t* head);
uint8_t ekm_record_type(EkmRecord record);
EkmAttributes ekm_record_attributes(EkmRecord record);

// The record's fields, or nothing when the record is shorter than its type
// needs (a text: its fixed part, its characters and their zero byte). A
// text is taken up to its zero byte, at most its n characters.
std::optional<EkmLine> ekm_line(EkmRecord record);
std::optional<EkmCircle> ekm_circle(EkmRecord record);
std::optional<EkmArc> ekm_arc(EkmRecord record);
std::optional<EkmText> ekm_text(EkmRecord record);

// ---- codes of the drawing ----------------------------------------------------

// The EKM colour of screen colour c (taken modulo 16).
uint8_t ekm_colour(int screen_colour);
// The layer code of a category of what is drawn; 99 for any other.
uint8_t ekm_layer(int category);

}  // namespace ravo
