#include "platform/video.h"

#include <cstring>

#include "platform/context.h"

namespace ravo {
namespace {

// The page starts blank: spaces in light grey on black.
struct VideoState {
    uint8_t page[kPageBytes];
    int cursor_row = 0;
    int cursor_column = 0;
    bool monochrome = false;

    VideoState() {
        for (int i = 0; i < kPageBytes; i += 2) {
            page[i] = ' ';
            page[i + 1] = 0x07;
        }
    }
};

VideoState& video() { return context_state<VideoState>(); }

}  // namespace

uint8_t* video_page() { return video().page; }

void video_set_cursor(int row, int column) {
    video().cursor_row = row;
    video().cursor_column = column;
}

int video_cursor_row() { return video().cursor_row; }
int video_cursor_column() { return video().cursor_column; }

bool video_is_colour() { return !video().monochrome; }
void video_set_monochrome(bool monochrome) { video().monochrome = monochrome; }

}  // namespace ravo
