#include "tools/config.h"
#include "platform/context.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "values/bytes.h"
#include "db/graphic_template.h"
#include "db/model.h"
#include "core/alloc.h"
#include "graphics/grafsub.h"
#include "graphics/plot.h"
#include "tui/forms.h"
#include "tui/console.h"
#include "tui/keys.h"
#include "core/message.h"
#include "core/report.h"
#include "tui/valids.h"

namespace ravo {
namespace {

// ---- the menus --------------------------------------------------------------

struct ItemRow {
    char hot;
    uint16_t text_msg, desc_msg;
};

// The Adapter screen's items; the device set-up's adapter table says which
// adapter each letter selects.
constexpr ItemRow kAdapters[] = {
    {'I', 10805, 10806}, {'L', 10807, 10808}, {'3', 10809, 10810}, {'V', 10811, 10812},
    {'1', 10813, 10814}, {'M', 10815, 10816}, {'H', 10817, 10818}, {'4', 10819, 10820},
    {'2', 10821, 10822}, {'A', 10823, 10824}, {'D', 10825, 10826},
};

// What a colour is applied to: the work screen, the menus, or drawing items
// (up to three ranges of item numbers).
struct ItemRange {
    int first, last;
};
struct ColourTarget {
    ItemRow item;
    int range_count;
    ItemRange ranges[3];
};
constexpr ColourTarget kTargets[] = {
    {{'W', 10827, 10828}, 0, {}},
    {{'M', 10829, 10830}, 0, {}},
    {{'B', 10831, 10832}, 1, {{23, 23}}},
    {{'P', 10833, 10834}, 1, {{25, 25}}},
    {{'S', 10835, 10836}, 3, {{0, 2}, {12, 21}, {30, 32}}},
    {{'N', 10837, 10838}, 1, {{24, 24}}},
    {{'A', 10839, 10840}, 1, {{22, 22}}},
    {{'D', 10841, 10842}, 1, {{26, 26}}},
    {{'F', 10843, 10844}, 1, {{27, 27}}},
    {{'O', 10845, 10846}, 1, {{28, 28}}},
};

// The colour menu: sixteen items whose hot "letter" is the colour number,
// 1 to 15 and then 0, so Enter returns the number itself.
constexpr uint16_t kMsgFirstColour = 10847;
constexpr int kColours = 16;

MenuEntry header(size_t items) {
    MenuEntry e;
    e.width = static_cast<int16_t>(items);
    e.position = 1;
    return e;
}

MenuEntry entry(const ItemRow& row, const char* topic) {
    MenuEntry e;
    e.hot = row.hot;
    e.text_msg = row.text_msg;
    e.desc_msg = row.desc_msg;
    e.topic = topic;
    return e;
}

struct ConfigState {
    std::vector<MenuEntry> adapter;
    std::vector<MenuEntry> target;
    std::vector<MenuEntry> colour;

