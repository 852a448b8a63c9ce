#include "graphics/grafsub.h"
#include "platform/context.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "db/graphic_template.h"
#include "db/model.h"
#include "graphics/view.h"
#include "platform/kit.h"
#include "core/alloc.h"
#include "core/settings.h"
#include "tui/console.h"
#include "tui/fkey.h"
#include "core/message.h"
#include "tui/mouse.h"
#include "core/report.h"

namespace ravo {
namespace {

constexpr uint16_t kMsgPrintFailed = 12000;
constexpr int kFontBufferSize = 6000;
constexpr int kItemMessageRows = 23;  // the colour of the message rows' texts

// Configuration keywords and Adapter screen letters, one row per adapter.
constexpr AdapterRow kAdapters[] = {
    {{"CGA", "CGA2"}, {'2', 0}, 6, 2},
    {{"CGA4", nullptr}, {'4', 0}, 4, 4},
    {{"EGA", "EGAHIGH"}, {'I', 0}, 560, 16},
    {{"EGALOW", nullptr}, {'L', 0}, 528, 16},
    {{nullptr, nullptr}, {'3', 0}, 561, 2},
    {{"VGA", nullptr}, {'V', 0}, 562, 16},
    {{"MCGA", nullptr}, {'1', 'M'}, 563, 2},
    {{"hercules", "herc"}, {'H', 0}, 8, 2},
    {{"AT&T", nullptr}, {'A', 0}, 128, 2},
    {{"DEB", nullptr}, {'D', 0}, 130, 16},
    {{"ATI800", nullptr}, {0, 0}, 533, 16},
    {{"ATI1024", nullptr}, {0, 0}, 535, 16},
    {{"WYSEHIGH", nullptr}, {0, 0}, 64, 2},
    {{"WYSEMED", nullptr}, {0, 0}, 65, 2},
    {{"WYSELOW", nullptr}, {0, 0}, 66, 2},
};

// The detection rules, tried in order on the low byte L and high byte H of
// the kit's detection result; the first that holds chooses.
struct DetectionRule {
    bool (*holds)(int r, int l, int h);
    DetectedAdapter (*choose)(int l, int h);
};
constexpr DetectionRule kDetectionRules[] = {
    {[](int r, int, int) { return (r & 0x208) == 0x208 || (r & 0x204) == 0x204; },
     [](int l, int) { return (l & 0x30) == 0x10 ? DetectedAdapter{512, 2} : DetectedAdapter{560, 16}; }},
    {[](int, int, int h) { return (h & 2) != 0; },
     [](int l, int h) {
         if (h & 1) return (l & 0x10) ? DetectedAdapter{563, 2} : DetectedAdapter{562, 16};
         if ((l & 0x30) == 0x10) return DetectedAdapter{512, 2};
         if ((l & 0x30) == 0x30 && (l & 0xC0) != 0) return DetectedAdapter{560, 16};
         return DetectedAdapter{528, 16};
     }},
    {[](int, int l, int) { return (l & 0x80) != 0; },
     [](int l, int) { return (l & 1) ? DetectedAdapter{130, 16} : DetectedAdapter{128, 2}; }},
    {[](int, int, int h) { return (h & 0x40) != 0; }, [](int, int) { return DetectedAdapter{16384, 2}; }},
    {[](int, int l, int) { return (l & 0x04) != 0; }, [](int, int) { return DetectedAdapter{6, 2}; }},
    {[](int, int l, int) { return (l & 0x08) != 0; }, [](int, int) { return DetectedAdapter{8, 2}; }},
    {[](int, int l, int) { return (l & 0x10) != 0; },
     [](int l, int) { return (l & 2) ? DetectedAdapter{19, 16} : DetectedAdapter{16, 2}; }},
    {[](int, int, int h) { return (h & 0x04) != 0; }, [](int, int) { return DetectedAdapter{1024, 16}; }},
    {[](int, int, int h) { return (h & 0x20) != 0; }, [](int, int) { return DetectedAdapter{8192, 16}; }},
    {[](int, int, int h) { return (h & 0x01) != 0; }, [](int, int) { return DetectedAdapter{256, 2}; }},
    {[](int, int, int h) { return (h & 0x08) != 0; },
     [](int l, int) { return (l & 1) ? DetectedAdapter{2049, 4} : DetectedAdapter{2048, 2}; }},
    {[](int, int l, int) { return (l & 0x20) != 0; }, [](int, int) { return DetectedAdapter{32, 16}; }},
    {[](int, int l, int) { return (l & 0x40) != 0; }, [](int, int) { return DetectedAdapter{66, 2}; }},
    {[](int, int l, int) { return (l & 0x02) != 0; }, [](int, int) { return DetectedAdapter{2, 2}; }},
};

struct GrafState {
    bool active = false;
    DetectedAdapter last_detected{0, 2};
    TracedArray<uint8_t> font;  // the current font's bytes, or none (the kit's own)
    int font_length = 0;
};

GrafState& gs() {
    return context_state<GrafState>();
}

void write_adapter_fields(uint8_t* block, int colours) {
    GraphicSettings g(block);
    const KitLimits limits = kit_screen_limits();
    g.set_adapter_marker("Yes");
    g.set_adapter_word(0);
    g.set_largest_x(limits.x);
    g.set_largest_y(limits.y);
    g.set_colour_count(colours);
}

// The kit's page must have the size the model's settings block names (a
// model saved on another adapter): the adapter of that size is initialised,
// and with none of that size the detected adapter is selected.
void match_kit_to_block() {
    const GraphicSettings g = graphic_settings();
    const KitLimits now = kit_screen_limits();
    if (now.x == g.largest_x() && now.y == g.largest_y() && kit_current_device().colours == g.colour_count())
        return;
    for (const AdapterRow& a : kAdapters) {
        const KitDevice d = kit_device(a.device);
        if (d.width - 1 == g.largest_x() && d.height - 1 == g.largest_y() && a.colours == g.colour_count()) {
            kit_init(a.device);
            if (gs().font) kit_use_font(gs().font.get(), gs().font_length);
            return;
        }
    }
    const DetectedAdapter d = detection_rule(kit_detect(), gs().last_detected);
    select_adapter(d.device, d.colours);
}

bool marker_blank(const std::string& marker) {
    return std::all_of(marker.begin(), marker.end(), [](char c) { return c == ' '; });
}

KitRect drawing_area() { return kit_rect(0, 0, screen_largest_x(), drawing_area_top()); }
KitRect whole_screen() { return kit_rect(0, 0, screen_largest_x(), screen_largest_y()); }

int message_colour() {
    const int c = graphic_settings().item_colour(kItemMessageRows);
    if (c != 0 && screen_colours() == 2) return 1;
    return c;
}

int message(int row, int column, std::string_view text, int text_mode) {
    const int colour = message_colour();
    if (colour == 0) return 10;
    GraphicSettings g = graphic_settings();
    kit_clip_rect(whole_screen());
    const int y = cell_height() * (1 - row) + screen_largest_y() - cell_height() / 2 - 3;
    const int x = column * cell_width();
    kit_move_to(x, y);
    g.set_word(grec::kMessagePen, x);
    g.set_word(grec::kMessagePen + 2, y);
    kit_pen_colour(colour);
    kit_text_transfer_mode(text_mode);
    // A loaded font taller than the row (font 48 on a 400-line page) would
    // overprint the other row: the message takes the largest font that fits.
    const bool too_tall = kit_font_metrics().height > cell_height();
    if (too_tall) kit_use_cell_font();
    kit_draw_string(text);
    if (too_tall && gs().font) kit_use_font(gs().font.get(), gs().font_length);
    kit_text_transfer_mode(kKitXor);
    kit_pen_colour(g.draw_colour());
    kit_clip_rect(drawing_area());
    return 0;
}

int stored_colour(int c) { return (screen_colours() == 2 && c != 0) ? 1 : c; }

}  // namespace

const AdapterRow* adapter_by_keyword(std::string_view keyword) {
    auto same = [](std::string_view a, std::string_view b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
               });
    };
    for (const AdapterRow& a : kAdapters)
        for (const char* k : a.keywords)
            if (k && same(k, keyword)) return &a;
    return nullptr;
}

