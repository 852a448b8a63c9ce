#include "interchange/ekm.h"

#include <cstring>

#include "values/bytes.h"

namespace ravo {

namespace {

// Field offsets within a record.
constexpr int kLengthAt = 0;
constexpr int kMarkerAt = 2;
constexpr int kTypeAt = 3;
constexpr int kColourAt = 4;
constexpr int kLayerAt = 5;
constexpr int kGroupAt = 6;
constexpr int kFirstPointAt = 8;
constexpr int kSecondPointAt = 20;
constexpr int kThirdPointAt = 32;
constexpr int kRadiusAt = 44;
constexpr int kStartAngleAt = 48;
constexpr int kSweptAngleAt = 52;
constexpr int kCosHalfAt = 56;
constexpr int kSinHalfAt = 60;
constexpr int kTextLengthAt = 44;
constexpr int kTextWordAt = 46;  // always 1
constexpr int kTextAt = 48;

constexpr float kWindowWiden = 0.56f;
constexpr float kWidthScale = 0.00001f;

constexpr uint8_t kColours[16] = {0, 10, 1, 4, 2, 9, 5, 7, 8, 11, 12, 4, 15, 6, 3, 7};

struct LayerCode {
    int category;
    uint8_t code;
};
constexpr LayerCode kLayers[] = {
    {0, 0},   {93, 1},  {1, 2},   {21, 3},  {24, 4},  {23, 5},  {11, 6},  {12, 7},  {26, 7},
    {22, 8},  {25, 9},  {15, 10}, {13, 11}, {36, 12}, {37, 13}, {17, 14}, {14, 15}, {16, 16},
    {38, 17},
};
constexpr uint8_t kOtherLayer = 99;

void put_point(uint8_t* p, size_t at, const vec3& v) {
    put_f32(p, at, v.x);
    put_f32(p, at + 4, v.y);
    put_f32(p, at + 8, v.z);
}

vec3 get_point(const uint8_t* p, size_t at) {
    return vec3{get_f32(p, at), get_f32(p, at + 4), get_f32(p, at + 8)};
}

// Appends a record of `length` zero bytes with its head filled in and
// returns where it starts.
uint8_t* new_record(std::vector<uint8_t>& out, size_t length, uint8_t type, const EkmAttributes& a) {
    const size_t at = out.size();
    out.resize(at + length, 0);
    uint8_t* r = out.data() + at;
    put_u16(r, kLengthAt, static_cast<unsigned>(length));
    r[kMarkerAt] = kEkmMarker;
    r[kTypeAt] = type;
    r[kColourAt] = a.colour;
    r[kLayerAt] = a.layer;
    r[kGroupAt] = a.group;
    return r;
}

}  // namespace

void EkmHeader::set_window(float x1, float y1, float x2, float y2) {
    const float w = x2 - x1, h = y2 - y1;
    const float cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    put_f32(bytes_.data(), kWidth, w * kWidthScale);
    put_f32(bytes_.data(), kWindow, cx - kWindowWiden * w);
    put_f32(bytes_.data(), kWindow + 4, cy - kWindowWiden * h);
    put_f32(bytes_.data(), kWindow + 8, cx + kWindowWiden * w);
    put_f32(bytes_.data(), kWindow + 12, cy + kWindowWiden * h);
}

void EkmHeader::set_view_rows(const vec3& row0, const vec3& row1) {
    put_point(bytes_.data(), kViewRow0, row0);
    put_point(bytes_.data(), kViewRow1, row1);
}

std::vector<uint8_t> ekm_header_image(const EkmHeader& header) {
    std::vector<uint8_t> out(kEkmFirstRecord);
    put_u16(out.data(), 0, kEkmHeaderSize);
    std::memcpy(out.data() + 2, header.bytes().data(), kEkmHeaderSize);
    return out;
}

void ekm_append(std::vector<uint8_t>& out, const EkmLine& line) {
    uint8_t* r = new_record(out, kEkmLineSize, kEkmLine, line.attributes);
    put_point(r, kFirstPointAt, line.start);
    put_point(r, kSecondPointAt, line.end);
}

void ekm_append(std::vector<uint8_t>& out, const EkmCircle& circle) {
    uint8_t* r = new_record(out, kEkmCircleSize, kEkmCircle, circle.attributes);
    put_point(r, kFirstPointAt, circle.centre);
    put_point(r, kSecondPointAt, circle.first_axis);
    put_point(r, kThirdPointAt, circle.second_axis);
    put_f32(r, kRadiusAt, circle.radius);
}

void ekm_append(std::vector<uint8_t>& out, const EkmArc& arc) {
    uint8_t* r = new_record(out, kEkmArcSize, kEkmArc, arc.attributes);
    put_point(r, kFirstPointAt, arc.centre);
    put_point(r, kSecondPointAt, arc.first_axis);
    put_point(r, kThirdPointAt, arc.second_axis);
    put_f32(r, kRadiusAt, arc.radius_field);
    put_f32(r, kStartAngleAt, arc.start_angle);
    put_f32(r, kSweptAngleAt, arc.swept_angle);
    put_f32(r, kCosHalfAt, arc.cos_half);
    put_f32(r, kSinHalfAt, arc.sin_half);
}

void ekm_append(std::vector<uint8_t>& out, const EkmText& text) {
    const size_t n = text.text.size() < size_t{kEkmMaxText} ? text.text.size() : size_t{kEkmMaxText};
    uint8_t* r = new_record(out, kEkmTextFixed + n + 1, kEkmText, text.attributes);
    put_point(r, kFirstPointAt, text.insertion);
    put_point(r, kSecondPointAt, text.baseline_end);
    put_point(r, kThirdPointAt, text.up);
    put_u16(r, kTextLengthAt, static_cast<unsigned>(n));
    put_u16(r, kTextWordAt, 1);
    std::memcpy(r + kTextAt, text.text.data(), n);
}

uint16_t ekm_record_length(const uint8_t* head) { return get_u16(head, kLengthAt); }

uint8_t ekm_record_type(EkmRecord record) { return record.size() > kTypeAt ? record[kTypeAt] : 0; }

EkmAttributes ekm_record_attributes(EkmRecord record) {
    if (record.size() < kEkmRecordHead) return {};
    return EkmAttributes{record[kColourAt], record[kLayerAt], record[kGroupAt]};
}

std::optional<EkmLine> ekm_line(EkmRecord record) {
    if (record.size() < kEkmLineSize) return std::nullopt;
    const uint8_t* r = record.data();
    return EkmLine{ekm_record_attributes(record), get_point(r, kFirstPointAt), get_point(r, kSecondPointAt)};
}

std::optional<EkmCircle> ekm_circle(EkmRecord record) {
    if (record.size() < kEkmCircleSize) return std::nullopt;
    const uint8_t* r = record.data();
    return EkmCircle{ekm_record_attributes(record), get_point(r, kFirstPointAt),
                     get_point(r, kSecondPointAt), get_point(r, kThirdPointAt), get_f32(r, kRadiusAt)};
}

std::optional<EkmArc> ekm_arc(EkmRecord record) {
    if (record.size() < kEkmArcSize) return std::nullopt;
    const uint8_t* r = record.data();
    EkmArc arc;
    arc.attributes = ekm_record_attributes(record);
    arc.centre = get_point(r, kFirstPointAt);
    arc.first_axis = get_point(r, kSecondPointAt);
    arc.second_axis = get_point(r, kThirdPointAt);
    arc.radius_field = get_f32(r, kRadiusAt);
    arc.start_angle = get_f32(r, kStartAngleAt);
    arc.swept_angle = get_f32(r, kSweptAngleAt);
    arc.cos_half = get_f32(r, kCosHalfAt);
    arc.sin_half = get_f32(r, kSinHalfAt);
    return arc;
}

std::optional<EkmText> ekm_text(EkmRecord record) {
    if (record.size() < kEkmTextFixed + 1) return std::nullopt;
    const uint8_t* r = record.data();
    const size_t n = get_u16(r, kTextLengthAt);
    if (record.size() < kEkmTextFixed + n + 1) return std::nullopt;
    EkmText text;
    text.attributes = ekm_record_attributes(record);
    text.insertion = get_point(r, kFirstPointAt);
    text.baseline_end = get_point(r, kSecondPointAt);
    text.up = get_point(r, kThirdPointAt);
    text.text = get_text(r, kTextAt, n);
    return text;
}

uint8_t ekm_colour(int screen_colour) { return kColours[((screen_colour % 16) + 16) % 16]; }

uint8_t ekm_layer(int category) {
    for (const LayerCode& l : kLayers)
        if (l.category == category) return l.code;
    return kOtherLayer;
}

}  // namespace ravo
