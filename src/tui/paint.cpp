#include "tui/paint.h"
#include "platform/context.h"

#include <cstring>
#include <string>
#include <string_view>

#include "values/bytes.h"
#include "db/dbm.h"
#include "db/model.h"
#include "platform/video.h"
#include "platform/text_format.h"
#include "core/settings.h"
#include "tui/console.h"
#include "core/message.h"
#include "core/report.h"

namespace ravo {
namespace {

constexpr uint16_t kMsgHeaderCoords = 14000;
constexpr uint16_t kMsgHeader = 14001;
constexpr uint16_t kMsgTemplateCoords = 14002;
constexpr uint16_t kMsgTemplate = 14003;

constexpr int kHeaderRow = 3;
constexpr uint8_t kBorderChar = 223;  // upper half block
constexpr int kLabelWidth = 6;

// Screen column of each listing field, indexed like the current column of
// the screen control record: comment text, line letter, point name, X, Y, Z,
// bend radius, pipe section, material, load set, three attached rows. The
// coordinates of the coordinate listing start at the pipe-section column.
enum Field { kComment, kLetter, kName, kX, kY, kZ, kRadius, kPipe, kMaterial, kLoad, kAttach1 };
// Has two more entries than Field has names: kAttach1 + 1 and kAttach1 + 2 reach columns 67 and
// 74. The order must match the enum, and the attached columns are 7 apart, which leaves one blank
// after a six-character label.
constexpr int kFieldColumn[] = {6, 4, 6, 12, 21, 30, 39, 48, 52, 56, 60, 67, 74};

struct Label {
    int kind;
    const char* text;
};
constexpr Label kLabels[] = {
    {kAnchorRow, "Anchor"},       {kSupportRow, "Suport"},  {kSifRow, "S.I.F."},
    {kWeightRow, "Weight"},       {kForcesRow, "Forces"},   {kMassRow, "Mass  "},
    {kCutRow, "Cut   "},          {kValveRow, "Valve "},    {kFlangeRow, "Flange"},
    {kReducerRow, "Reducr"},      {kBellowRow, "Bellow"},   {kTeeRow, "Tee   "},
    {kPipeSupportRow, "P.Supp"},  {kTimeHistoryRow, "Histry"}, {kFrequencyRow, "Freqcy"},
    {kSpectrumRow, "Spectr"},
};

// Support sub-types 1 to 11, shown with the SupportType option.
constexpr const char* kSupportTypeNames[] = {
    "Rigid ", "Spring", "Const.", "Hanger", "Snubbr", "Guide ",
    "LneStp", "Rotat.", "Inclin", "Oneway", "Limit ",
};

// A pipe support whose style bit is clear, every letter highlighted.
constexpr const char* kPipeSupportMarked = "~P~.~S~u~p~p";

struct PaintState {
    // Set only while paint_row_highlighted runs; paint_attached then writes the plain label in
    // place of the marked one.
    bool highlighted = false;  // paint_row_highlighted is drawing
};

PaintState& state() {
    return context_state<PaintState>();
}

int top_line() { return get_i16(model().screen, scr::kFirstShown); }
bool coordinates_shown() { return get_i16(model().screen, scr::kListingMode) != 0; }

// Writes a text in the writing attribute, cut at the screen's right edge so
// that nothing spills onto the next row.
void put(int row, int column, std::string_view text) { scr_put_in_row(row, column, text, writing_attr()); }

void put_field(int row, Field field, std::string_view text) { put(row, kFieldColumn[field], text); }

// A NUL letter writes nothing.
std::string_view one_char(const char& c) { return std::string_view(&c, c ? 1 : 0); }

// The name of the pipe section, material or load set row a line names; blank
// for a number that names no row.
std::string property_name(int row) {
    uint8_t* bytes = db_row(row);
    return bytes ? PropertyRow(bytes).name() : std::string();
}

void paint_comment(int screen_row, uint8_t* bytes) {
    const CommentLineRow row(bytes);
    const char letter = row.letter();
    put_field(screen_row, kLetter, one_char(letter));
    put_field(screen_row, kComment, row.comment());
}

void paint_coordinates(int screen_row, const LineRow& line) {
    put_field(screen_row, kPipe,
              format_text("%10.3f\xB3%10.3f\xB3%10.3f", static_cast<double>(line.coord(0)),
                          static_cast<double>(line.coord(1)), static_cast<double>(line.coord(2))));
}

void paint_properties(int screen_row, const LineRow& line) {
    const int flags = line.flags();
    // The flag is tested before the row number is used, so a line without the property causes no
    // database lookup.
    if (flags & kLineHasPipeSection) put_field(screen_row, kPipe, property_name(line.pipe_section()));
    if (flags & kLineHasMaterial) put_field(screen_row, kMaterial, property_name(line.material()));
    if (flags & kLineHasLoadSet) put_field(screen_row, kLoad, property_name(line.load_set()));
}

void paint_attached(int screen_row, const LineRow& line) {
    for (int i = 0; i < 3; ++i) {
        const int n = line.attached(i);
        // An empty slot leaves its column blank; later slots don't move up. With only slots 0 and
        // 2 in use, labels stand at columns 60 and 74.
        if (n == 0) continue;
        uint8_t* bytes = db_ptr(n);
        if (!bytes) continue;  // the row manager has reported it
        std::string label;
        const int kind = row_label(n, label);
        const int column = kFieldColumn[kAttach1 + i];
        if (label.empty()) {
            internal_error("paint", 238);
            continue;
        }
        if (kind == kPipeSupportRow && !(ListedRow(bytes).flags() & kPipeSupportStyle) &&
            !state().highlighted)
            scr_putmarked(screen_row, column, kPipeSupportMarked, writing_attr());
        else
            put(screen_row, column, label);
    }
}

// The line number left-aligned in three columns.
std::string line_number_text(int line) {
    std::string text = std::to_string(line);
    // Only pads, never cuts: 7 becomes "7" and two blanks, while 1000 keeps four digits and ends
    // just before the line letter in column 4.
    if (text.size() < 3) text.resize(3, ' ');
    return text;
}

void paint_point(int screen_row, uint8_t* bytes) {
    const LineRow line(bytes);
    const char letter = line.letter();
    put_field(screen_row, kLetter, one_char(letter));
    put_field(screen_row, kName, line.point_name());
    for (int axis = 0; axis < 3; ++axis) put_field(screen_row, Field(kX + axis), line.offset_text(axis));
    if (line.kind() == kBendPointLine) {
        if (uint8_t* radius = db_row(BendPointLineRow(bytes).radius_row()))
            put_field(screen_row, kRadius, BendRadius(radius).radius_text());
    }
    if (coordinates_shown()) {
        paint_coordinates(screen_row, line);
        return;
    }
    paint_properties(screen_row, line);
    paint_attached(screen_row, line);
}

}  // namespace

// Returns the row's kind, or 0 when the row can't be read. A kind missing from kLabels is still
// returned, but with an empty label, which callers must check for.
int row_label(int row, std::string& label) {
    label.clear();
    uint8_t* bytes = db_ptr(row);
    if (!bytes) return 0;
    const int kind = bytes[0];
    if (kind == kSupportRow && settings().support_type) {
        const int type = Support(bytes).type();
        // A sub-type outside the table keeps the plain support label.
        if (type >= kRigid && type <= kLimitStop) {
            // Sub-types count from 1 and the table from 0: type 7 takes entry 6, "LneStp".
            label = std::string(kSupportTypeNames[type - 1]).substr(0, kLabelWidth);
            return kind;
        }
    }
    for (const Label& l : kLabels) {
        if (l.kind == kind) {
            label = std::string(l.text).substr(0, kLabelWidth);
            break;
        }
    }
    return kind;
}

void paint_row(int line) {
    const Settings& s = settings();
    const int screen_row = s.l_beg + line - top_line();
    if (screen_row < s.l_beg || screen_row > s.l_end) return;

    // Must come before the fields, which would otherwise be overwritten.
    put(screen_row, 0, msg_text(coordinates_shown() ? kMsgTemplateCoords : kMsgTemplate));
    put(screen_row, 0, line_number_text(line));

    const int n = line_row(line);
    // A line with no row behind it stays as template and number.
    if (n == 0) return;
    if (n < 0) {
        internal_error("paint", 149);
        return;
    }
    uint8_t* bytes = db_ptr(n);
    if (!bytes) return;  // the row manager has reported it
    if (bytes[0] == kCommentLine)
        paint_comment(screen_row, bytes);
    else
        paint_point(screen_row, bytes);
}

void paint_row_highlighted(int line) {
    // Slot 3 is changed only around paint_row and then put back, so that the next line isn't drawn
    // in reverse.
    const int previous = wsetattr(3, attr_reverse(screen_layout().work));
    state().highlighted = true;
    paint_row(line);
    state().highlighted = false;
    wsetattr(3, previous);
}

int settle_first_shown() {
    int first = top_line();
    if (first > kLineLimit - settings().l_tot + 2) first = kLineLimit - settings().l_tot + 2;
    if (first < 1) first = 1;
    put_i16(model().screen, scr::kFirstShown, first);
    return first;
}

void repaint_listing(int from, int to) {
    const Settings& s = settings();
    scr_clearrow(0);
    const char* header = msg_text(coordinates_shown() ? kMsgHeaderCoords : kMsgHeader);
    scr_puts(kHeaderRow, 0, std::string(header).substr(0, kScreenCols).c_str(), screen_layout().work_highlight);
    wsetattr(3, screen_layout().work);

    const int first = settle_first_shown();
    for (int line = first; line <= first + (s.l_end - s.l_beg); ++line) {
        if (line >= from && line <= to)
            paint_row_highlighted(line);
        else
            paint_row(line);
    }
    scr_fill(s.l_end + 1, 0, kBorderChar, kScreenCols, screen_layout().work);
}

}  // namespace ravo
