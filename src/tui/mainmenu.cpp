#include "tui/mainmenu.h"
#include "platform/context.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "platform/video.h"
#include "core/settings.h"
#include "tui/console.h"
#include "tui/fkey.h"
#include "tui/keys.h"
#include "core/message.h"
#include "tui/mouse.h"
#include "core/report.h"

namespace ravo {
namespace {

constexpr int kPulldownScheme = 9;
constexpr int kPulldownLastRow = 23;
constexpr int kPulldownVisible = 21 - kMenuRow;

// ---- the main menu tree --------------------------------------------------------

struct ItemRow {
    char hot;
    uint16_t text_msg, desc_msg;
    const char* topic;
};

constexpr ItemRow kExportItems[] = {
    {'A', 14100, 14101, "Autocad"},
    {'S', 14102, 14103, "Sketchmod"},
    {'N', 14104, 14105, "Neutral"},
    {'D', 14150, 14151, "DXF"},
    {'L', 14152, 14153, "glTF"},
    {'P', 14154, 14155, "PCF"},
};
constexpr ItemRow kImportItems[] = {
    {'S', 14106, 14107, "Sketchmod"},
    {'N', 14108, 14109, "Neutral"},
    {'P', 14156, 14157, "PCF"},
};
constexpr ItemRow kGraphicItems[] = {
    {'G', 14110, 14111, "Graphic"},
};
constexpr ItemRow kFileItems[] = {
    {'S', 14112, 14113, "Save"},
    {'R', 14114, 14115, "Retrieve"},
};
constexpr ItemRow kConfigItems[] = {
    {'A', 14116, 14117, "Adapter"},
    {'S', 14118, 14119, "Size"},
    {'C', 14120, 14121, "Color"},
};
constexpr ItemRow kUtilityItems[] = {
    {'S', 14122, 14123, "System"},
    {'E', 14124, 14125, "Edit"},
    {'P', 14126, 14127, "Print"},
};
constexpr ItemRow kQuitItems[] = {
    {'Q', 14128, 14129, "Quit"},
};

struct BarRow {
    ItemRow item;
    std::span<const ItemRow> pulldown;
};

constexpr BarRow kMainBar[] = {
    {{'E', 14130, 14131, "Export"}, kExportItems},
    {{'I', 14132, 14133, "Import"}, kImportItems},
    {{'G', 14134, 14135, "Graphic"}, kGraphicItems},
    {{'F', 14136, 14137, "File"}, kFileItems},
    {{'C', 14138, 14139, "Config"}, kConfigItems},
    {{'U', 14140, 14141, "Utility"}, kUtilityItems},
    {{'Q', 14142, 14143, "Quit"}, kQuitItems},
};
constexpr size_t kBarItems = std::size(kMainBar);

MenuEntry header(size_t items) {
    MenuEntry e;
    e.width = static_cast<int16_t>(items);
    e.position = 1;
    return e;
}

MenuEntry entry(const ItemRow& row, MenuEntry* submenu) {
    MenuEntry e;
    e.hot = row.hot;
    e.text_msg = row.text_msg;
    e.topic = row.topic;
    e.submenu = submenu;
    e.desc_msg = row.desc_msg;
    return e;
}

struct MenuState {
    std::array<std::vector<MenuEntry>, kBarItems> pulldowns;
    std::vector<MenuEntry> bar;

    MenuState() { build(); }

