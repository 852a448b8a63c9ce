#include "graphics/graphic.h"
#include "platform/context.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "db/dbio.h"
#include "db/dbm.h"
#include "db/graphic_template.h"
#include "db/model.h"
#include "graphics/grafsub.h"
#include "graphics/hpgl.h"
#include "graphics/output.h"
#include "graphics/plot.h"
#include "graphics/plotsymb.h"
#include "graphics/primitives.h"
#include "graphics/svg.h"
#include "graphics/view.h"
#include "platform/kit.h"
#include "platform/text_format.h"
#include "core/settings.h"
#include "core/debug.h"
#include "core/program.h"
#include "tui/keys.h"
#include "tui/mainmenu.h"
#include "core/message.h"
#include "tui/mouse.h"
#include "core/report.h"

namespace ravo {
namespace {

constexpr uint16_t kMsgNoPipeRun = 12183;
constexpr uint16_t kMsgPlotting = 12182;
constexpr uint16_t kMsgOrbit = 14806;
constexpr uint16_t kMsgFirstCorner = 14853;
constexpr uint16_t kMsgSecondCorner = 14854;

// ---- menus ----------------------------------------------------------------------

struct ItemRow {
    char hot;
    uint16_t text_msg;
};

constexpr ItemRow kGraphicItems[] = {
    {'V', 12164}, {'Z', 12166}, {'N', 12168}, {'S', 12170}, {'X', 12172},
    {'I', 12174}, {'D', 12176}, {'E', 12178}, {'H', 12180},
};
constexpr ItemRow kViewItems[] = {{'I', 14800}, {'X', 14801}, {'Y', 14802}, {'Z', 14803}, {'O', 14804}};
constexpr ItemRow kAxisItems[] = {{'L', 14811}, {'R', 14812}, {'T', 14813}, {'B', 14814}, {'E', 14815}};
constexpr ItemRow kSymbolItems[] = {
    {'C', 14817}, {'N', 14819}, {'P', 14821}, {'A', 14823}, {'S', 14825}, {'V', 14827},
    {'R', 14829}, {'B', 14831}, {'G', 14833}, {'T', 14835}, {'F', 14837}, {'I', 14839},
    {'U', 14841}, {'W', 14843}, {'M', 14845}, {'H', 14847}, {'Q', 14849},
};

// A bar menu of items whose explanation is the message after their text.
std::vector<MenuEntry> bar_menu(std::span<const ItemRow> items, const char* topic) {
    std::vector<MenuEntry> menu(1);
    menu[0].width = static_cast<int16_t>(items.size());
    menu[0].position = 1;
    for (const ItemRow& row : items) {
        MenuEntry e;
        e.hot = row.hot;
        e.text_msg = row.text_msg;
        e.desc_msg = static_cast<uint16_t>(row.text_msg + 1);
        e.topic = topic;
        menu.push_back(e);
    }
    return menu;
}

struct GraphicState {
    std::vector<MenuEntry> graphic = bar_menu(kGraphicItems, "Plot");
    std::vector<MenuEntry> view = bar_menu(kViewItems, "View");
    std::vector<MenuEntry> axis = bar_menu(kAxisItems, "Axis");
    std::vector<MenuEntry> symbols = bar_menu(kSymbolItems, "HELP");
};

GraphicState& gst() {
    return context_state<GraphicState>();
}

int upper(int key) { return key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key; }

// ---- helpers -----------------------------------------------------------------------

bool has_pipe_run() {
    for (int l = 1; l <= line_count(); ++l)
        if (holds_point(l) && next_connected(l) != 0) return true;
    return false;
}

// Rebuilds the tables when the model changed since they were built.
bool tables_current() {
    const int changes = get_u16(model().global, gcr::kChanges);
    if (tables_built() && tables_change_count() == changes) return true;
    free_drawing_tables();
    return build_tables() == 0;
}

void fit_and_draw() {
    fit_to_drawn_range();
    draw_pass();
}

void redraw_all() {
    clear_screen(0);
    build_tables();
    fit_and_draw();
}

// The pointer's step count for a key the mouse made, else the given step.
int key_steps(int key, int otherwise) { return mouse_key() != 0 && mouse_key() == key ? mouse_steps() : otherwise; }

// ---- names and axis -------------------------------------------------------------------

void names_key() {
    GraphicSettings g = graphic_settings();
    const int state = g.item_shown(kItemNames);
    transfer_mode(kKitXor);
    draw_point_names(state);
    transfer_mode(kKitReplace);
    const int next = names_with_full_stop() ? (state + 1) % 4 : (state == 0 ? 2 : 0);
    g.set_item_shown(kItemNames, next);
}

void draw_triad_xor() {
    transfer_mode(kKitXor);
    draw_axis_triad();
    transfer_mode(kKitReplace);
}

void axis_menu() {
    const int key = upper(menu_bar(gst().axis.data()));
    GraphicSettings g = graphic_settings();
    const char* corners = "LRTB";
    const char* at = key > 0 && key < 256 ? std::strchr(corners, key) : nullptr;
    if (key == 'E') {
        draw_triad_xor();
        g.set_item_shown(kItemAxis, 0);
        return;
    }
    if (!at) return;
    draw_triad_xor();
    const int corner = static_cast<int>(at - corners) + 1;
    g.set_item_shown(kItemAxis, corner);
    g.set_triad_position(corner);
    draw_triad_xor();
}

// ---- view and orbit ---------------------------------------------------------------------

void build_outline() {
    std::span<PointEntry> points = point_table();
    for (PointEntry& e : points) e.flag = 0;
    for (const std::vector<int>& run : pipe_runs()) {
        for (int l : run)
            if (holds_point(l) && db_ptr(line_row(l))[0] == kBendPointLine) points[l].flag = 1;
        points[run.front()].flag = -1;
        points[run.back()].flag = 1;
    }
}

vec3 orbit_centre() {
    const int current = get_i16(model().screen, scr::kCurrentLine);
    if (holds_point(current)) return line_point(current);
    if (!pipe_runs().empty()) return line_point(pipe_runs().front().front());
    return {};
}

void draw_outline() {
    GraphicSettings g = graphic_settings();
    std::span<PointEntry> points = point_table();
    clear_screen(-1);
    set_drawing_colour(g.item_colour(kItemPipes));
    set_line_width(1);
    auto outlined = [&](size_t l) { return points[l].flag != 0 && in_drawn_range(static_cast<int>(l)); };
    if (g.perspective()) {
        float most = -kFarAway, least = kFarAway;
        for (size_t l = 1; l < points.size(); ++l) {
            if (!outlined(l)) continue;
            const float d = rotate_point(line_point(static_cast<int>(l)), false).depth;
            most = std::max(most, d);
            least = std::min(least, d);
        }
        g.set_real(grec::kDepths, 0, most);
        g.set_real(grec::kDepths, 1, least);
        setup_perspective(orbit_centre(), g.eye_offset());
    }
    float x1 = kFarAway, y1 = kFarAway, x2 = -kFarAway, y2 = -kFarAway;
    for (size_t l = 1; l < points.size(); ++l) {
        if (!outlined(l)) continue;
        const ViewDepth v = rotate_point(line_point(static_cast<int>(l)), true);
        points[l].x = v.x;
        points[l].y = v.y;
        x1 = std::min(x1, v.x);
        y1 = std::min(y1, v.y);
        x2 = std::max(x2, v.x);
        y2 = std::max(y2, v.y);
    }
    if (x1 > x2) x1 = y1 = x2 = y2 = 0;
    fit_window(x1, y1, x2, y2);
    for (size_t l = 1; l < points.size(); ++l) {
        if (!outlined(l)) continue;
        const vec2 p{points[l].x, points[l].y};
        points[l].flag < 0 ? move(p) : line(p);
    }
    draw_axis_triad();
    write_message(1, 0, msg_text(kMsgOrbit));
}

// One orbit key: false when the orbit ends.
bool orbit_key(int key) {
    GraphicSettings g = graphic_settings();
    const bool slow = debug_on("slow");
    const double big = slow ? 1.0 : 15.0;
    const double small = key_steps(key, 3) / (slow ? 15.0 : 1.0);
    switch (key) {
    case key::Enter:
    case key::Escape: return false;
    case '+':
        g.set_perspective(1);
        g.set_eye_offset(g.eye_offset() / 1.1f);
        break;
    case '-':
        g.set_perspective(1);
        g.set_eye_offset(g.eye_offset() * (slow ? 1.01f : 1.1f));
        break;
    case '/': g.set_perspective(0); break;
    case '8': tilt_view(big); break;
    case '2': tilt_view(-big); break;
    case key::Up: tilt_view(small); break;
    case key::Down: tilt_view(-small); break;
    case '4': turn_view(big); break;
    case '6': turn_view(-big); break;
    case key::Left: turn_view(small); break;
    case key::Right: turn_view(-small); break;
    default: break;
    }
    return true;
}

void orbit() {
    GraphicSettings g = graphic_settings();
    g.set_preset_view(0);
    g.set_roll_flag(0);
    g.set_real(grec::kRoll, 0.0f);
    build_outline();
    do draw_outline();
    while (orbit_key(getkey()));
}

void view_menu() {
    const int key = upper(menu_bar(gst().view.data()));
    switch (key) {
    case 'I': choose_preset(0); break;
    case 'X': choose_preset(1); break;
    case 'Y': choose_preset(2); break;
    case 'Z': choose_preset(3); break;
    case 'O': orbit(); break;
    default: return;
    }
    redraw_all();
}

// ---- zoom ------------------------------------------------------------------------------

struct Window {
    float x1, y1, x2, y2;
};

Window current_window() {
    const GraphicSettings g = graphic_settings();
    return {g.real(grec::kWindow, 0), g.real(grec::kWindow, 1), g.real(grec::kWindow, 2), g.real(grec::kWindow, 3)};
}

// The window two corners propose: the fit of the view without its margin.
Window proposed_window(vec2 a, vec2 b) {
    const GraphicSettings g = graphic_settings();
    const double vw = g.real(grec::kViewport, 2) - g.real(grec::kViewport, 0);
    const double vh = g.real(grec::kViewport, 3) - g.real(grec::kViewport, 1);
    const double s = std::max(std::fabs(b.x - a.x) / vw + 0.000001, std::fabs(b.y - a.y) / vh + 0.000001);
    const double xs = static_cast<double>(a.x) + b.x, ys = static_cast<double>(a.y) + b.y;
    return {static_cast<float>((xs * 0.999999 - vw * s) * 0.5), static_cast<float>((ys * 0.999999 - vh * s) * 0.5),
            static_cast<float>((xs * 1.000001 + vw * s) * 0.5), static_cast<float>((ys * 1.000001 + vh * s) * 0.5)};
}

// Moves a corner by a key; false for Enter (accept), and sets escaped for
// Escape. Other keys beep.
bool corner_key(int key, vec2& corner, float px, float py, const Window& w, bool& escaped) {
    escaped = false;
    const float s = static_cast<float>(key_steps(key, 10));
    switch (key) {
    case key::Enter: return false;
    case key::Escape: escaped = true; return false;
    case '2': corner.y -= 40 * py; break;
    case '8': corner.y += 40 * py; break;
    case '4': corner.x -= 40 * px; break;
    case '6': corner.x += 40 * px; break;
    case key::Down: corner.y -= s * py; break;
    case key::Up: corner.y += s * py; break;
    case key::Left: corner.x -= s * px; break;
    case key::Right: corner.x += s * px; break;
    default: beep(); return true;
    }
    corner.x = std::clamp(corner.x, w.x1, w.x2);
    corner.y = std::clamp(corner.y, w.y1, w.y2);
    return true;
}

void zoom() {
    const Window w = current_window();
    const float px = (w.x2 - w.x1) / static_cast<float>(screen_largest_x());
    const float py = (w.y2 - w.y1) / static_cast<float>(screen_largest_y());
    blank_message_row(1);
    blank_message_row(2);
    write_message(1, 0, msg_text(kMsgFirstCorner));
    vec2 first{(w.x1 + w.x2) / 2, (w.y1 + w.y2) / 2};
    cursor_move(first);
    cursor_show();
    mouse_mode(mouse::Graphics);  // the pointer's fine steps for the corners
    bool escaped = false;
    while (corner_key(getkey(), first, px, py, w, escaped)) cursor_move(first);
    cursor_hide();
    if (escaped) {
        mouse_restore();
        return;
    }

    blank_message_row(1);
    write_message(1, 0, msg_text(kMsgSecondCorner));
    vec2 second{first.x + 5 * px + 0.000001f, first.y + 5 * py + 0.000001f};
    Window proposed = proposed_window(first, second);
    rubber_box(kRubberShow, {proposed.x1, proposed.y1}, {proposed.x2, proposed.y2});
    while (corner_key(getkey(), second, px, py, w, escaped)) {
        proposed = proposed_window(first, second);
        rubber_box(kRubberShow, {proposed.x1, proposed.y1}, {proposed.x2, proposed.y2});
    }
    rubber_box(kRubberRemove, {}, {});
    mouse_restore();
    if (escaped) return;

    GraphicSettings g = graphic_settings();
    g.set_zoom_flag(1);
    const float zw[4] = {proposed.x1, proposed.y1, proposed.x2, proposed.y2};
    for (int i = 0; i < 4; ++i) g.set_real(grec::kZoomWindow, i, zw[i]);
    fit_window(proposed.x1, proposed.y1, proposed.x2, proposed.y2);
    clear_screen(0);
    draw_pass();
}

// ---- whole range, print --------------------------------------------------------------------

void initial() {
    GraphicSettings g = graphic_settings();
    g.set_first_point(1);
    g.set_last_point(kLineLimit);
    g.set_zoom_flag(0);
    clear_screen(0);
    if (g.roll_flag()) {
        g.set_roll_flag(0);
        build_tables();
    }
    fit_and_draw();
}

std::string version_line() {
    const std::string time = time_stamp().substr(0, 5);
    return format_text("%s version %s %s%12s%s %s", std::string(kProductName).c_str(),
                       std::string(kVersionText).c_str(), settings().company_name.c_str(), "",
                       date_stamp().c_str(), time.c_str());
}

std::string first_title() { return get_text(model().global, gcr::kTitles[0], gcr::kTitleWidth); }

void print() {
    blank_message_row(1);
    blank_message_row(2);
    write_message(1, 0, version_line());
    write_message(2, 0, first_title());
    print_screen();
}

// ---- symbols and dimensions -----------------------------------------------------------------

// The drawing items a Symbols menu letter switches: the point markers, or
// the kinds of that letter (Q: frequencies and spectra together).
std::vector<int> items_of_letter(int letter) {
    if (letter == 'P') return {kItemPoints};
    std::vector<int> items;
    for (const SymbolKind& k : symbol_kinds())
        if (k.key == letter) items.push_back(k.item);
    return items;
}

// Every item of the Symbols menu.
std::vector<int> symbol_menu_items() {
    std::vector<int> items{kItemPoints};
    for (const SymbolKind& k : symbol_kinds()) items.push_back(k.item);
    return items;
}

// Draws an item in exclusive-or mode, which adds it to the drawing or
// takes it away again.
void draw_item_xor(int item) {
    transfer_mode(kKitXor);
    if (item == kItemPoints)
        draw_point_markers();
    else
        draw_kind(drawing_tables(), item);
    transfer_mode(kKitReplace);
}

void symbols_menu() {
    for (;;) {
        const int key = upper(menu_bar(gst().symbols.data()));
        if (key == key::Escape) return;
        GraphicSettings g = graphic_settings();
        if (key == 'C' || key == 'N') {
            const bool on = key == 'C';
            for (int item : symbol_menu_items()) {
                if ((g.item_shown(item) != 0) == on) continue;
                draw_item_xor(item);
                g.set_item_shown(item, on ? 1 : 0);
            }
            continue;
        }
        for (int item : items_of_letter(key)) {
            draw_item_xor(item);
            g.set_item_shown(item, g.item_shown(item) ? 0 : 1);
        }
    }
}

void dimensions_key() {
    if (program().number != kProgramNumber) return;
    transfer_mode(kKitXor);
    draw_dimensions(drawing_tables());
    transfer_mode(kKitReplace);
    GraphicSettings g = graphic_settings();
    g.set_item_shown(kItemDimensions, g.item_shown(kItemDimensions) ? 0 : 1);
}

// ---- plot -----------------------------------------------------------------------------------

// The plot key: the plot file is opened first, so that a file that cannot
// be created is reported before the drawing starts (the screen is still
// drawn); the plot then gets the draw pass of its own.
void plot_key() { plot_to(model_name_trimmed() + ".hp"); }

}  // namespace

void plot_to(const std::string& file) {
    hp_open_file(file);
    clear_screen(0);
    write_highlighted_message(1, 0, std::string(msg_text(kMsgPlotting)) + model_name_trimmed() + ".HP");
    wait_seconds(3);
    plot_window();
}

namespace {

// ---- the menu loop -----------------------------------------------------------------------

void menu_loop() {
    for (;;) {
        const int key = upper(menu_bar(gst().graphic.data()));
        switch (key) {
        case key::Escape: return;
        case 'V': view_menu(); break;
        case 'Z': zoom(); break;
        case 'N': names_key(); break;
        case 'X': axis_menu(); break;
        case 'I': initial(); break;
        case 'E':
            print();
            blank_message_row(1);
            break;
        case 'S': symbols_menu(); break;
        case 'D': dimensions_key(); break;
        case 'H':
            plot_key();
            blank_message_row(1);
            break;
        default: break;
        }
    }
}

}  // namespace

void plot_window() {
    const ViewBox extent = plot_extent();
    hp_set_extent(extent.x1, extent.y1, extent.x2, extent.y2);
    const GraphicSettings g = graphic_settings();
    hp_setup(g.real(grec::kWindow, 0), g.real(grec::kWindow, 1), g.real(grec::kWindow, 2),
             g.real(grec::kWindow, 3));
    draw_pass();
    const std::string version = version_line(), title = first_title();
    blank_message_row(1);
    blank_message_row(2);
    write_message(1, 0, version);
    write_message(2, 0, title);
    hp_title(1, 0, version);
    hp_title(2, 0, title);
    hp_close();
}

bool show_drawing() {
    detect_adapter();
    if (!has_pipe_run()) {
        note_box("%s", msg_text(kMsgNoPipeRun));
        return false;
    }
    recount();
    repair_graphic_record();
    if (!tables_current()) return false;
    if (enter_graphics() != 0) return false;
    fit_and_draw();
    return true;
}

void show_graphic_menu() { menu_bar_show(gst().graphic.data()); }

int graphic_command() {
    if (!show_drawing()) return 0;
    menu_loop();
    leave_graphics();
    return 0;
}

}  // namespace ravo
