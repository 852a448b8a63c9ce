// The graphic settings block of the model (512 bytes: adapter fields, then the
// stored graphic record) and the template from which new models take it.
// The device set-up writes the adapter fields into the template as well, and
// the Z-up configuration switch gives the template its view rotation.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "values/bytes.h"

namespace ravo {

// Offsets in the 512-byte settings block.
namespace gset {
constexpr int kAdapterMarker = 0;   // 13 bytes: "Yes" once an adapter is chosen
constexpr int kMarkerWidth = 13;
constexpr int kSecondText = 13;     // 13 bytes, unused
constexpr int kAdapterWord = 28;    // set to 0 when an adapter is chosen
constexpr int kLargestX = 30;
constexpr int kLargestY = 32;
constexpr int kColourCount = 34;
constexpr int kRecord = 36;         // the graphic record
}  // namespace gset

// Offsets in the graphic record (add gset::kRecord for the settings block).
namespace grec {
constexpr int kDrawColour = 0;
constexpr int kLabelColour = 2;
constexpr int kFirstPoint = 4;
constexpr int kLastPoint = 6;
constexpr int kTriadPosition = 8;
constexpr int kViewport = 10;       // 4 reals
constexpr int kWindow = 26;         // 4 reals
constexpr int kWindowScale = 42;
constexpr int kUnitsPerPixel = 46;  // 2 reals
constexpr int kPen = 62;            // 2 reals
constexpr int kMessagePen = 70;     // 2 words
constexpr int kTextCell = 74;       // 3 reals: column width, row height, symbol unit
constexpr int kPresetView = 86;
constexpr int kViewMatrix = 88;     // 9 reals, row by row
constexpr int kItems = 125;         // 33 drawing items of 6 bytes
constexpr int kItemSize = 6;        // colour, shown, size text (4 bytes)
constexpr int kItemCount = 33;
constexpr int kSpareItems = 323;    // two more item-shaped entries, 11 bytes
constexpr int kMarkerSize = 334;
constexpr int kUnusedTexts = 338;   // 3 x 9 bytes
constexpr int kRollFlag = 365;
constexpr int kRoll = 366;          // 3 reals: angle, cosine, sine
constexpr int kZoomFlag = 378;
constexpr int kZoomWindow = 380;    // 4 reals
constexpr int kFitExtent = 396;     // 4 reals
constexpr int kPerspective = 412;
constexpr int kEyeOffset = 414;
constexpr int kDepths = 418;        // greatest, least
constexpr int kPerspectiveCentre = 426;
constexpr int kEye = 434;           // depth, distance
constexpr int kLimits = 442;        // far, near

// The isometric view rotations for a vertical Y axis and a vertical Z axis.
constexpr float kYUpView[9] = {0.70711f,  0.0f,     -0.70711f,  //
                               -0.40825f, 0.8165f,  -0.40825f,  //
                               0.57735f,  0.57735f, 0.57735f};
constexpr float kZUpView[9] = {-0.70711f, 0.70711f,  0.0f,     //
                               -0.40825f, -0.40825f, 0.8165f,  //
                               0.57735f,  0.57735f,  0.57735f};
}  // namespace grec


// Drawing items: colour, shown, size text (3 characters and NUL).
constexpr int kItemSizeTextWidth = 4;
constexpr int kItemPoints = 0;
constexpr int kItemAxis = 22;
constexpr int kItemNames = 24;
constexpr int kItemPipes = 25;
constexpr int kItemDimensions = 29;

// A view over the 512-byte settings block of a model (or the template): the
// adapter fields and the graphic record's fields by name.
class GraphicSettings {
public:
    explicit GraphicSettings(uint8_t* block) : p_(block) {}
    uint8_t* bytes() const { return p_; }
    uint8_t* record() const { return p_ + gset::kRecord; }

