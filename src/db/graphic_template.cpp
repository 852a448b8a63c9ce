#include "db/graphic_template.h"
#include "platform/context.h"

#include <cstring>

#include "values/bytes.h"
#include "db/model.h"

namespace ravo {
namespace {

// Colour of each drawing item in a new model; every item starts shown with
// size text "10".
constexpr uint8_t kItemColours[grec::kItemCount] = {
    3,                                                               // 0
    14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14,  // 1-16
    14, 14, 14, 14, 14,                                              // 17-21
    2, 1, 3, 7, 4, 4, 4, 3,                                          // 22-29
    14, 14, 3,                                                       // 30-32
};

struct RealDefault {
    int offset;  // in the graphic record
    float value;
};
constexpr RealDefault kRealDefaults[] = {
    {grec::kViewport + 8, 9.0f}, {grec::kViewport + 12, 6.0f},  // viewport 0, 0, 9, 6
    {grec::kWindow + 8, 9.0f},   {grec::kWindow + 12, 6.0f},    // window 0, 0, 9, 6
    {grec::kMarkerSize, 1.0f},   {grec::kEyeOffset, 100.0f},
};

struct WordDefault {
    int offset;
    int value;
};
constexpr WordDefault kWordDefaults[] = {
    {grec::kFirstPoint, 1},
    {grec::kLastPoint, 999},
    {grec::kTriadPosition, 1},
};

void put_item(uint8_t* record, int offset, uint8_t colour, size_t text_width) {
    record[offset] = colour;
    record[offset + 1] = 1;  // shown
    put_text(record, static_cast<size_t>(offset) + 2, text_width, "10");
}

void build(uint8_t* t) {
    std::memset(t, 0, kGraphicSettingsSize);
    put_text_padded(t, gset::kAdapterMarker, gset::kMarkerWidth, "");
    put_text_padded(t, gset::kSecondText, gset::kMarkerWidth, "");
    uint8_t* r = t + gset::kRecord;
    for (const WordDefault& w : kWordDefaults) put_i16(r, w.offset, w.value);
    for (const RealDefault& d : kRealDefaults) put_f32(r, d.offset, d.value);
    for (int i = 0; i < 9; ++i) put_f32(r, grec::kViewMatrix + 4 * i, grec::kYUpView[i]);
    for (int i = 0; i < grec::kItemCount; ++i)
        put_item(r, grec::kItems + grec::kItemSize * i, kItemColours[i], 4);
    // The two spare entries have 11 bytes between them: the second one's
    // size text has room for "10" and its NUL only.
    put_item(r, grec::kSpareItems, 3, 4);
    put_item(r, grec::kSpareItems + grec::kItemSize, 3, 3);
    for (int i = 0; i < 3; ++i) put_text_padded(r, grec::kUnusedTexts + 9 * i, 9, "");
}

struct TemplateState {
    uint8_t bytes[kGraphicSettingsSize];
    TemplateState() { build(bytes); }
};

TemplateState& state() {
    return context_state<TemplateState>();
}

}  // namespace

uint8_t* graphic_template() { return state().bytes; }

void reset_graphic_template() { build(state().bytes); }

}  // namespace ravo
