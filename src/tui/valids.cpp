#include "tui/valids.h"

#include <cctype>
#include <cstring>
#include <string>

#include "db/dbm.h"
#include "tui/keys.h"
#include "core/message.h"
#include "core/report.h"
#include "core/encode.h"

namespace ravo {
namespace {

constexpr uint16_t kMsgNameHasBlankOrPoint = 1260;
constexpr uint16_t kMsgNameEmpty = 1261;
constexpr uint16_t kMsgNameTooLong = 1262;

// Extensions the report-file viewer offers.
constexpr const char* kReportExtensions[] = {
    ".RPT", ".CNF", ".ROT", ".TNF", ".HGR", ".SUM", ".GAP", ".LOG", ".OUT",
};

bool contains_nocase(const char* name, const char* part) {
    std::string upper(name);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper.find(part) != std::string::npos;
}

int refuse_name(uint16_t message) {
    beep();
    err_box("%s", msg_text(message));
    return 1;
}

}  // namespace

int valid_integer(const std::string& value) {
    uint16_t error = 0;
    chtoint(value.c_str(), error);
    if (error != 0) beep();
    return error;
}

int check_model_name(Form& form) {
    if (form.count < 1) return 0;
    std::string name(*form.field(1)->value);
    name.erase(name.find_last_not_of(' ') + 1);
    if (name.empty()) return refuse_name(kMsgNameEmpty);
    // Folders may hold blanks and points; the file name may not.
    if (name.find_first_of(" .", base_name_start(name)) != std::string::npos)
        return refuse_name(kMsgNameHasBlankOrPoint);
    if (!model_name_fits(name)) return refuse_name(kMsgNameTooLong);
    return 0;
}

int filter_dbs(const char* name) { return contains_nocase(name, ".DBS"); }
int filter_ekm(const char* name) { return contains_nocase(name, ".EKM"); }
int filter_tnf(const char* name) { return contains_nocase(name, ".TNF"); }
int filter_pcf(const char* name) { return contains_nocase(name, ".PCF"); }

int filter_report(const char* name) {
    for (const char* extension : kReportExtensions)
        if (contains_nocase(name, extension)) return 1;
    return 0;
}

}  // namespace ravo
