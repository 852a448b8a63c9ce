#include "tui/get_fnam.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/video.h"
#include "tui/forms.h"
#include "tui/console.h"
#include "tui/keys.h"
#include "tui/mainmenu.h"
#include "core/message.h"
#include "core/report.h"

namespace ravo {
namespace {

constexpr uint16_t kMsgTitle = 11600;
constexpr uint16_t kMsgOtherName = 11601;
constexpr uint16_t kMsgOtherNameDesc = 11602;
constexpr uint16_t kMsgNoFiles = 11604;
constexpr uint16_t kMsgDosError = 11605;
constexpr uint16_t kMsgTypeName = 11606;

constexpr int kNameSize = 13;      // an 8.3 name and its NUL
constexpr int kFirstFileHot = 123;  // item i gets the hot letter i + 122
constexpr size_t kOtherNameMax = 12;

// The names as the menu shows them, in the code page, and each name's file
// in UTF-8.
struct NameArea {
    std::vector<std::array<char, kNameSize>> shown;
    std::vector<std::string> files;

    void resize(size_t count) {
        shown.resize(count);
        files.resize(count);
    }
    // The file of a name shown.
    const std::string& file_of(const char* text) const {
        for (size_t i = 0; i < shown.size(); ++i)
            if (shown[i].data() == text) return files[i];
        return files.back();
    }
};

// `text` cut or blank-padded to `width` characters.
std::string padded(std::string text, int width) {
    text.resize(static_cast<size_t>(std::max(width, 0)), ' ');
    return text;
}

// The prompt on the menu row and a field for the whole name; the name typed
// in the code page comes back in UTF-8, as Linux names files.
int typed_entry(std::string& name, int width) {
    for (int row = 0; row <= 2; ++row) scr_clearrow(row);
    prompt_field(kMenuRow, 0, msg_text(kMsgTypeName), name, width);
    const int key = form_read(nullptr);
    name = utf8_from_cp437(name);
    return key;
}

MenuEntry file_item(const char* text, int index) {
    MenuEntry item;
    item.text = text;
    item.width = static_cast<int16_t>(std::strlen(text));
    item.hot = static_cast<char>(kFirstFileHot + index - 1);
    item.topic = "";  // a topic without a page: the help key says there is no help
    return item;
}

// Lists the accepted names of the current directory as items 1, 2, ... of
// `items`. Returns 0, or the key the picker ends with after a failed search.
int list_files(const FileFilter& filter, std::vector<MenuEntry>& items, NameArea& names) {
    DosFind find;
    int status = dos_findfirst("*.*", find);
    if (status == kDosNoMoreFiles) {
        note_box("%s", msg_text(kMsgNoFiles));
        return key::Escape;
    }
    if (status != 0) {
        internal_error("get_fnam", 102);
        note_box("%s = %d", msg_text(kMsgDosError), status);
        return key::Escape;
    }
    while (status == 0) {
        // Only regular files: a folder, device or pipe is nothing to read.
        if (find.regular && filter(find.name.c_str())) {
            std::array<char, kNameSize>& slot = names.shown[items.size() - 1];
            std::snprintf(slot.data(), slot.size(), "%s", cp437_from_text(find.name).c_str());
            names.files[items.size() - 1] = find.name;
            items.push_back(file_item(slot.data(), static_cast<int>(items.size())));
            if (items.size() - 1 == kPickerMaxFiles) break;  // as if the directory had ended
        }
        status = dos_findnext(find);
    }
    if (status != 0 && status != kDosNoMoreFiles) internal_error("get_fnam", 58);
    return 0;
}

// Orders the items by the first character of their names only; a stable
// bubble sort, so names with the same first character keep directory order.
void sort_items(std::vector<MenuEntry>& items) {
    const size_t n = items.size() - 1;
    for (size_t pass = 1; pass < n; ++pass)
        for (size_t i = 1; i + pass <= n; ++i)
            if (static_cast<unsigned char>(items[i].text[0]) > static_cast<unsigned char>(items[i + 1].text[0])) std::swap(items[i], items[i + 1]);
}

MenuEntry other_name_item() {
    MenuEntry item;
    item.hot = 'O';
    item.text_msg = kMsgOtherName;
    item.desc_msg = kMsgOtherNameDesc;
    return item;
}

}  // namespace

int picker_path_width() { return kScreenCols - 1 - static_cast<int>(std::strlen(msg_text(kMsgTypeName))); }

int get_fnam(std::string& name, int width, const FileFilter& filter) {
    std::vector<MenuEntry> items;
    NameArea names;
    try {
        items.reserve(kPickerMaxItems);
        names.resize(kPickerMaxItems);
    } catch (const std::bad_alloc&) {
        return typed_entry(name, width);
    }
    MenuEntry header;
    header.desc_msg = kMsgTitle;
    items.push_back(header);

    if (int ended = list_files(filter, items, names); ended != 0) return ended;
    if (items.size() == 1) return typed_entry(name, width);

    sort_items(items);
    items.push_back(other_name_item());
    items[0].width = static_cast<int16_t>(items.size() - 1);
    items[0].position = 1;

    // The "other name" text is cut to the width of a file name.
    MenuEntry& other = items.back();
    std::string other_text = msg_text(kMsgOtherName);
    other_text.resize(std::min(other_text.size(), kOtherNameMax));
    other.text = other_text.c_str();
    other.text_msg = 0;

    if (menu_bar(items.data()) == key::Escape) return key::Escape;
    const MenuEntry& chosen = menu_current(items.data());
    if (chosen.hot == 'O') return typed_entry(name, width);
    name = padded(names.file_of(chosen.text), width);
    return 0;
}

}  // namespace ravo
