#include "platform/video.h"

#include <cstring>

namespace ravo {
namespace {

struct VideoState {
    uint8_t page[kPageBytes];
    int cursor_row = 0;
    int cursor_column = 0;
    bool monochrome = false;
};

VideoState& video() {
    static VideoState state = [] {
        VideoState s;
        for (int i = 0; i < kPageBytes; i += 2) {
            s.page[i] = ' ';
            s.page[i + 1] = 0x07;
        }
        return s;
    }();
    return state;
}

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

void video_reset() {
    VideoState& v = video();
    for (int i = 0; i < kPageBytes; i += 2) {
        v.page[i] = ' ';
        v.page[i + 1] = 0x07;
    }
    v.cursor_row = 0;
    v.cursor_column = 0;
    v.monochrome = false;
}

}  // namespace ravo