const AdapterRow* adapter_by_letter(char letter) {
    const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    if (up == 0) return nullptr;
    for (const AdapterRow& a : kAdapters)
        for (char l : a.letters)
            if (l != 0 && l == up) return &a;
    return nullptr;
}

void select_adapter(int device, int colours) {
    kit_init(device);
    if (gs().font) kit_use_font(gs().font.get(), gs().font_length);
    write_adapter_fields(model().graphic, colours);
    write_adapter_fields(graphic_template(), colours);
}

DetectedAdapter detection_rule(int result, DetectedAdapter previous) {
    const int l = result & 0xFF, h = (result >> 8) & 0xFF;
    for (const DetectionRule& rule : kDetectionRules)
        if (rule.holds(result, l, h)) return rule.choose(l, h);
    return previous;
}

bool adapter_configured() { return !marker_blank(graphic_settings().adapter_marker()); }

void detect_adapter() {
    if (adapter_configured()) return;
    gs().last_detected = detection_rule(kit_detect(), gs().last_detected);
    select_adapter(gs().last_detected.device, gs().last_detected.colours);
}

// A font the kit takes replaces the one before it, which is released then.
void load_font(int n) {
    TracedArray<uint8_t> buffer = traced_malloc<uint8_t>(kFontBufferSize);
    if (!buffer) return;
    char name[32];
    std::snprintf(name, sizeof name, "SYSTEM%d.FNT", n);
    int result = kit_read_file(name, buffer.get(), kFontBufferSize);
    if (result > 0) {
        const int used = kit_use_font(buffer.get(), result);
        if (used == 0) {
            gs().font = std::move(buffer);
            gs().font_length = result;
            return;
        }
        kit_query_error();
        result = used;
    }
    buffer.reset();
    err_box("Font loading error, code = %d", result);
}

