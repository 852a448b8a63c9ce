// One-line bar menus on the top rows of the screen, and the main menu bar
// with a pulldown window under each item. A menu returns the hot letter of
// the chosen item; the caller switches on it.
#pragma once

#include <cstdint>

namespace ravo {

// Entry 0 of a menu table is its header, entries 1 to n its items.
struct MenuEntry {
    int16_t width = 0;         // header: item count n; item: text length
    int16_t position = 0;      // header: current item 1..n; item: bar column or pulldown row
    char hot = ' ';            // the upper-case letter that selects the item
    const char* text = "";     // replaced by the message text when shown
    uint16_t text_msg = 0;     // 0 leaves the text as it is
    const char* topic = nullptr;     // help topic while the item is highlighted
    MenuEntry* submenu = nullptr;    // the pulldown of a main-bar item
    uint16_t desc_msg = 0;           // header: the title; item: its description
    const char* desc = "";
};

// Screen rows of the menus.
constexpr int kMenuTitleRow = 0;
constexpr int kMenuDescRow = 1;
constexpr int kMenuRow = 2;

// Runs a bar menu without pulldowns: the hot letter of the chosen item (as
// stored after Enter, as typed when chosen by its letter), 27 for Escape.
int menu_bar(MenuEntry* menu);
// The bar as menu_bar first shows it, without waiting for a key.
void menu_bar_show(MenuEntry* menu);

// Runs the main bar with its pulldowns: 27 (Escape), 13 (Enter in a
// pulldown), or a bar letter typed while a one-item pulldown was open.
int main_menu(MenuEntry* menu);

// The main menu bar (Export, Import, Graphic, File, Config, Utility, Quit).
MenuEntry* main_menu_table();

// The current item of a menu, its hot letter, and (for a main-bar item) the
// pulldown under it.
MenuEntry& menu_current(MenuEntry* menu);
char menu_letter(MenuEntry* menu);
MenuEntry* menu_pulldown(MenuEntry* bar);

}  // namespace ravo
