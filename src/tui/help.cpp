#include "tui/help.h"
#include "platform/context.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "tui/console.h"
#include "core/message.h"
#include "core/report.h"

namespace ravo {
namespace {

constexpr uint16_t kMsgDamagedIndex = 1270;

// The help window: rows 5-21, columns 5-68, an inner area of 15 rows of 62
// columns whose last row holds the "hit ESC" hint.
constexpr int kTop = 5;
constexpr int kLeft = 5;
constexpr int kBottom = 21;
constexpr int kRight = 68;
constexpr int kInnerWidth = kRight - kLeft - 1;
constexpr int kHintRow = kBottom - kTop - 2;
constexpr int kTextColumn = 1;
constexpr int kTextWidth = kInnerWidth - kTextColumn;  // a longer line is cut, not wrapped
constexpr size_t kLineRead = 79;                      // characters kept of a help text line
constexpr long kOffsetMax = 0x7FFFFFFFL;

struct HelpEntry {
    char name[kHelpNameMax + 1] = {};
    long offset = 0;
};

struct HelpState {
    FILE* text = nullptr;
    long text_size = 0;
    std::vector<HelpEntry> topics;  // the index records after the header

    ~HelpState() {
        if (text) std::fclose(text);
    }
};

HelpState& hs() {
    return context_state<HelpState>();
}

// ---- the index file -----------------------------------------------------------

enum class Record { Good, Bad, End };

// Reads one record: a NUL-terminated name, anything up to the first digit,
// a decimal number, then the line ends. A name too long for the table, a
// record whose number is missing, or a number past 32 bits is Bad.
Record read_record(FILE* f, HelpEntry& entry) {
    int c;
    int length = 0;
    bool bad = false;
    while ((c = std::fgetc(f)) != EOF && c != '\0') {
        if (length < kHelpNameMax)
            entry.name[length++] = static_cast<char>(c);
        else
            bad = true;
    }
    if (c == EOF) return Record::End;
    entry.name[length] = '\0';
    while ((c = std::fgetc(f)) != EOF && !std::isdigit(c)) {
        if (c == '\0') return Record::Bad;  // the next record's name ended: no number here
    }
    if (c == EOF) return Record::Bad;
    long number = 0;
    for (; c != EOF && std::isdigit(c); c = std::fgetc(f)) {
        if (number > (kOffsetMax - (c - '0')) / 10) bad = true;
        else number = number * 10 + (c - '0');
    }
    while (c != EOF && c < ' ') c = std::fgetc(f);
    if (c != EOF) std::ungetc(c, f);
    entry.offset = number;
    return bad ? Record::Bad : Record::Good;
}

bool name_is_text(const char* name) {
    if (*name == '\0') return false;
    for (; *name; ++name)
        if (static_cast<unsigned char>(*name) < ' ') return false;
    return true;
}

// Loads the header and up to its count of topic records; false when any
// record had to be dropped or the index is shorter than its header says.
bool load_index(FILE* f) {
    HelpState& s = hs();
    HelpEntry header;
    Record r = read_record(f, header);
    if (r == Record::End) return true;  // an empty index: no topics
    if (r == Record::Bad) return false;
    bool sound = header.offset <= kHelpTopicMax;
    long wanted = sound ? header.offset : kHelpTopicMax;
    for (long i = 0; i < wanted; ++i) {
        HelpEntry entry;
        r = read_record(f, entry);
        if (r == Record::End) return false;
        if (r == Record::Good && name_is_text(entry.name) && entry.offset < s.text_size)
            s.topics.push_back(entry);
        else
            sound = false;
    }
    return sound;
}

// ---- the help text --------------------------------------------------------------

// The next line of the help text without its line end, at most kLineRead
// characters of it; false at the end of the file.
bool read_line(FILE* f, std::string& line) {
    line.clear();
    int c;
    {
        LockedReader reader(f);
        while ((c = reader.get()) != EOF && c != '\n') {
            if (line.size() < kLineRead) line.push_back(static_cast<char>(c));
        }
    }
    if (c == EOF && line.empty()) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

void show_page(FILE* f) {
    std::string line;
    for (int row = 0; row < kHelpPageLines; ++row) {
        if (!read_line(f, line) || line[0] == '@') break;
        if (line.size() > static_cast<size_t>(kTextWidth)) line.resize(kTextWidth);
        atsay(row, kTextColumn, line.c_str());
    }
}

}  // namespace

int help_open(const char* text_name, const char* index_name) {
    help_reset();
    HelpState& s = hs();
    s.text = dos_fopen(text_name, "rb");
    if (!s.text) return -1;
    if (std::fseek(s.text, 0, SEEK_END) == 0) s.text_size = std::ftell(s.text);
    if (s.text_size < 0) s.text_size = 0;
    FILE* index = dos_fopen(index_name, "rb");
    if (!index) return -2;
    bool sound = load_index(index);
    if (std::fclose(index) != 0) return -3;
    if (!sound) warn_box("%s %s", msg_text(kMsgDamagedIndex), index_name);
    return 0;
}

const char* help_topic(const char* topic) { return key_set_help_topic(topic); }

HelpHook help_hook(HelpHook hook) { return key_set_help_hook(std::move(hook)); }

int help_find(const char* topic) {
    HelpState& s = hs();
    if (!topic || !s.text || std::strlen(topic) > static_cast<size_t>(kHelpNameMax)) return 0;
    // The topic may be a constant of a menu table: upper-case a copy.
    char upper[kHelpNameMax + 1];
    size_t i = 0;
    for (; topic[i]; ++i) upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(topic[i])));
    upper[i] = '\0';
    for (const HelpEntry& entry : s.topics) {
        if (std::strcmp(entry.name, upper) == 0)
            return std::fseek(s.text, entry.offset, SEEK_SET) == 0 ? 1 : 0;
    }
    return 0;
}

void help_show() {
    if (wcount() == 0) scr_capture();
    int handle = wopen(kTop, kLeft, kBottom, kRight, " HELP ");
    if (handle < 0) return;
    if (help_find(key_help_topic()))
        show_page(hs().text);
    else
        atsay(0, kTextColumn, "Sorry, no help available.");
    atsay(kHintRow, kInnerWidth - 13, "hit ESC ...");
    while (getkey() != key::Escape) {
    }
    wclose(handle);
}

void help_reset() {
    HelpState& s = hs();
    if (s.text) std::fclose(s.text);
    s = HelpState{};
}

}  // namespace ravo