void apply_configured_adapter() {
    const Settings& s = settings();
    if (s.adapter_device != 0) select_adapter(s.adapter_device, s.adapter_colours);
    if (s.font >= 1 && s.font <= 98) load_font(s.font);
}

int enter_graphics() {
    if (!adapter_configured()) {
        err_box("Graphic device not configured yet!");
        return 1;
    }
    match_kit_to_block();
    scr_push();
    scr_clear();
    mouse_mode(mouse::Graphics);
    gs().active = true;
    graphics_screen_on({[](int row, int column, const char* text) { write_message(row, column, text); },
                        [](int row, int column, const char* text) {
                            write_highlighted_message(row, column, text);
                        }});
    kit_select_display(kKitGraphicsPage);
    clear_screen(0);
    kit_clip_rect(drawing_area());
    kit_transfer_mode(kKitReplace);
    return 0;
}

void leave_graphics() {
    if (!gs().active) return;
    mouse_restore();
    gs().active = false;
    graphics_screen_off();
    kit_cursor_hide();
    kit_select_display(kKitTextPage);
    scr_pop();
    if (settings().internal) {
        const int code = kit_query_error();
        if (code != 0) err_box("MetaGraphic QueryError %d/%d", code >> 7, code & 0x7F);
    }
}

bool graphics_active() { return gs().active; }

void clear_screen(int mode) {
    kit_clip_rect(whole_screen());
    kit_erase_rect(whole_screen());
    kit_clip_rect(drawing_area());
    if (mode != 0) return;
    const int saved = kit_current_pen_colour();
    kit_pen_colour(screen_colours() == 2 ? 1 : 15);
    kit_frame_rect(drawing_area());
    kit_pen_colour(saved);
}

void set_drawing_colour(int c) {
    c = stored_colour(c);
    graphic_settings().set_draw_colour(c);
    kit_pen_colour(c);
}

void set_label_colour(int c) {
    c = stored_colour(c);
    graphic_settings().set_label_colour(c);
    kit_pen_colour(c);
}

int write_message(int row, int column, std::string_view text) { return message(row, column, text, kKitReplace); }

int write_highlighted_message(int row, int column, std::string_view text) {
    return message(row, column, text, kKitInvertedText);
}

void blank_message_row(int row) {
    write_message(row, 0, std::string(static_cast<size_t>(screen_largest_x() / 8 + 1), ' '));
}

void print_screen() {
    if (kit_print_screen() & kKitPrintFailed)
        err_box("%s", write_failure_text(kMsgPrintFailed, kit_last_print_file()).c_str());
}

int screen_largest_x() { return std::max<int>(graphic_settings().largest_x(), 1); }
int screen_largest_y() { return std::max<int>(graphic_settings().largest_y(), 1); }
int screen_colours() { return graphic_settings().colour_count(); }
int cell_width() { return (screen_largest_x() + 3) / 80; }
int cell_height() { return (screen_largest_y() + 3) / 25; }
int drawing_area_top() { return screen_largest_y() - 2 * cell_height(); }

}  // namespace ravo
