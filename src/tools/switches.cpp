#include "tools/switches.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "values/bytes.h"
#include "db/dbio.h"
#include "db/graphic_template.h"
#include "db/model.h"
#include "graphics/grafsub.h"
#include "platform/dos.h"
#include "core/debug.h"
#include "core/pathname.h"
#include "tui/console.h"
#include "tui/keys.h"
#include "core/message.h"
#include "core/problems.h"
#include "core/report.h"
#include "core/settings.h"
#include "core/compare.h"
#include "core/encode.h"

namespace ravo {
namespace {

constexpr uint16_t kMsgBadSwitch = 12301;
constexpr uint16_t kMsgLineCut = 12306;
constexpr const char* kConfigFile = "flexaris.cnf";
constexpr size_t kPieceLength = 127;  // characters of a line that count

// Value texts of the global record: 8 characters and NUL.
constexpr size_t kValueField = kValueWidth;
constexpr int kCcsfWidth = 5;  // the CCSF value: 5 characters and NUL

// What interpreting a switch came to.
enum class Status {
    Applied,
    Refused,   // unknown keyword or bad argument: the caller shows the error box
    Reported,  // a file could not be opened; its own error has been shown
};

Status applied_if(bool ok) { return ok ? Status::Applied : Status::Refused; }

Settings& s() { return settings(); }

// ---- arguments ------------------------------------------------------------

// An integer argument within lo ... hi.
bool int_arg(const char* arg, int lo, int hi, int& value) {
    uint16_t error = 0;
    int v = chtoint(arg, error);
    if (error != 0 || v < lo || v > hi) return false;
    value = v;
    return true;
}

bool any_int(const char* arg, int& value) { return int_arg(arg, INT16_MIN, INT16_MAX, value); }

bool real_arg(const char* arg, double& value) {
    uint16_t error = 0;
    double v = chtore(arg, error);
    if (error != 0) return false;
    value = v;
    return true;
}

// ---- effects --------------------------------------------------------------

// The adapter of a keyword, from the device set-up's adapter table.
Status device(const char* keyword) {
    const AdapterRow* a = adapter_by_keyword(keyword);
    s().adapter_device = a->device;
    s().adapter_colours = a->colours;
    return Status::Applied;
}

Status wyse_device(const char* keyword) {
    s().font = 48;
    return device(keyword);
}

Status set_flag(bool& flag, bool on) {
    flag = on;
    return Status::Applied;
}

Status set_int(int& field, int value) {
    field = value;
    return Status::Applied;
}

Status int_setting(const char* arg, int& field) { return applied_if(any_int(arg, field)); }

Status ranged_setting(const char* arg, int lo, int hi, int& field) {
    return applied_if(int_arg(arg, lo, hi, field));
}

Status real_setting(const char* arg, double& field) { return applied_if(real_arg(arg, field)); }

// The listing's numbers: an invalid number stores 0 without complaint, a
// number outside lo ... hi is refused.
Status listing_setting(const char* arg, int lo, int hi, int& field) {
    uint16_t error = 0;
    int v = chtoint(arg, error);
    if (error != 0) return set_int(field, 0);
    if (v < lo || v > hi) return Status::Refused;
    return set_int(field, v);
}

// The backup count keeps 0 even when its number is refused.
Status backup(const char* arg) {
    bool ok = any_int(arg, s().backup);
    if (!ok) s().backup = 0;
    return applied_if(ok);
}

Status baud(const char* arg) {
    static constexpr int kRates[] = {110, 150, 300, 600, 1200, 2400, 4800, 9600};
    int rate = 0;
    if (!any_int(arg, rate)) return Status::Refused;
    for (int r : kRates)
        if (r == rate) return set_int(s().baud, rate);
    return Status::Refused;
}

Status bourdon(bool on) {
    s().bourdon.fill(on);
    return Status::Applied;
}

Status lower_mtot(const char* arg) {
    int v = 0;
    if (!any_int(arg, v)) return Status::Refused;
    if (v < s().mtot) s().mtot = v;
    return Status::Applied;
}

Status font(const char* arg) { return ranged_setting(arg, 1, 98, s().font); }

Status colour(const char* arg, void (*set_attr)(uint8_t)) {
    int v = 0;
    if (!int_arg(arg, 0, 255, v)) return Status::Refused;
    set_attr(static_cast<uint8_t>(v));
    return Status::Applied;
}

Status internal_on() {
    s().internal = true;
    key_set_internal(true);
    return Status::Applied;
}

// ---- new-model defaults ----------------------------------------------------

Status global_byte(int offset, uint8_t value) {
    global_template()[offset] = value;
    return Status::Applied;
}

Status global_word(int offset, int value) {
    put_u16(global_template(), offset, static_cast<unsigned>(value));
    return Status::Applied;
}

// A real written into a value text of the template with format_real.
Status global_real(const char* arg, int offset, int width, int decimals) {
    double v = 0;
    if (!real_arg(arg, v)) return Status::Refused;
    char text[kValueField] = {};
    format_real(text, v, width, decimals);
    std::memcpy(global_template() + offset, text, static_cast<size_t>(width) + 1);
    return Status::Applied;
}

Status ccsf(const char* arg) {
    Status status = global_real(arg, gcr::kCcsfValue, kCcsfWidth, 0);
    if (status == Status::Applied) global_byte(gcr::kCombinationMethod, 1);
    return status;
}

// The ambient temperature keeps the text as given; it must fit its field.
Status ambient(const char* arg) {
    double v = 0;
    if (!real_arg(arg, v) || std::strlen(arg) > kValueField - 1) return Status::Refused;
    put_text_padded(global_template(), gcr::kAmbient, kValueField, arg);
    s().ambient_set = true;
    return Status::Applied;
}

Status si_units() {
    select_units(kUnitsSI, kUnitsSI);
    uint8_t* t = global_template();
    put_u16(t, gcr::kUnits, kUnitsSI);
    put_u16(t, gcr::kUnits2, kUnitsSI);
    put_text_padded(t, gcr::kFurtherAnalysis, kValueField, "2.54");
    if (!s().ambient_set) put_text_padded(t, gcr::kAmbient, kValueField, "21");
    return Status::Applied;
}

Status english_units() {
    select_units(kUnitsEnglish, kUnitsEnglish);
    put_u16(global_template(), gcr::kUnits, kUnitsEnglish);
    put_u16(global_template(), gcr::kUnits2, kUnitsEnglish);
    return Status::Applied;
}

Status z_up() {
    global_word(gcr::kVerticalAxis, 1);
    uint8_t* record = graphic_template() + gset::kRecord;
    for (int i = 0; i < 9; ++i) put_f32(record, grec::kViewMatrix + 4 * i, grec::kZUpView[i]);
    return Status::Applied;
}

// ---- files ----------------------------------------------------------------

Status cannot_open(const char* name) {
    err_box("Can not open %s", name);
    return Status::Reported;
}

Status trace_file(const char* name) {
    return open_trace_stream(name) ? Status::Applied : cannot_open(name);
}

Status replay_file(const char* name) {
    FILE* file = dos_fopen(name, "r");
    if (!file) return cannot_open(name);
    key_stop_replay();
    key_set_replay_file(file);
    return Status::Applied;
}

Status log_file(const char* name) {
    FILE* file = dos_fopen(name, "a");
    if (!file) return cannot_open(name);
    key_set_log_file(file);
    return Status::Applied;
}

Status debug_switch(const char* name) {
    setdebug(name);
    return Status::Applied;
}

// ---- the keyword table ----------------------------------------------------

enum class Match {
    Exact,   // the word after its "-" or "/" equals the keyword
    Prefix,  // the word after its "-" or "/" begins with the keyword; the rest is the argument
    Rest,    // any other word of the group; the rest after the group letter is the argument
};

using Action = Status (*)(const char* arg);

struct Keyword {
    char group;
    const char* keyword;
    Match match;
    Action action;
};

using enum Match;

// Within a group the keywords are tried in this order.
const Keyword kKeywords[] = {
    {'a', "AT&T", Exact, [](const char*) { return device("AT&T"); }},
    {'a', "ATI800", Prefix, [](const char*) { return device("ATI800"); }},
    {'a', "ATI1024", Prefix, [](const char*) { return device("ATI1024"); }},
    {'a', "ABSOLUTE", Prefix, [](const char*) { return global_byte(gcr::kSpectrumMethod, 3); }},
    {'a', "ansi1", Exact, [](const char*) { return global_word(gcr::kPipingCode, 1); }},
    {'a', "ansi3", Exact, [](const char*) { return global_word(gcr::kPipingCode, 3); }},
    {'a', "ansi4", Exact, [](const char*) { return global_word(gcr::kPipingCode, 4); }},
    {'a', "ansi8", Exact, [](const char*) { return global_word(gcr::kPipingCode, 8); }},
    {'a', "ambient", Prefix, ambient},
    {'a', "activep", Prefix, [](const char*) { return set_flag(s().activep, true); }},
    {'a', "add_diff", Prefix, [](const char*) { return set_flag(s().add_diff, true); }},
    {'a', "altstress", Prefix, [](const char*) { return set_flag(s().altstress, true); }},
    {'b', "backup", Prefix, backup},
    {'b', "BothEnd", Prefix, [](const char*) { return set_flag(s().both_end, true); }},
    {'b', "bourdon1", Prefix, [](const char*) { return bourdon(true); }},
    {'b', "bourdon0", Prefix, [](const char*) { return bourdon(false); }},
    {'b', "bendschedule", Prefix, [](const char*) { return set_flag(s().bend_schedule, true); }},
    {'b', "bendsameid", Prefix, [](const char*) { return set_flag(s().bend_same_id, true); }},
    {'b', "baud", Prefix, baud},
    {'c', "CGA4", Exact, [](const char*) { return device("CGA4"); }},
    {'c', "CGA", Exact, [](const char*) { return device("CGA"); }},
    {'c', "CGA2", Exact, [](const char*) { return device("CGA2"); }},
    {'c', "CSRSS", Exact, [](const char*) { return global_byte(gcr::kCombinationMethod, 0); }},
    {'c', "CCSF", Prefix, ccsf},
    {'c', "CDIRECT", Exact, [](const char*) { return global_byte(gcr::kCombinationMethod, 2); }},
    {'c', "class2", Exact, [](const char*) { return global_word(gcr::kPipingCode, 2); }},
    {'c', "comport", Prefix, [](const char* a) { return ranged_setting(a, 1, 2, s().comport); }},
    {'c', "CoordAbsolute", Prefix,
     [](const char*) { return global_byte(gcr::kCoordinateMode, 1); }},
    {'c', "ColorWork", Prefix, [](const char* a) { return colour(a, set_work_attr); }},
    {'c', "ColorMenu", Prefix, [](const char* a) { return colour(a, set_menu_attr); }},
    {'d', "DEB", Exact, [](const char*) { return device("DEB"); }},
    {'d', "", Rest, debug_switch},
    {'e', "EGALOW", Exact, [](const char*) { return device("EGALOW"); }},
    {'e', "EGAHIGH", Exact, [](const char*) { return device("EGAHIGH"); }},
    {'e', "EGA", Exact, [](const char*) { return device("EGA"); }},
    {'e', "e_factor", Prefix, [](const char* a) { return global_real(a, gcr::kEFactor, 8, 2); }},
    {'e', "ExpGapInd", Prefix, [](const char*) { return set_flag(s().exp_gap_ind, true); }},
    {'f', "f_factor", Prefix, [](const char* a) { return global_real(a, gcr::kFFactor, 8, 2); }},
    {'f', "ftdis", Prefix, [](const char* a) { return ranged_setting(a, 0, 3, s().ftdis); }},
    {'f', "ftlbs", Prefix, [](const char*) { return set_flag(s().ftlbs, true); }},
    {'f', "font", Prefix, font},
    {'f', "FRP_FF", Prefix, [](const char*) { return set_flag(s().frp_ff, true); }},
    {'f', "FRP_SIF", Prefix, [](const char* a) { return real_setting(a, s().frp_sif); }},
    {'f', "FrictionLock", Prefix, [](const char*) { return set_flag(s().friction_lock, true); }},
    {'h', "hercules", Exact, [](const char*) { return device("hercules"); }},
    {'h', "herc", Exact, [](const char*) { return device("herc"); }},
    {'h', "hotmodu", Exact, [](const char*) { return set_flag(s().hotmodu, true); }},
    {'h', "HangerShort", Exact, [](const char*) { return set_int(s().hanger, 0); }},
    {'h', "HangerMedium", Exact, [](const char*) { return set_int(s().hanger, 1); }},
    {'h', "HangerLong", Exact, [](const char*) { return set_int(s().hanger, 2); }},
    {'i', "internal", Exact, [](const char*) { return internal_on(); }},
    {'l', "l_beg", Prefix, [](const char* a) { return listing_setting(a, 0, 24, s().l_beg); }},
    {'l', "l_end", Prefix, [](const char* a) { return listing_setting(a, 0, 24, s().l_end); }},
    {'l', "l_tot", Prefix, [](const char* a) { return listing_setting(a, 0, 25, s().l_tot); }},
    {'l', "l_adv", Prefix,
     [](const char* a) { return listing_setting(a, INT16_MIN, INT16_MAX, s().l_adv); }},
    {'l', "l_page", Prefix,
     [](const char* a) { return listing_setting(a, INT16_MIN, INT16_MAX, s().l_page); }},
    {'m', "Marbeckgrun", Prefix, [](const char*) { return set_flag(s().support_type, true); }},
    {'m', "MaxError", Prefix, [](const char* a) { return int_setting(a, s().max_error); }},
    {'m', "MaxWarning", Prefix, [](const char* a) { return int_setting(a, s().max_warning); }},
    {'m', "mtot", Prefix, lower_mtot},
    {'m', "modal", Prefix, [](const char*) { return set_flag(s().modal, true); }},
    {'m', "MCGA", Exact, [](const char*) { return device("MCGA"); }},
    {'m', "MSRSS", Exact, [](const char*) { return global_byte(gcr::kModalMethod, 0); }},
    {'m', "MDIRECT", Exact, [](const char*) { return global_byte(gcr::kModalMethod, 2); }},
    {'m', "MABSOLUTE", Exact, [](const char*) { return global_byte(gcr::kModalMethod, 3); }},
    {'n', "nominalk", Prefix, [](const char*) { return set_flag(s().nominalk, true); }},
    {'n', "NoFriction", Prefix, [](const char*) { return set_flag(s().no_friction, true); }},
    {'n', "NoPullDown", Prefix, [](const char*) { return set_flag(s().no_pull_down, true); }},
    {'o', "OccGapTol", Prefix, [](const char* a) { return real_setting(a, s().occ_gap_tol); }},
    {'o', "OccGapDep", Prefix, [](const char*) { return set_flag(s().occ_gap_dep, true); }},
    {'o', "OccGapInd", Prefix, [](const char*) { return set_flag(s().occ_gap_ind, true); }},
    {'o', "", Rest, trace_file},
    {'p', "printer", Prefix, [](const char* a) { return ranged_setting(a, 1, 3, s().printer); }},
    {'p', "PElongation", Prefix, [](const char*) { return set_flag(s().p_elongation, true); }},
    {'p', "PThrust", Prefix, [](const char*) { return set_flag(s().p_thrust, true); }},
    {'r', "RotateFace", Prefix, [](const char*) { return set_flag(s().rotate_face, true); }},
    {'r', "", Rest, replay_file},
    {'s', "slower", Prefix, [](const char* a) { return int_setting(a, s().slower); }},
    {'s', "SupportType", Prefix, [](const char*) { return set_flag(s().support_type, true); }},
    {'s', "ssLocal", Prefix, [](const char*) { return set_flag(s().ss_local, true); }},
    {'s', "SRSS", Prefix, [](const char*) { return global_byte(gcr::kSpectrumMethod, 0); }},
    {'s', "SpecLoglog", Prefix, [](const char*) { return set_int(s().spectrum, 2); }},
    {'s', "SpecLinear", Prefix, [](const char*) { return set_int(s().spectrum, 1); }},
    {'t', "TimePeak", Prefix, [](const char*) { return set_flag(s().time_peak, true); }},
    {'u', "usi", Exact, [](const char*) { return si_units(); }},
    {'u', "uenglish", Exact, [](const char*) { return english_units(); }},
    {'v', "VGA", Exact, [](const char*) { return device("VGA"); }},
    {'w', "WYSEHIGH", Exact, [](const char*) { return wyse_device("WYSEHIGH"); }},
    {'w', "WYSEMED", Exact, [](const char*) { return wyse_device("WYSEMED"); }},
    {'w', "WYSELOW", Exact, [](const char*) { return wyse_device("WYSELOW"); }},
    {'w', "", Rest, log_file},
    {'z', "Z_up", Prefix, [](const char*) { return z_up(); }},
};

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The argument of a keyword that matches the word after its "-" or "/",
// or nullptr when it does not match.
const char* match(const Keyword& k, const char* after) {
    switch (k.match) {
        case Exact: return equal_nocase(after, k.keyword) ? "" : nullptr;
        case Prefix:
            return prefix_match(after, k.keyword) ? after + std::strlen(k.keyword) : nullptr;
        case Rest: return after + 1;
    }
    return nullptr;
}

Status interpret(const char* word) {
    if (word[0] != '-' && word[0] != '/') return Status::Refused;
    const char* after = word + 1;
    char group = ascii_lower(*after);
    if (group < 'a' || group > 'z') return Status::Refused;
    for (const Keyword& k : kKeywords) {
        if (k.group != group) continue;
        if (const char* arg = match(k, after)) return k.action(arg);
    }
    return Status::Refused;
}

// ---- the configuration file -------------------------------------------------

const char* skip_blanks(const char* text) {
    while (*text == ' ') ++text;
    return text;
}

// Reads the next line without its line end, at most kPieceLength characters
// of it: the rest of a longer line is passed over, and `cut` says so. False
// at the end of the file.
bool read_line(FILE* file, std::string& line, bool& cut) {
    line.clear();
    cut = false;
    int c = std::getc(file);
    if (c == EOF) return false;
    for (; c != EOF && c != '\n'; c = std::getc(file)) {
        if (line.size() < kPieceLength)
            line.push_back(static_cast<char>(c));
        else if (c != '\r')
            cut = true;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();  // DOS line end
    return true;
}

// "... Company Name = text": the text after the "=" becomes the company name.
void company_line(const char* text) {
    const char* equals = std::strchr(text, '=');
    if (!equals) return;
    std::string name(skip_blanks(equals + 1));
    name.resize(kCompanyNameLength, ' ');
    s().company_name = name;
}

// One line: a company-name line, or a switch word followed by a comment.
// A NUL byte ends the line's text. A refused switch names the file's line.
void config_line(const std::string& line, int number, FileProblems& problems) {
    const char* text = line.c_str();
    if (std::strstr(text, "Company Name") || std::strstr(text, "COMPANY NAME")) {
        company_line(text);
        return;
    }
    text = skip_blanks(text);
    std::string word(text, std::strcspn(text, " ;"));
    if (!word.empty() && interpret(word.c_str()) == Status::Refused)
        problems.error("%s - %s (%s, line %d)", msg_text(kMsgBadSwitch), word.c_str(), kConfigFile,
                       number);
}

}  // namespace

void read_config() {
    const std::string path = product_file(kConfigFile);
    bool not_regular = false;
    FILE* file = dos_open_regular(path, not_regular);
    if (!file) return;
    // A file that is no configuration at all gives a few boxes and a count.
    FileProblems problems(kConfigFile);
    std::string line;
    bool cut = false;
    for (int number = 1; read_line(file, line, cut); ++number) {
        if (cut) problems.warning("%s %d", msg_text(kMsgLineCut), number);
        config_line(line, number, problems);
    }
    problems.finish();
    std::fclose(file);
}

int apply_switch(const char* word) {
    Status status = interpret(word);
    if (status == Status::Refused) err_box("%s - %s", msg_text(kMsgBadSwitch), word);
    return status == Status::Applied ? 0 : 1;
}

}  // namespace ravo