    ConfigState() {
        adapter.assign(1, header(std::size(kAdapters)));
        for (const ItemRow& row : kAdapters) adapter.push_back(entry(row, "Adapter"));
        target.assign(1, header(std::size(kTargets)));
        for (const ColourTarget& row : kTargets) target.push_back(entry(row.item, "Color"));
        colour.assign(1, header(kColours));
        for (int i = 0; i < kColours; ++i) {
            const ItemRow row{static_cast<char>((i + 1) % kColours),
                              static_cast<uint16_t>(kMsgFirstColour + i), 0};
            colour.push_back(entry(row, "Color"));
        }
    }
};

ConfigState& cs() {
    return context_state<ConfigState>();
}

// ---- the graphic settings block -------------------------------------------------

constexpr int kSizeTextWidth = 4;  // the size text of an item: 3 characters and NUL

size_t item_offset(int item) {
    return static_cast<size_t>(gset::kRecord + grec::kItems + grec::kItemSize * item);
}
size_t size_offset(int item) { return item_offset(item) + 2; }

// Every change here raises the six change counts and frees the drawing
// tables, so that the graphic command builds them afresh.
void count_change() {
    free_drawing_tables();
    uint8_t* g = model().global;
    put_u16(g, gcr::kChanges, get_u16(g, gcr::kChanges) + 1u);
    for (int offset : gcr::kMoreChanges) put_u16(g, offset, get_u16(g, offset) + 1u);
}

// ---- Adapter ----------------------------------------------------------------------

void adapter_screen() {
    const int key = menu_bar(cs().adapter.data());
    if (key == key::Escape) return;
    const AdapterRow* a = adapter_by_letter(static_cast<char>(key & 0xFF));
    if (!a) return;
    select_adapter(a->device, a->colours);
    count_change();
}

// ---- Size -------------------------------------------------------------------------

struct SizeRow {
    int item;
    const char* topic;
};
constexpr SizeRow kSizeRows[] = {
    {25, "Ppsz"}, {0, "Size"},  {1, "Size"},  {2, "Size"},  {17, "Size"},
    {18, "Size"}, {21, "Size"}, {22, "Size"}, {26, "Dssz"}, {27, "Size"},
    {28, "Ossz"}, {24, "Name"}, {29, "Dimn"},
};
constexpr uint16_t kMsgSizeTitle = 10863;
constexpr uint16_t kMsgFirstSizeLabel = 10864;
constexpr uint16_t kMsgFirstSizeDesc = 10877;
constexpr int kSizeTop = 4, kSizeLeft = 4, kSizeBottom = 20, kSizeRight = 50;
constexpr int kSizeLabelColumn = 2;
constexpr int kSizeFieldColumn = 40;

// Items that follow another's size: 19 and 20 that of 17; 12 to 16 and 30
// to 32 that of 21.
struct SizeFollower {
    int leader;
    ItemRange followers;
};
constexpr SizeFollower kSizeFollowers[] = {
    {17, {19, 20}},
    {21, {12, 16}},
    {21, {30, 32}},
};

void copy_size(uint8_t* block, int from, int to) {
    std::memcpy(block + size_offset(to), block + size_offset(from), kSizeTextWidth);
}

// The sizes are edited in a copy of the settings, which becomes the model's
// when the form is accepted.
void size_screen() {
    const TracedArray<uint8_t> settings_copy =
        traced_malloc<uint8_t>(kGraphicSettingsSize, {"config", 355}, {"config", 353});
    uint8_t* copy = settings_copy.get();
    if (!copy) {
        internal_error("config", 355);
        return;
    }
    std::memcpy(copy, model().graphic, kGraphicSettingsSize);

    const int handle = form_open(kSizeTop, kSizeLeft, kSizeBottom, kSizeRight, msg_text(kMsgSizeTitle));
    std::array<std::string, std::size(kSizeRows)> sizes;
    for (size_t i = 0; i < std::size(kSizeRows); ++i) {
        const int row = static_cast<int>(i) + 1;
        uint8_t* text = copy + size_offset(kSizeRows[i].item);
        // The field is as wide as the size text; a text without its NUL
        // (a damaged model) is cut to its three characters.
        if (std::memchr(text, '\0', kSizeTextWidth) == nullptr) text[kSizeTextWidth - 1] = '\0';
        sizes[i] = reinterpret_cast<const char*>(text);
        atsay(row, kSizeLabelColumn, msg_text(static_cast<uint16_t>(kMsgFirstSizeLabel + i)));
        getsay(row, kSizeFieldColumn, sizes[i], static_cast<int>(sizes[i].size()), valid_integer,
               msg_text(static_cast<uint16_t>(kMsgFirstSizeDesc + i)), kSizeRows[i].topic);
    }
    if (form_read(nullptr) != key::Escape) {
        // The edited texts go back over theirs, each keeping its NUL.
        for (size_t i = 0; i < std::size(kSizeRows); ++i)
            std::memcpy(copy + size_offset(kSizeRows[i].item), sizes[i].data(), sizes[i].size());
        std::memcpy(model().graphic, copy, kGraphicSettingsSize);
        for (const SizeFollower& f : kSizeFollowers)
            for (int item = f.followers.first; item <= f.followers.last; ++item)
                copy_size(model().graphic, f.leader, item);
        count_change();
    }
    form_close(handle);
}

// ---- Color ------------------------------------------------------------------------

// Applies colour c to a target; true when it was the work screen.
bool apply_colour(const ColourTarget& target, uint8_t c) {
    switch (target.item.hot) {
        case 'W':
            set_work_attr(c);
            return true;
        case 'M':
            set_menu_attr(c);
            wsetattr(1, c);  // the highlight attribute of form windows
            return false;
        default:
            break;
    }
    for (int r = 0; r < target.range_count; ++r)
        for (int item = target.ranges[r].first; item <= target.ranges[r].last; ++item)
            model().graphic[item_offset(item)] = c;
    return false;
}

int colour_screen() {
    ConfigState& s = cs();
    if (menu_bar(s.target.data()) == key::Escape) return 0;
    if (menu_bar(s.colour.data()) == key::Escape) return 0;
    count_change();
    const ColourTarget& target = kTargets[s.target[0].position - 1];
    const auto colour = static_cast<uint8_t>(menu_letter(s.colour.data()));
    return apply_colour(target, colour) ? 1 : 0;
}

}  // namespace

int config_menu(MenuEntry* pulldown) {
    switch (std::toupper(static_cast<unsigned char>(menu_letter(pulldown)))) {
        case 'A':
            adapter_screen();
            return 0;
        case 'S':
            size_screen();
            return 0;
        case 'C':
            return colour_screen();
        default:
            internal_error("config", 270);
            return 0;
    }
}

}  // namespace ravo
