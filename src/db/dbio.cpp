#include "db/dbio.h"
#include "platform/context.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "values/bytes.h"
#include "db/dbm.h"
#include "db/graphic_template.h"
#include "db/model.h"
#include "platform/dos.h"
#include "platform/text_format.h"
#include "core/clock_text.h"
#include "core/debug.h"
#include "core/program.h"
#include "core/message.h"
#include "core/report.h"
#include "core/encode.h"

namespace ravo {
namespace {

constexpr uint16_t kMsgCannotCreate = 1050;
constexpr uint16_t kMsgCannotOpen = 1051;
constexpr uint16_t kMsgDamaged = 1052;
constexpr uint16_t kMsgClockDate = 12300;
constexpr int kFirstClockYear = 1980;
constexpr int kLastClockYear = 2099;

constexpr long kHundredthsPerDay = 24L * 60 * 60 * 100;
constexpr int kGraphicSwitches[] = {270, 300};  // graphic record bytes a new model clears

// ---- templates ------------------------------------------------------------

// Texts of a new global control record: blank-padded to width - 1, then NUL.
struct TextDefault {
    int offset;
    int width;
    const char* text;
};
constexpr TextDefault kGlobalTexts[] = {
    {gcr::kVersion, 9, "4.40 xxx"}, {gcr::kBaseName, 9, ""},
    {gcr::kTitles[0], 40, ""}, {gcr::kTitles[1], 40, ""}, {gcr::kTitles[2], 40, ""},
    {gcr::kTitles[3], 40, ""}, {gcr::kTitles[4], 40, ""}, {gcr::kTitles[5], 40, ""},
    {265, 20, ""}, {286, 20, ""}, {307, 2, ""},
    {gcr::kAmbient, 9, "70"}, {gcr::kFFactor, 9, "1.0"}, {gcr::kEFactor, 9, "1.33"}, {353, 9, "0.4"},
    {362, 9, "1.0"},  {371, 9, "1.0"},  {380, 9, ""},
    {389, 2, ""},     {392, 7, "1"},
    {gcr::kFurtherAnalysis, 9, ".100"}, {408, 9, ".250"}, {417, 9, ""},     {426, 9, "8"},
    {435, 9, "33"},   {444, 9, "12"},   {453, 9, "5"},    {462, 9, "3"},
    {471, 9, "3"},    {484, 9, "1.0"},
    {gcr::kCreatedDate, gcr::kStampWidth, ""}, {gcr::kCreatedTime, gcr::kStampWidth, ""},
    {gcr::kOpenedDate, gcr::kStampWidth, ""},  {gcr::kOpenedTime, gcr::kStampWidth, ""},
    {gcr::kSavedDate, gcr::kStampWidth, ""},   {gcr::kSavedTime, gcr::kStampWidth, ""},
    {gcr::kUseDays, gcr::kStampWidth, ""},     {gcr::kUseTime, gcr::kStampWidth, ""},
    {589, 2, ""},
    {gcr::kCcsfValue, 6, "10"}, {916, 10, ""},
};

struct WordDefault {
    int offset;
    int value;
};
constexpr WordDefault kGlobalWords[] = {
    {gcr::kPipingCode, 3}, {gcr::kUnits, kUnitsEnglish}, {gcr::kUnits2, kUnitsEnglish},
    {318, 1}, {320, 1}, {324, -132},
};

struct ByteDefault {
    int offset;
    uint8_t value;
};
constexpr ByteDefault kGlobalBytes[] = {
    {gcr::kCombinationMethod, 1}, {gcr::kSpectrumMethod, 3}, {gcr::kModalMethod, 2},
};

// The header of a new screen control record: first line shown, current
// column, current line, last column.
constexpr WordDefault kScreenWords[] = {
    {scr::kFirstShown, 1}, {scr::kColumn, 1}, {scr::kCurrentLine, 1}, {scr::kLastColumn, 12},
};

void build_global_template(uint8_t* t) {
    std::memset(t, 0, kGlobalRecordSize);
    for (const TextDefault& d : kGlobalTexts) put_text_padded(t, d.offset, d.width, d.text);
    for (const WordDefault& d : kGlobalWords) put_i16(t, d.offset, d.value);
    for (const ByteDefault& d : kGlobalBytes) t[d.offset] = d.value;
}

struct DbioState {
    uint8_t global[kGlobalRecordSize];
    std::function<void(int, int)> repaint;
    DbioState() { build_global_template(global); }
};

DbioState& state() {
    return context_state<DbioState>();
}

// ---- date and time texts ----------------------------------------------------

void put_stamp(uint8_t* record, int offset, const std::string& text) {
    put_text(record, offset, gcr::kStampWidth, text);
}

// A time field as hundredths of a second; false unless it holds a valid time.
bool read_time(const uint8_t* record, int offset, long& hundredths) {
    const std::string text = get_text(record, offset, gcr::kStampWidth);
    int h = -1, m = -1, s = -1, c = -1;
    if (std::sscanf(text.c_str(), "%d:%d:%d.%d", &h, &m, &s, &c) != 4) return false;
    if (h < 0 || h >= 24 || m < 0 || m >= 60 || s < 0 || s >= 60 || c < 0 || c >= 100)
        return false;
    hundredths = ((h * 60L + m) * 60 + s) * 100 + c;
    return true;
}

// The day count of the "00/%2d/00" field: the number between the slashes,
// which "%2d" may have written with a leading blank.
int read_days(const uint8_t* record) {
    const std::string text = get_text(record, gcr::kUseDays, gcr::kStampWidth);
    const size_t slash = text.find('/');
    int days = 0;
    if (slash == std::string::npos) return 0;
    size_t i = slash + 1;
    while (i < text.size() && text[i] == ' ') ++i;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        days = days * 10 + (text[i] - '0');
    return days;
}

void write_days(uint8_t* record, int days) {
    char text[32];
    std::snprintf(text, sizeof text, "00/%2d/00", days);
    put_stamp(record, gcr::kUseDays, zero_filled(text));
}

// Adds the period of use that began at the opening time to the accumulated
// time of use, carrying whole days, and starts a new period now.
void account_time(uint8_t* record, const DosTime& now) {
    long start = 0;
    if (read_time(record, gcr::kOpenedTime, start)) {
        long elapsed = hundredths_of(now) - start;
        if (elapsed < 0) elapsed += kHundredthsPerDay;
        long used = 0;
        if (!read_time(record, gcr::kUseTime, used)) used = 0;
        used += elapsed;
        if (used >= kHundredthsPerDay) {
            used -= kHundredthsPerDay;
            write_days(record, read_days(record) + 1);
        }
        put_stamp(record, gcr::kUseTime, time_text(used));
    }
    put_stamp(record, gcr::kOpenedTime, time_text(hundredths_of(now)));
}

// ---- the file ---------------------------------------------------------------

// The file of a model name; its base name goes to base.
std::string database_file(std::string_view name, std::string& base) {
    std::string path(name);
    base = getnam(path);
    return path + ".dbs";
}

size_t read_at(FILE* f, long offset, uint8_t* to, size_t size) {
    if (std::fseek(f, offset, SEEK_SET) != 0) return 0;
    return std::fread(to, 1, size, f);
}

size_t write_at(FILE* f, long offset, const uint8_t* from, size_t size) {
    if (std::fseek(f, offset, SEEK_SET) != 0) return 0;
    return std::fwrite(from, 1, size, f);
}

long block_offset(int k) { return kFileBlocks + static_cast<long>(kBlockSize) * (k - 1); }

// A model as read from a file, before it replaces the one in memory.
struct Image {
    uint8_t global[kGlobalRecordSize] = {};
    uint8_t screen[kScreenRecordSize] = {};
    uint8_t record[kGraphicRecordSize] = {};
    std::vector<std::unique_ptr<uint8_t[]>> blocks;

