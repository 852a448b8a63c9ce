// The graphics page in a terminal: what the terminal can show (asked once at
// start-up), and the bytes that show the page there: as an image of the
// kitty graphics protocol or a sixel image where the terminal shows those,
// as braille cells with the message rows as text otherwise.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display.h"
#include "platform/term_output.h"

namespace ravo {

// How the graphics page is shown: chosen from what the terminal can do, in
// this order, unless RAVO_GRAPHICS names one.
enum class TermImages { Chosen, Kitty, Sixel, Braille };

// RAVO_GRAPHICS: "kitty", "sixel" or "braille"; anything else (or unset)
// leaves the choice to the terminal's answers.
TermImages term_images_setting(const char* setting);

// What the terminal said about itself; zero sizes are unknown.
struct TermCaps {
    bool sixel = false;   // Primary Device Attributes list parameter 4
    int area_width = 0;   // text area in pixels (XTWINOPS 14 t)
    int area_height = 0;
    int cell_width = 0;   // character cell in pixels (XTWINOPS 16 t)
    int cell_height = 0;
    bool kitty = false;   // the kitty graphics query was answered OK
    TermImages wanted = TermImages::Chosen;
};

// The way the page is shown: the one wanted, else kitty images, sixel,
// braille, the first the terminal can show.
TermImages term_images(const TermCaps& caps);

// Text area size, cell size, the kitty graphics query, then the device
// attributes, which every terminal answers and answers last.
extern const std::string kTermCapsQuery;

// Takes the replies to the query from the front of `bytes` into `caps`,
// passing any other input (keys typed meanwhile) to `other`. Returns true
// once the device attributes reply has been read; bytes after it are left
// in `bytes`, and so is an unfinished sequence at the end.
bool term_caps_replies(std::string& bytes, TermCaps& caps, std::string& other);

// Sends the query and reads the replies for at most timeout_ms, so a
// terminal that does not answer costs that and no more. Input that is not
// a reply is handed back in `typed`.
TermCaps term_caps_query(int in, int out, int timeout_ms, std::string& typed);

// How the page sits on the terminal after the last frame.
struct TermLayout {
    TermImages images = TermImages::Braille;
    int columns = 0, rows = 0;         // terminal size in cells
    int image_width = 0, image_height = 0;  // an image: its size in terminal pixels
    int cell_width = 0, cell_height = 0;    // an image: terminal pixels a cell
};

class TermGraphics {
public:
    // Appends what brings the terminal to the graphics page: nothing when
    // neither the page nor the terminal changed since the last frame.
    void frame(const TermCaps& caps, int columns, int rows, ColourMode mode, std::string& out);
    // The screen was cleared, resized or given away: the next frame redraws.
    void invalidate();
    // Appends what takes the last frame's image away as the text page comes
    // back (a kitty image stays over the text until it is removed).
    void leave(std::string& out) const;
    // The page pixel under the 1-based mouse cell, into pointer.page_x/y.
    void map_pointer(PointerState& pointer, int column, int row) const;
    const TermLayout& layout() const { return layout_; }

private:
    void fit_image(const TermCaps& caps, int band);
    void sixel_frame(const TermCaps& caps, std::string& out);
    void kitty_frame(const TermCaps& caps, std::string& out);
    void braille_frame(ColourMode mode, std::string& out);

    bool valid_ = false;
    uint64_t version_ = 0;
    TermLayout layout_;
    std::vector<std::string> lines_;  // braille: the bytes of each row last sent
};

}  // namespace ravo
