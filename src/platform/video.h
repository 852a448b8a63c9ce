// The text page: 25 rows of 80 cells, each a code page 437 character byte
// followed by its attribute byte, exactly as a PC colour adapter keeps them
// at segment B800. The console writes these bytes; the display shows them.
#pragma once

#include <cstdint>

namespace ravo {

constexpr int kScreenRows = 25;
constexpr int kScreenCols = 80;
constexpr int kPageBytes = kScreenRows * kScreenCols * 2;

// The active text page (kPageBytes bytes).
uint8_t* video_page();

// The hardware cursor; row 25 / column 81 hides it.
void video_set_cursor(int row, int column);
int video_cursor_row();
int video_cursor_column();

// The equipment word's display type: colour unless a setting says monochrome.
bool video_is_colour();
void video_set_monochrome(bool monochrome);

}  // namespace ravo
