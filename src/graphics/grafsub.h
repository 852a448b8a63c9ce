// The graphics device: the adapter table and its selection, the screen font,
// entering and leaving the graphics screen with its drawing area and two
// message rows, drawing colours, the message-row texts and print screen.
#pragma once

#include <string_view>

namespace ravo {

// One adapter: the configuration keywords and the Adapter screen letters that
// choose it (empty / 0 where there is none), its device code and colours.
struct AdapterRow {
    const char* keywords[2];
    char letters[2];
    int device;
    int colours;
};

// The adapter of a configuration keyword or of an Adapter screen letter
// (either case), nullptr when none has it.
const AdapterRow* adapter_by_keyword(std::string_view keyword);
const AdapterRow* adapter_by_letter(char letter);

// Initialises the kit for the device and writes "Yes", the reserved word,
// the screen limits and the colour count into the model's settings block and
// into the template.
void select_adapter(int device, int colours);

// The adapter that detection rules choose for a kit detection result.
struct DetectedAdapter {
    int device;
    int colours;
};
DetectedAdapter detection_rule(int result, DetectedAdapter previous);
// Selects the detected adapter when the model's adapter marker is blank.
void detect_adapter();
bool adapter_configured();

// Loads SYSTEM<n>.FNT as the screen font; on failure the error box and the
// previous font stays.
void load_font(int n);

// The adapter and font chosen by configuration keywords (start-up).
void apply_configured_adapter();

// Switches to the graphics screen: 0, or 1 (after the error box) when no
// adapter is configured.
int enter_graphics();
void leave_graphics();
bool graphics_active();

// Mode 0 erases the screen and outlines the drawing area, -1 only erases.
void clear_screen(int mode);

void set_drawing_colour(int c);
void set_label_colour(int c);

// Message rows 1 (top) and 2; 10 when the menu text colour is 0.
int write_message(int row, int column, std::string_view text);
int write_highlighted_message(int row, int column, std::string_view text);
// Blanks a message row (largest x / 8 + 1 blanks from column 0).
void blank_message_row(int row);

void print_screen();

// Derived sizes of the current adapter.
int cell_width();
int cell_height();
int screen_largest_x();
int screen_largest_y();
int screen_colours();
// Top pixel row of the drawing area.
int drawing_area_top();

}  // namespace ravo