    void build() {
        bar.assign(1, header(kBarItems));
        for (size_t i = 0; i < kBarItems; ++i) {
            std::vector<MenuEntry>& p = pulldowns[i];
            p.assign(1, header(kMainBar[i].pulldown.size()));
            for (const ItemRow& row : kMainBar[i].pulldown) p.push_back(entry(row, nullptr));
            bar.push_back(entry(kMainBar[i].item, p.data()));
        }
    }
};

MenuState& menus() {
    return context_state<MenuState>();
}

// ---- writing on the menu rows ----------------------------------------------------

// Writes on the text page, or through the graphics screen's text operations
// while that is showing; a text stops at the screen's right edge.
// The text cut to the screen's width from the column on; a text that fits
// is written as it stands, without a copy.
void put(int row, int column, const char* text, bool highlighted) {
    const size_t length = strnlen(text, static_cast<size_t>(std::max(kScreenCols - column, 0)));
    std::string cut;
    if (text[length] != '\0') text = cut.assign(text, length).c_str();
    if (graphics_screen_active()) {
        const GraphicsText& g = graphics_text();
        const auto& write = highlighted ? g.write_highlighted : g.write;
        if (write) write(row, column, text);
        return;
    }
    const ScreenLayout& layout = screen_layout();
    scr_puts(row, column, text, highlighted ? layout.menu_highlight : layout.menu);
}

void blank(int row, int column, int count) {
    static const std::string blanks(kScreenCols, ' ');
    const size_t n = static_cast<size_t>(std::clamp(count, 0, kScreenCols));
    put(row, column, blanks.c_str() + blanks.size() - n, false);
}

void show_description(const MenuEntry& item) {
    blank(kMenuDescRow, 0, kScreenCols);
    put(kMenuDescRow, 0, item.desc, false);
    key_set_help_topic(item.topic);
}

// Texts and descriptions from the message file, text lengths, and a current
// item within 1..n.
void load_texts(MenuEntry* menu) {
    MenuEntry& head = menu[0];
    if (head.desc_msg) head.desc = msg_text(head.desc_msg);
    for (int i = 1; i <= head.width; ++i) {
        MenuEntry& e = menu[i];
        if (e.text_msg) e.text = msg_text(e.text_msg);
        if (e.desc_msg) e.desc = msg_text(e.desc_msg);
        e.width = static_cast<int16_t>(std::strlen(e.text));
    }
    if (head.position < 1 || head.position > head.width) head.position = 1;
}

// The item whose hot letter is the key (letter case does not count), 0 for none.
int find_hot(const MenuEntry* menu, int key) {
    if (key < 1 || key > 255) return 0;
    for (int i = 1; i <= menu[0].width; ++i)
        if (std::toupper(static_cast<unsigned char>(menu[i].hot)) == std::toupper(key)) return i;
    return 0;
}

// A move by one item: the keyboard's wraps round at the ends, the mouse's
// goes by its step count and stops at the ends.
int move_item(int current, int count, int direction, int key) {
    if (mouse_key() != 0 && mouse_key() == key)
        return std::clamp(current + direction * mouse_steps(), 1, count);
    current += direction;
    if (current < 1) return count;
    if (current > count) return 1;
    return current;
}

// ---- bars ---------------------------------------------------------------------------

void shift_columns(MenuEntry* menu, int amount) {
    for (int i = 1; i <= menu[0].width; ++i) menu[i].position = static_cast<int16_t>(menu[i].position + amount);
}

bool fits(const MenuEntry& item) { return item.position >= 0 && item.position + item.width - 1 < kScreenCols; }

// Shifts the bar by whole items until the current item is visible, then
// draws every item that lies wholly on the screen.
void scroll_bar(MenuEntry* menu) {
    MenuEntry& current = menu_current(menu);
    if (current.position < 0) shift_columns(menu, -current.position);
    while (!fits(current) && current.position > 0) {
        int first = 1;
        while (menu[first].position < 0) ++first;
        shift_columns(menu, -(menu[first].width + 2));
    }
    blank(kMenuRow, 0, kScreenCols);
    for (int i = 1; i <= menu[0].width; ++i)
        if (fits(menu[i])) put(kMenuRow, menu[i].position, menu[i].text, false);
}

void highlight_bar(MenuEntry* menu) {
    MenuEntry& current = menu_current(menu);
    put(kMenuRow, current.position, current.text, true);
    show_description(current);
}

void prepare_bar(MenuEntry* menu) {
    load_texts(menu);
    int column = 0;
    for (int i = 1; i <= menu[0].width; ++i) {
        menu[i].position = static_cast<int16_t>(column);
        column += menu[i].width + 2;
    }
    blank(kMenuTitleRow, 0, 60);
    put(kMenuTitleRow, 0, menu[0].desc, false);
    scroll_bar(menu);
    highlight_bar(menu);
}

// The bar item under a text cell, 0 for none.
int bar_item_at(const MenuEntry* menu, int row, int column) {
    if (row != kMenuRow) return 0;
    for (int i = 1; i <= menu[0].width; ++i)
        if (fits(menu[i]) && column >= menu[i].position && column < menu[i].position + menu[i].width) return i;
    return 0;
}

// A left click chooses what lies under it; on the graphics screen, whose
// menu rows are not text cells, it stays the Enter key. False when the
// Enter came from elsewhere.
bool clicked_cell(int& row, int& column) {
    return !graphics_screen_active() && mouse_click_cell(row, column);
}

// The bar's keys; by_letter tells that a hot letter chose the item.
int bar_keys(MenuEntry* menu, bool& by_letter) {
    cur_show(0);
    by_letter = false;
    for (;;) {
        int key = getkey();
        int16_t& cur = menu[0].position;
        int count = menu[0].width;
        switch (key) {
            case key::Enter: {
                int row, column;
                if (clicked_cell(row, column)) {
                    const int hit = bar_item_at(menu, row, column);
                    if (hit == 0) continue;  // a click beside the items chooses nothing
                    cur = static_cast<int16_t>(hit);
                    scroll_bar(menu);
                    highlight_bar(menu);
                }
                return static_cast<unsigned char>(menu_current(menu).hot);
            }
            case key::Escape: return key::Escape;
            case key::Home: cur = 1; break;
            case key::End: cur = static_cast<int16_t>(count); break;
            case key::Left: cur = static_cast<int16_t>(move_item(cur, count, -1, key)); break;
            case key::Right: cur = static_cast<int16_t>(move_item(cur, count, 1, key)); break;
            case key::Up:
            case key::PgUp:
            case key::Down:
            case key::PgDn: beep(); continue;
            default: {
                int hit = find_hot(menu, key);
                if (hit == 0) {
                    beep();
                    continue;
                }
                cur = static_cast<int16_t>(hit);
                scroll_bar(menu);
                highlight_bar(menu);
                by_letter = true;
                return key;
            }
        }
        scroll_bar(menu);
        highlight_bar(menu);
    }
}

// ---- pulldowns ----------------------------------------------------------------------

struct Pulldown {
    MenuEntry* menu;
    int handle;  // -1 when the window could not be opened
    int inner_width;
    int top, left;  // the window's frame corner
    int first = 1;  // the first visible item
};

// The visible pulldown item under a text cell, 0 for none.
int pulldown_item_at(const Pulldown& p, int row, int column) {
    if (p.handle < 0 || column <= p.left || column > p.left + p.inner_width) return 0;
    const int index = p.first + (row - p.top - 1);
    const int last = std::min<int>(p.menu[0].width, p.first + kPulldownVisible - 1);
    return row > p.top && index <= last ? index : 0;
}

void draw_item(const Pulldown& p, int index, bool highlighted) {
    const MenuEntry& item = p.menu[index];
    if (p.handle >= 0) {
        std::string line = " ";
        line += item.text;
        line.resize(static_cast<size_t>(p.inner_width), ' ');
        const ScreenLayout& layout = screen_layout();
        wputs_at(p.handle, item.position, 0, line.c_str(),
                 highlighted ? layout.menu_highlight : layout.menu);
    }
    if (highlighted) {
        set_windowing_suspended(true);
        show_description(item);
        set_windowing_suspended(false);
    }
}

void draw_pulldown(Pulldown& p) {
    MenuEntry* menu = p.menu;
    int current = menu[0].position, count = menu[0].width;
    if (current < p.first) p.first = current;
    while (current >= p.first + kPulldownVisible) ++p.first;
    int last = std::min(count, p.first + kPulldownVisible - 1);
    for (int i = p.first; i <= last; ++i) {
        menu[i].position = static_cast<int16_t>(i - p.first);
        draw_item(p, i, i == current);
    }
}

// A click on one of the pulldown's items chooses it (Enter); on another
// item of the bar it goes there as its letter would; elsewhere it chooses
// nothing (0).
int pulldown_click(Pulldown& p, MenuEntry* bar, int row, int column) {
    if (const int hit = pulldown_item_at(p, row, column)) {
        p.menu[0].position = static_cast<int16_t>(hit);
        draw_pulldown(p);
        return key::Enter;
    }
    const int other = bar_item_at(bar, row, column);
    if (other == 0 || other == bar[0].position) return 0;
    return static_cast<unsigned char>(bar[other].hot);
}

int pulldown_keys(Pulldown& p, MenuEntry* bar) {
    int16_t& current = p.menu[0].position;
    int count = p.menu[0].width;
    for (;;) {
        int key = getkey();
        switch (key) {
            case key::Up: current = static_cast<int16_t>(move_item(current, count, -1, key)); break;
            case key::Down: current = static_cast<int16_t>(move_item(current, count, 1, key)); break;
            case key::PgUp:
            case key::PgDn: beep(); continue;
            case key::Enter: {
                int row, column;
                if (!clicked_cell(row, column)) return key;
                if (int chosen = pulldown_click(p, bar, row, column)) return chosen;
                continue;
            }
            case key::Escape:
            case key::Home:
            case key::Left:
            case key::Right: return key;
            default: {
                int hit = find_hot(p.menu, key);
                if (hit == 0) return key;
                current = static_cast<int16_t>(hit);
                draw_pulldown(p);
                return key::Enter;
            }
        }
        draw_pulldown(p);
    }
}

// Opens and runs the pulldown of the bar's current item.
int pulldown(MenuEntry* bar) {
    const MenuEntry& item = menu_current(bar);
    MenuEntry* menu = item.submenu;
    load_texts(menu);
    int count = menu[0].width, width = 0;
    for (int i = 1; i <= count; ++i) {
        menu[i].position = static_cast<int16_t>(i - 1);
        width = std::max<int>(width, menu[i].width);
    }
    if (wcount() == 0) scr_capture();
    int top = kMenuRow + 1, left = item.position - 1, right = item.position + width + 2;
    int bottom = std::min(kMenuRow + (count - 1) + 3, kPulldownLastRow);
    if (right > kScreenCols - 1) {
        left = kScreenCols - 4 - width;
        right = kScreenCols - 1;
    }
    if (left < 0) {
        left = 0;
        right = width + 3;
    }
    int handle = wopen_scheme(top, left, bottom, right, "", kPulldownFlags, kPulldownScheme);
    if (handle < 0) err_box("Error opening pulldown window");
    Pulldown p{menu, handle, width + 2, top, left};
    draw_pulldown(p);
    cur_show(0);
    int key = pulldown_keys(p, bar);
    if (handle >= 0) wclose(handle);
    cur_show(1);
    return key;
}

// Runs pulldowns under the bar until one ends the main menu.
int pulldown_loop(MenuEntry* bar) {
    int16_t& current = bar[0].position;
    int count = bar[0].width;
    for (;;) {
        highlight_bar(bar);
        int key = pulldown(bar);
        put(kMenuRow, menu_current(bar).position, menu_current(bar).text, false);
        switch (key) {
            case key::Enter:
            case key::Escape: return key;
            case key::Home: current = 1; break;
            case key::Left: current = static_cast<int16_t>(move_item(current, count, -1, key)); break;
            case key::Right: current = static_cast<int16_t>(move_item(current, count, 1, key)); break;
            case key::PgUp:
            case key::PgDn: beep(); break;
            default: {
                int hit = find_hot(bar, key);
                if (hit == 0) {
                    beep();
                    break;
                }
                current = static_cast<int16_t>(hit);
                if (bar[hit].submenu[0].width == 1) return key;
            }
        }
        scroll_bar(bar);
    }
}

}  // namespace

MenuEntry& menu_current(MenuEntry* menu) { return menu[menu[0].position]; }
char menu_letter(MenuEntry* menu) { return menu_current(menu).hot; }
MenuEntry* menu_pulldown(MenuEntry* bar) { return menu_current(bar).submenu; }

MenuEntry* main_menu_table() { return menus().bar.data(); }

void menu_bar_show(MenuEntry* menu) { prepare_bar(menu); }

int menu_bar(MenuEntry* menu) {
    prepare_bar(menu);
    mouse_mode(mouse::BarMenu);
    bool by_letter;
    int key = bar_keys(menu, by_letter);
    cur_show(1);
    mouse_restore();
    return key;
}

int main_menu(MenuEntry* menu) {
    prepare_bar(menu);
    mouse_mode(mouse::MainMenu);
    bool no_pull_down = settings().no_pull_down;
    if (!no_pull_down) key_push(key::Enter);
    bool by_letter;
    int key = bar_keys(menu, by_letter);
    cur_show(1);
    bool one_item = menu_pulldown(menu)[0].width == 1;
    if (key != key::Escape && !(no_pull_down && by_letter && one_item)) key = pulldown_loop(menu);
    scr_fill(0, 0, ' ', 3 * kScreenCols);
    mouse_restore();
    return key;
}

}  // namespace ravo