    std::string adapter_marker() const { return get_text(p_, gset::kAdapterMarker, gset::kMarkerWidth); }
    void set_adapter_marker(std::string_view t) { put_text(p_, gset::kAdapterMarker, gset::kMarkerWidth, t); }
    int adapter_word() const { return get_i16(p_, gset::kAdapterWord); }
    void set_adapter_word(int v) { put_i16(p_, gset::kAdapterWord, v); }
    int largest_x() const { return get_i16(p_, gset::kLargestX); }
    void set_largest_x(int v) { put_i16(p_, gset::kLargestX, v); }
    int largest_y() const { return get_i16(p_, gset::kLargestY); }
    void set_largest_y(int v) { put_i16(p_, gset::kLargestY, v); }
    int colour_count() const { return get_i16(p_, gset::kColourCount); }
    void set_colour_count(int v) { put_i16(p_, gset::kColourCount, v); }

    int word(int off) const { return get_i16(record(), off); }
    void set_word(int off, int v) { put_i16(record(), off, v); }
    float real(int off) const { return get_f32(record(), off); }
    void set_real(int off, float v) { put_f32(record(), off, v); }
    // Element i of a field of several reals.
    float real(int off, int i) const { return real(off + 4 * i); }
    void set_real(int off, int i, float v) { set_real(off + 4 * i, v); }

    int draw_colour() const { return word(grec::kDrawColour); }
    void set_draw_colour(int c) { set_word(grec::kDrawColour, c); }
    int label_colour() const { return word(grec::kLabelColour); }
    void set_label_colour(int c) { set_word(grec::kLabelColour, c); }
    int first_point() const { return word(grec::kFirstPoint); }
    void set_first_point(int n) { set_word(grec::kFirstPoint, n); }
    int last_point() const { return word(grec::kLastPoint); }
    void set_last_point(int n) { set_word(grec::kLastPoint, n); }
    int triad_position() const { return word(grec::kTriadPosition); }
    void set_triad_position(int n) { set_word(grec::kTriadPosition, n); }
    int preset_view() const { return word(grec::kPresetView); }
    void set_preset_view(int n) { set_word(grec::kPresetView, n); }
    float matrix(int i) const { return real(grec::kViewMatrix, i); }  // row-major, 0 … 8
    void set_matrix(int i, float v) { set_real(grec::kViewMatrix, i, v); }
    float marker_size() const { return real(grec::kMarkerSize); }
    void set_marker_size(float v) { set_real(grec::kMarkerSize, v); }
    int roll_flag() const { return record()[grec::kRollFlag]; }
    void set_roll_flag(int f) { record()[grec::kRollFlag] = static_cast<uint8_t>(f); }
    int zoom_flag() const { return word(grec::kZoomFlag); }
    void set_zoom_flag(int f) { set_word(grec::kZoomFlag, f); }
    int perspective() const { return word(grec::kPerspective); }
    void set_perspective(int f) { set_word(grec::kPerspective, f); }
    float eye_offset() const { return real(grec::kEyeOffset); }
    void set_eye_offset(float v) { set_real(grec::kEyeOffset, v); }

    // Drawing item i (0 … 32).
    int item_colour(int i) const { return record()[item(i)]; }
    void set_item_colour(int i, int c) { record()[item(i)] = static_cast<uint8_t>(c); }
    int item_shown(int i) const { return record()[item(i) + 1]; }
    void set_item_shown(int i, int v) { record()[item(i) + 1] = static_cast<uint8_t>(v); }
    std::string item_size_text(int i) const { return get_text(record(), item(i) + 2, kItemSizeTextWidth); }

private:
    static size_t item(int i) { return static_cast<size_t>(grec::kItems + grec::kItemSize * i); }
    uint8_t* p_;
};

// The template of the 512-byte settings block that a new model copies.
uint8_t* graphic_template();
// The template back to the program's defaults (start of a run, tests).
void reset_graphic_template();

}  // namespace ravo
