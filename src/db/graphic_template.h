// The graphic settings block of the model (512 bytes: adapter fields, then the
// stored graphic record) and the template from which new models take it.
// The device set-up writes the adapter fields into the template as well, and
// the Z-up configuration switch gives the template its view rotation.
#pragma once

#include <cstdint>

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

// The template of the 512-byte settings block that a new model copies.
uint8_t* graphic_template();
// The template back to the program's defaults (start of a run, tests).
void reset_graphic_template();

}  // namespace ravo