    int rows() const { return get_i16(global, gcr::kRowsAllocated); }
    const uint8_t* row(int n) const {
        return blocks[static_cast<size_t>(n - 1) / kRowsPerBlock].get() +
               ((n - 1) % kRowsPerBlock) * kRowSize;
    }
};

void damaged(const std::string& file, const char* format, ...) __attribute__((format(printf, 2, 3)));
void damaged(const std::string& file, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string detail = vformat_text(format, args);
    va_end(args);
    err_box("%s %s: %s", msg_text(kMsgDamaged), file.c_str(), detail.c_str());
}

// Reads the global control record, the screen record, the graphic
// settings record and the data blocks of an opened file.
bool read_image(FILE* f, Image& image, const std::string& file) {
    size_t n = read_at(f, kFileGlobal, image.global, kGlobalRecordSize);
    if (n != kGlobalRecordSize) {
        err_box("Can't read global control record %d %d", static_cast<int>(n), kGlobalRecordSize);
        return false;
    }
    n = read_at(f, kFileScreen, image.screen, kScreenRecordSize);
    if (n != kScreenRecordSize) {
        err_box("Can't read screen control record %d %d", static_cast<int>(n), kScreenRecordSize);
        return false;
    }
    n = read_at(f, kFileGraphic, image.record, kGraphicRecordSize);
    if (n != kGraphicRecordSize) {
        err_box("Can't read graphic record %d %d", static_cast<int>(n), kGraphicRecordSize);
        return false;
    }
    if (get_f32(image.record, grec::kEyeOffset) == 0.0f) put_f32(image.record, grec::kEyeOffset, 100.0f);

    const int count = get_i16(image.global, gcr::kBlockCount);
    if (count < 0 || count > kMaxBlocks) {
        damaged(file, "%d data blocks, not 0 to %d", count, kMaxBlocks);
        return false;
    }
    for (int k = 1; k <= count; ++k) {
        std::unique_ptr<uint8_t[]> block = new_block();
        if (!block) {
            err_box("Can't allocate space, database record %d", k);
            return false;
        }
        if (read_at(f, block_offset(k), block.get(), kBlockSize) != kBlockSize) {
            err_box("Can't read database record %d", k);
            return false;
        }
        image.blocks.push_back(std::move(block));
    }
    return true;
}

// The list of a kind of row; nullptr for a kind that is kept on none.
const KindList* list_of_kind(int kind) {
    for (const KindList& list : kKindLists)
        if (list.kind == kind) return &list;
    return nullptr;
}

// What the fields of a listed row must hold for the drawing: a support's
// type is one the support kind has; the problem, or "".
std::string check_listed_row(const uint8_t* row, int n) {
    const struct {
        int kind;
        const char* what;
        int first, last;
    } kTypes[] = {{kSupportRow, "support", kRigid, kLimitStop}, {kPipeSupportRow, "pipe support", 21, 26}};
    for (const auto& t : kTypes) {
        const int type = Support(const_cast<uint8_t*>(row)).type();
        if (row[0] != t.kind || (type >= t.first && type <= t.last)) continue;
        return format_text("the %s on row %d is of type %d, not %d to %d", t.what, n, type, t.first, t.last);
    }
    return {};
}

// Follows a list through the link at `link`; the problem, or "" when every
// row is allocated and the list ends. A free list holds free rows only, a
// kind list rows of its kinds, each of which it marks in `listed`.
std::string check_list(const Image& image, const char* what, int head, int link, bool free_rows,
                       std::vector<bool>& listed) {
    const int rows = image.rows();
    int n = get_i16(image.global, head);
    for (int steps = 0; n != 0; ++steps) {
        if (n < 0 || n > rows) {
            return format_text("the %s list refers to row %d of %d", what, n, rows);
        }
        if (steps >= rows) {
            return format_text("the %s list runs in a loop", what);
        }
        const int held = image.row(n)[0];
        if (free_rows && held != kFreeRow) {
            return format_text("the free-row list holds row %d, which is in use", n);
        }
        const KindList* list = list_of_kind(held);
        if (!free_rows && (!list || list->head != head)) {
            return format_text("the %s list holds row %d, which is of kind %d", what, n, held);
        }
        if (!free_rows)
            if (std::string problem = check_listed_row(image.row(n), n); !problem.empty()) return problem;
        listed[static_cast<size_t>(n)] = true;
        n = get_i16(image.row(n), link);
    }
    return {};
}

bool is_line_kind(int kind) {
    return kind == kCommentLine || kind == kPointLine || kind == kBendPointLine;
}

// The kinds of row a line can carry as an attached element.
bool is_element_kind(int kind) {
    return (kind >= kAnchorRow && kind <= kCutRow) || (kind >= kValveRow && kind <= kPipeSupportRow) ||
           (kind >= kTimeHistoryRow && kind <= kSpectrumRow);
}

// A line's row holds a line, and what it carries are elements inside the
// allocated rows, each on the list of its kind (`listed`); the problem, or "".
std::string check_line_row(const Image& image, int line, int n, const std::vector<bool>& listed) {
    const uint8_t* row = image.row(n);
    if (!is_line_kind(row[0])) {
        return format_text("line %d refers to row %d, which holds no line (kind %d)", line, n, row[0]);
    }
    if (row[0] == kCommentLine) return {};
    const LineRow view(const_cast<uint8_t*>(row));
    for (int slot = 0; slot < 3; ++slot) {
        const int element = view.attached(slot);
        if (element == 0) continue;
        if (element < 0 || element > image.rows() || !is_element_kind(image.row(element)[0])) {
            return format_text("line %d carries row %d, which holds no element", line, element);
        }
        if (!listed[static_cast<size_t>(element)]) {
            return format_text("line %d carries row %d, which is not on the %s list", line, element,
                               list_of_kind(image.row(element)[0])->name);
        }
    }
    return {};
}

// A unit-system code of the global control record: English, Metric or SI.
// (Metric has no unit tables; the File menu reports that when it selects them.)
bool known_units(const Image& image, int offset) {
    const uint16_t code = get_u16(image.global, offset);
    return code == kUnitsEnglish || code == kUnitsMetric || code == kUnitsSI;
}

// The lists, each row on them marked in `listed`; the problem, or "".
std::string check_lists(const Image& image, std::vector<bool>& listed) {
    std::vector<bool> free(listed.size());
    std::string problem = check_list(image, "free-row", gcr::kFreeHead, kFreeLink, true, free);
    int last_head = -1;
    for (const KindList& list : kKindLists) {
        if (!problem.empty()) break;
        if (list.head == last_head) continue;  // one list of two kinds
        last_head = list.head;
        problem = check_list(image, list.name, list.head, kNextLink, false, listed);
    }
    return problem;
}

// Everything the record manager, the listing, the drawing and the exports
// rely on: counts within the tables, known unit systems, every list inside
// the allocated rows and holding its kinds, every line on a line row
// carrying listed elements.
bool check_image(const Image& image, const std::string& file) {
    const int blocks = static_cast<int>(image.blocks.size());
    const int rows = image.rows();
    if (rows != blocks * kRowsPerBlock) {
        damaged(file, "%d rows counted in %d data blocks", rows, blocks);
        return false;
    }
    const int lines = get_i16(image.screen, scr::kLineCount);
    if (lines < 0 || lines > kLineTableEntries) {
        damaged(file, "%d lines, not 0 to %d", lines, kLineTableEntries);
        return false;
    }
    for (const auto& [offset, which] : {std::pair{gcr::kUnits, "input"}, std::pair{gcr::kUnits2, "output"}}) {
        if (!known_units(image, offset)) {
            damaged(file, "%s unit system %d, not %d (English), %d (Metric) or %d (SI)", which,
                    get_u16(image.global, offset), kUnitsEnglish, kUnitsMetric, kUnitsSI);
            return false;
        }
    }
    std::vector<bool> listed(static_cast<size_t>(rows) + 1);
    if (const std::string problem = check_lists(image, listed); !problem.empty()) {
        damaged(file, "%s", problem.c_str());
        return false;
    }
    for (int line = 1; line <= lines; ++line) {
        const int n = get_i16(image.screen, scr::line_entry(line));
        if (n < 0 || n > rows) {
            damaged(file, "line %d refers to row %d of %d", line, n, rows);
            return false;
        }
        if (n == 0) continue;
        if (const std::string problem = check_line_row(image, line, n, listed); !problem.empty()) {
            damaged(file, "%s", problem.c_str());
            return false;
        }
    }
    return true;
}

// A file that has been read whole becomes the model: the old rows are
// released and the file's unit tables selected.
// The adapter fields of the graphic settings are not stored and stay.
void take_image(Image& image) {
    db_reset();
    ModelImage& m = model();
    std::memcpy(m.global, image.global, kGlobalRecordSize);
    std::memcpy(m.screen, image.screen, kScreenRecordSize);
    std::memcpy(m.graphic + kGraphicRecordOffset, image.record, kGraphicRecordSize);
    m.blocks = std::move(image.blocks);
    select_units(get_u16(m.global, gcr::kUnits), get_u16(m.global, gcr::kUnits2));
}

// The date and time of this opening, written back to the file at once
// unless `write_back` is off.
void stamp_opening(FILE* f, const std::string& base, bool write_back) {
    uint8_t* g = model().global;
    put_stamp(g, gcr::kOpenedDate, date_text(dos_getdate()));
    put_stamp(g, gcr::kOpenedTime, time_text(hundredths_of(dos_gettime())));
    set_base_name(base);
    if (!write_back || debug_on("accessdate")) return;
    const size_t n = write_at(f, kFileGlobal, g, kGlobalRecordSize);
    if (n != kGlobalRecordSize)
        warn_box("Can't write global control record %d %d (disk full?)", static_cast<int>(n),
                 kGlobalRecordSize);
}

// Writes the records and the data blocks of the model into `f`, laid out in
// memory and written in one call: "" when everything was written whole, else
// the text of the first record that did not fit, with the bytes of it that
// did, as writing record after record would have told.
std::string write_model(FILE* f, const uint8_t* global) {
    const ModelImage& m = model();
    const long end = m.blocks.empty() ? kFileGraphic + kGraphicRecordSize
                                      : block_offset(static_cast<int>(m.blocks.size()) + 1);
    std::vector<uint8_t> file(static_cast<size_t>(end));
    auto place = [&](long offset, const uint8_t* from, size_t size) { std::copy_n(from, size, file.begin() + offset); };
    place(kFileGlobal, global, kGlobalRecordSize);
    place(kFileScreen, m.screen, kScreenRecordSize);
    place(kFileGraphic, m.graphic + kGraphicRecordOffset, kGraphicRecordSize);
    for (size_t k = 1; k <= m.blocks.size(); ++k) place(block_offset(static_cast<int>(k)), m.blocks[k - 1].get(), kBlockSize);
    const size_t written = std::fwrite(file.data(), 1, file.size(), f);
    if (written == file.size()) return {};
    // The bytes of the record at `offset` that went into the file; false when
    // it went whole.
    auto short_of = [&](long offset, size_t size, int& n) {
        n = static_cast<int>(std::clamp<long>(static_cast<long>(written) - offset, 0, static_cast<long>(size)));
        return static_cast<size_t>(n) < size;
    };
    int n = 0;
    if (short_of(kFileGlobal, kGlobalRecordSize, n))
        return format_text("Can't write global control record %d %d (disk full?)", n, kGlobalRecordSize);
    if (short_of(kFileScreen, kScreenRecordSize, n))
        return format_text("Can't write screen control record %d %d (disk full?)", n, kScreenRecordSize);
    if (short_of(kFileGraphic, kGraphicRecordSize, n))
        return format_text("Can't write graphic record %d %d (disk full?)", n, kGraphicRecordSize);
    int k = 1;
    while (!short_of(block_offset(k), kBlockSize, n)) ++k;
    return format_text("Can't write database record %d (disk full?)", k);
}

constexpr uint16_t kMsgTooManyLines = 11214;

// One unit table from its code in the global control record; a code that
// is neither English nor SI is reported and leaves the table as it was.
uint16_t checked_units(int offset, int error_number, uint16_t current) {
    const uint16_t code = get_u16(model().global, static_cast<size_t>(offset));
    if (code == kUnitsEnglish || code == kUnitsSI) return code;
    internal_error("file", error_number);
    return current;
}

void select_model_units() {
    const uint16_t first = checked_units(gcr::kUnits, 113, selected_units(0));
    const uint16_t second = checked_units(gcr::kUnits2, 126, selected_units(1));
    select_units(first, second);
}

}  // namespace

// ---- opening ----------------------------------------------------------------

int db_open(std::string_view name) {
    std::string base;
    const std::string file = database_file(name, base);
    return db_open_file(file, base, true);
}

int db_open_file(const std::string& file, const std::string& base, bool stamp) {
    if (debug_on("dbsize")) {
        note_box("Size of GLOBAL %d", kGlobalRecordSize);
        note_box("Size of SCREEN %d", kScreenSlotSize);
        note_box("Size of GRAPHIC %d", kGraphicSettingsSize);
        note_box("Size of DATA   %d", kRowSize);
    }
    // A read-only model opens for reading; its opening stamp then cannot be
    // written, which is a warning only. Without `stamp` the file is only read.
    if (!dos_is_regular_file(file)) {
        err_box("%s %s", msg_text(kMsgCannotOpen), file.c_str());
        return 1;
    }
    FILE* f = dos_fopen(file, !stamp || dos_read_only(file) ? "rb" : "r+b");
    if (!f) {
        err_box("%s %s", msg_text(kMsgCannotOpen), file.c_str());
        return 1;
    }
    std::setvbuf(f, nullptr, _IONBF, 0);
    // The whole file is read and checked before it replaces the model, so a
    // short or damaged file leaves the model in memory as it was.
    auto image = std::make_unique<Image>();
    const bool loaded = read_image(f, *image, file) && check_image(*image, file);
    if (loaded) {
        take_image(*image);
        stamp_opening(f, base, stamp);
    }
    std::fclose(f);
    return loaded ? 0 : 1;
}

// ---- saving -----------------------------------------------------------------

RetrieveResult db_retrieve(const std::string& file, std::string_view name, const std::string& base, bool stamp) {
    if (db_open_file(file, base, stamp) != 0) return RetrieveResult::NotOpened;
    set_model_name(name);
    if (line_count() > kLineLimit) {
        note_box("%s %d", msg_text(kMsgTooManyLines), kLineLimit);
        return RetrieveResult::TooManyLines;
    }
    select_model_units();
    return RetrieveResult::Opened;
}

void db_save(std::string_view name, bool rename) {
    std::string base;
    const std::string file = database_file(name, base);
    db_save_file(file, base, rename);
}

void db_save_file(const std::string& file, const std::string& base, bool rename) {
    const std::string today = date_text(dos_getdate());
    const DosTime now = dos_gettime();

    // The stamps go into a copy that becomes the model's only once the file
    // is safely in place.
    uint8_t global[kGlobalRecordSize];
    std::memcpy(global, model().global, kGlobalRecordSize);
    if (rename) {
        put_text(global, gcr::kBaseName, kBaseNameLength + 1, base);
        const int changes = get_i16(global, gcr::kChanges);
        if (changes > get_i16(global, gcr::kSavedChanges)) {
            put_stamp(global, gcr::kSavedDate, today);
            put_stamp(global, gcr::kSavedTime, time_text(hundredths_of(now)));
            put_i16(global, gcr::kSavedChanges, changes);
        }
    }
    account_time(global, now);

    // Unbuffered: the file is written in one call of its own.
    std::string failure;
    const WriteResult result = dos_write_beside(file, [&](FILE* f) {
        std::setvbuf(f, nullptr, _IONBF, 0);
        failure = write_model(f, global);
        return failure.empty();
    });
    if (result == WriteResult::Written) {
        std::memcpy(model().global, global, kGlobalRecordSize);
        return;
    }
    if (!failure.empty())
        err_box("%s", failure.c_str());
    else
        err_box("%s", write_failure_text(kMsgCannotCreate, file).c_str());
}

// ---- a new model ------------------------------------------------------------

void db_new(std::string_view name) {
    db_reset();

    uint8_t* t = state().global;
    const DosDate date = dos_getdate();
    const std::string today = date_text(date);
    const std::string now = time_text(hundredths_of(dos_gettime()));
    for (int offset : {gcr::kCreatedDate, gcr::kOpenedDate, gcr::kSavedDate}) put_stamp(t, offset, today);
    for (int offset : {gcr::kCreatedTime, gcr::kOpenedTime, gcr::kSavedTime}) put_stamp(t, offset, now);
    put_stamp(t, gcr::kUseDays, "00/00/00");
    put_stamp(t, gcr::kUseTime, "00:00:00.00");
    // The stamps keep a two-digit year. A date outside the range a PC clock
    // can hold means the clock is wrong; a correct clock after 1999 is no
    // reason to warn on every new model.
    if (date.year < kFirstClockYear || date.year > kLastClockYear)
        warn_box("%s", msg_text(kMsgClockDate));

    ModelImage& m = model();
    std::memcpy(m.global, t, kGlobalRecordSize);
    set_model_name(name);
    std::string path(name);
    set_base_name(getnam(path));

    // The whole screen record is cleared, not only the lines in use, so
    // nothing of the previous model's line table survives.
    std::memset(m.screen, 0, kScreenRecordSize);
    for (const WordDefault& d : kScreenWords) put_i16(m.screen, d.offset, d.value);

    std::memcpy(m.graphic, graphic_template(), kGraphicSettingsSize);
    for (int offset : kGraphicSwitches) m.graphic[kGraphicRecordOffset + offset] = 0;

    if (state().repaint) state().repaint(1, 0);
}

// ---- templates, hooks, stamps ----------------------------------------------------

uint8_t* global_template() { return state().global; }

void set_listing_repaint(std::function<void(int from, int to)> repaint) {
    state().repaint = std::move(repaint);
}

std::string date_stamp() { return date_text(dos_getdate()); }
std::string time_stamp() { return time_text(hundredths_of(dos_gettime())); }

}  // namespace ravo
