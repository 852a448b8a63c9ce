#include "db/dbm.h"
#include "platform/context.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "values/bytes.h"
#include "core/settings.h"
#include "core/debug.h"
#include "core/message.h"
#include "core/program.h"
#include "platform/cp437.h"
#include "core/report.h"
#include "core/compare.h"

namespace ravo {
namespace {

constexpr uint16_t kMsgMemoryLow = 1060;
constexpr uint16_t kMsgNearLimit = 1061;
constexpr size_t kMemoryProbe = 5120;      // what the model must still be able to get
constexpr int kWarnRows = kMaxRows - 64;   // 2496: four blocks before the limit
constexpr int kNameOffset = 8;

std::unique_ptr<uint8_t[]> ordinary_allocator(size_t bytes) {
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[bytes]);
}

struct DbmState {
    ModelImage model;
    ModelAllocator allocator = ordinary_allocator;
    uint64_t generation = 0;  // kept across resets, which only count it up
};

DbmState& state() {
    return context_state<DbmState>();
}

uint8_t* g() { return state().model.global; }

int word_at(int n, int off) {
    const uint8_t* p = db_ptr(n);
    return p ? get_i16(p, off) : 0;
}

void set_word_at(int n, int off, int v) {
    if (uint8_t* p = db_ptr(n)) put_i16(p, off, v);
}

const KindList* kind_list(int kind) {
    for (const KindList& list : kKindLists)
        if (list.kind == kind) return &list;
    return nullptr;
}

std::string without_trailing_blanks(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

bool is_from_line(int line) {
    uint8_t* row = line_ptr(line);
    return row && LineRow(row).is_from();
}

// No free row left: one more block, its first row handed out, the others
// chained onto the free list in ascending order.
int grow() {
    if (!state().allocator(kMemoryProbe)) warn_box("%s", msg_text(kMsgMemoryLow));
    const int rows = rows_allocated();
    if (rows >= kWarnRows) warn_box("%s", msg_text(kMsgNearLimit));
    std::unique_ptr<uint8_t[]> block = new_block();
    if (!block) {
        internal_error("dbm", 105);
        return 0;
    }
    for (int i = 1; i < kRowsPerBlock; ++i) {
        uint8_t* row = block.get() + i * kRowSize;
        row[0] = kFreeRow;
        put_i16(row, kFreeLink, i + 1 < kRowsPerBlock ? rows + i + 2 : 0);
    }
    state().model.blocks.push_back(std::move(block));
    put_i16(g(), gcr::kRowsAllocated, rows + kRowsPerBlock);
    put_i16(g(), gcr::kBlockCount, block_count() + 1);
    put_i16(g(), gcr::kFreeHead, rows + 2);
    return rows + 1;
}

}  // namespace

ModelImage& model() { return state().model; }

void model_reset() {
    const uint64_t generation = state().generation + 1;
    state() = DbmState{};
    state().generation = generation;
}

uint64_t model_generation() { return state().generation; }

int rows_allocated() { return get_i16(g(), gcr::kRowsAllocated); }
int block_count() { return get_i16(g(), gcr::kBlockCount); }

namespace {

uint8_t* row_in(ModelImage& m, int n) {
    if (n <= 0 || n > get_i16(m.global, gcr::kRowsAllocated)) return nullptr;
    const size_t block = static_cast<size_t>(n + kRowsPerBlock - 1) / kRowsPerBlock;
    if (block > m.blocks.size()) return nullptr;
    return m.blocks[block - 1].get() + ((n - 1) % kRowsPerBlock) * kRowSize;
}

int line_entry_in(const ModelImage& m, int line) {
    if (line < 1 || line > get_i16(m.screen, scr::kLineCount) || line > kLineTableEntries) return 0;
    return get_i16(m.screen, scr::line_entry(line));
}

}  // namespace

uint8_t* db_row(int n) { return row_in(state().model, n); }

uint8_t* db_row(int n, int kind) {
    uint8_t* row = db_row(n);
    return row && row[0] == kind ? row : nullptr;
}

uint8_t* db_ptr(int n) {
    uint8_t* row = db_row(n);
    if (!row) err_box("db_ptr error %d %d", n, rows_allocated());
    return row;
}

int db_next() {
    int n = get_i16(g(), gcr::kFreeHead);
    if (n != 0) {
        const uint8_t* row = db_ptr(n);
        if (!row) return 0;
        put_i16(g(), gcr::kFreeHead, get_i16(row, kFreeLink));
    } else if (rows_allocated() < kMaxRows) {
        n = grow();
        if (n == 0) return 0;
    } else {
        internal_error("dbm", 107);
        return 0;
    }
    if (debug_on("db_next")) note_box("db_next returns %d", n);
    uint8_t* row = db_ptr(n);
    row[0] = kCommentLine;
    put_i16(row, kFreeLink, 0);
    return n;
}

void db_free(int n) {
    const int rows = rows_allocated();
    if (n <= 0 || n > rows) {
        if (settings().internal) err_box("db_free error %d %d", n, rows);
        return;
    }
    uint8_t* row = db_ptr(n);
    if (!row) return;
    if (row[0] == kFreeRow) {
        internal_error("dbm", 137);
        return;
    }
    std::memset(row, 0, kRowSize);
    row[0] = kFreeRow;
    put_i16(row, kFreeLink, get_i16(g(), gcr::kFreeHead));
    put_i16(g(), gcr::kFreeHead, n);
}

void db_reset() {
    ++state().generation;
    auto& blocks = state().model.blocks;
    for (auto& block : blocks) block.reset();
    blocks.clear();
    put_i16(g(), gcr::kFreeHead, 0);
    put_i16(g(), gcr::kRowsAllocated, 0);
    put_i16(g(), gcr::kBlockCount, 0);
}

std::unique_ptr<uint8_t[]> new_block() {
    std::unique_ptr<uint8_t[]> block = state().allocator(kBlockSize);
    if (block) std::fill_n(block.get(), kBlockSize, uint8_t{0});
    return block;
}

void set_model_allocator(ModelAllocator allocator) { state().allocator = std::move(allocator); }

// ---- kind lists and named rows ---------------------------------------------

int list_head(int n) {
    const uint8_t* row = db_ptr(n);
    if (!row) return 0;
    const KindList* list = kind_list(row[0]);
    if (!list) {
        internal_error("dbm", 289);
        return 0;
    }
    return list->head;
}

void link_row(int n) {
    const int head = list_head(n);
    if (head == 0) return;
    const int old = get_i16(g(), head);
    if (old != 0) set_word_at(old, kPrevLink, n);
    set_word_at(n, kNextLink, old);
    set_word_at(n, kPrevLink, 0);
    put_i16(g(), head, n);
}

void unlink_row(int n) {
    const int prev = word_at(n, kPrevLink);
    const int next = word_at(n, kNextLink);
    if (prev != 0) {
        set_word_at(prev, kNextLink, next);
    } else {
        const int head = list_head(n);
        if (head == 0) return;
        put_i16(g(), head, next);
    }
    if (next != 0) set_word_at(next, kPrevLink, prev);
}

void add_named(int head, int n) {
    const uint8_t* row = db_ptr(n);
    if (!row) return;
    const std::string name = get_text(row, kNameOffset, kNameWidth);
    if (find_named(head, name.c_str()) != 0) {
        internal_error("dbm", 406);
        return;
    }
    const int old = get_i16(g(), head);
    set_word_at(n, kPrevLink, 0);
    set_word_at(n, kNextLink, old);
    if (old != 0) set_word_at(old, kPrevLink, n);
    put_i16(g(), head, n);
}

// The walks below take at most one step per allocated row, so a list that
// has been bent into a loop still ends.
int find_named(int head, const char* name) {
    int n = get_i16(g(), head);
    for (int steps = 0; n != 0 && steps < rows_allocated(); ++steps) {
        const uint8_t* row = db_ptr(n);
        if (!row) return 0;
        if (equal_nocase(get_text(row, kNameOffset, kNameWidth), name)) return n;
        n = get_i16(row, kNextLink);
    }
    return 0;
}

int list_length(int head) {
    int count = 0;
    int n = get_i16(g(), head);
    while (n != 0 && count < rows_allocated()) {
        const uint8_t* row = db_ptr(n);
        if (!row) break;
        ++count;
        n = get_i16(row, kNextLink);
    }
    return count;
}

void recount() {
    for (const KindList& list : kKindLists)
        if (list.count != 0) put_i16(g(), list.count, list_length(list.head));
}

void clear_marks() {
    for (int head : {gcr::kPipeSectionHead, gcr::kMaterialHead, gcr::kLoadSetHead}) {
        int n = get_i16(g(), head);
        for (int steps = 0; n != 0 && steps < rows_allocated(); ++steps) {
            uint8_t* row = db_ptr(n);
            if (!row) break;
            row[2] &= static_cast<uint8_t>(~kWrittenMark);
            n = get_i16(row, kNextLink);
        }
    }
}

int extra_row(int n) {
    uint8_t* row = db_ptr(n);
    return row ? PipeSection(row).extra_row() : 0;
}

// ---- lines ----------------------------------------------------------------

int line_count() { return get_i16(state().model.screen, scr::kLineCount); }

int line_row(int line) { return line_entry_in(state().model, line); }

// The model state is looked up once for the line's entry and its row.
uint8_t* line_ptr(int line) {
    ModelImage& m = state().model;
    const int n = line_entry_in(m, line);
    if (n == 0) return nullptr;
    uint8_t* row = row_in(m, n);
    if (!row) err_box("db_ptr error %d %d", n, get_i16(m.global, gcr::kRowsAllocated));
    return row;
}

bool is_point_line(int line) {
    uint8_t* row = line_ptr(line);
    return row && row[0] != kCommentLine && !LineRow(row).is_commented_out();
}

bool is_comment_line(int line) {
    const uint8_t* row = line_ptr(line);
    return row && row[0] == kCommentLine;
}

int prev_point_line(int line) {
    for (int l = line - 1; l >= 1; --l)
        if (is_point_line(l)) return l;
    return 0;
}

int next_point_line(int line) {
    for (int l = line + 1; l <= line_count(); ++l)
        if (is_point_line(l)) return l;
    return 0;
}

int prev_connected(int line) { return is_from_line(line) ? 0 : prev_point_line(line); }

int next_connected(int line) {
    const int next = next_point_line(line);
    return next != 0 && is_from_line(next) ? 0 : next;
}

std::vector<std::vector<int>> listing_runs() {
    std::vector<std::vector<int>> runs;
    for (int l = 1; l <= line_count(); ++l) {
        if (!is_point_line(l) || prev_connected(l) != 0) continue;
        const int kind = db_ptr(line_row(l))[0];
        if (kind != kPointLine && kind != kBendPointLine) continue;
        std::vector<int> run{l};
        for (int n = next_connected(l); n > run.back(); n = next_connected(n)) run.push_back(n);
        runs.push_back(std::move(run));
    }
    return runs;
}

// Point names are compared as typed; the blanks a form pads them with do
// not count.
int find_point_line(const char* name) {
    const std::string wanted = without_trailing_blanks(name);
    for (int l = 1; l <= line_count(); ++l) {
        const int n = line_row(l);
        if (n == 0) continue;
        uint8_t* row = db_ptr(n);
        if (row && row[0] == kPointLine &&
            without_trailing_blanks(LineRow(row).point_name()) == wanted)
            return l;
    }
    return 0;
}

// ---- names ----------------------------------------------------------------

namespace {
// The bytes of the first `count` characters of a UTF-8 file name; a byte
// that starts no sequence counts as one character.
size_t utf8_prefix(std::string_view text, size_t count) {
    size_t at = 0;
    for (; count > 0 && at < text.size(); --count) {
        const size_t length = utf8_at(text, at).second;
        at += length ? length : 1;
    }
    return at;
}
}  // namespace

size_t base_name_start(std::string_view name) {
    const size_t separator = name.find_last_of("\\:/");
    return separator == std::string_view::npos ? 0 : separator + 1;
}

bool model_name_fits(std::string_view name) {
    const size_t end = name.find_last_not_of(' ');
    if (end == std::string_view::npos) return true;
    name = name.substr(0, end + 1);
    if (name.size() > kModelPathLength) return false;
    const std::string_view base = name.substr(base_name_start(name));
    return utf8_prefix(base, kBaseNameLength) == base.size();
}

std::string typed_model_name(std::string_view typed) {
    std::string name(typed.substr(0, typed.find_last_not_of(' ') + 1));
    const size_t point = name.find('.', base_name_start(name));
    if (point != std::string::npos) name.resize(point);
    return name.substr(0, name.find_last_not_of(' ') + 1);
}

std::string getnam(std::string& path) {
    while (!path.empty() && path.back() == ' ') path.pop_back();
    const size_t start = base_name_start(path);
    // A long base name is cut in the path too, at a whole character, so that
    // the file opened is the one the 8-character name stands for; the
    // folders stay whole.
    path.resize(start + utf8_prefix(std::string_view(path).substr(start), kBaseNameLength));
    std::string base = cp437_from_text(path.substr(start));
    base.resize(kBaseNameLength, ' ');
    if (debug_on("getnam")) note_box("getnam - >%s<", base.c_str());
    return base;
}

void set_base_name(std::string_view base) {
    put_text(model().global, gcr::kBaseName, kBaseNameLength + 1, base);
}

}  // namespace ravo
