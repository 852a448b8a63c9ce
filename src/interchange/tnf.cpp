#include "interchange/tnf.h"

#include <algorithm>
#include <span>
#include <cctype>

#include "core/compare.h"
#include "platform/dos.h"

namespace ravo {

namespace {

bool all_blank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

size_t skip_blanks(std::string_view line, size_t pos) {
    while (pos < line.size() && line[pos] == ' ') ++pos;
    return pos;
}

size_t skip_word(std::string_view line, size_t pos) {
    while (pos < line.size() && line[pos] != ' ') ++pos;
    return pos;
}

// End of the keyword that starts at pos: a blank or ";" ends it.
size_t keyword_end(std::string_view line, size_t pos) {
    while (pos < line.size() && line[pos] != ' ' && line[pos] != ';') ++pos;
    return pos;
}

// Blank fields at the end of a record are not written: trailing blanks go,
// and so does a lone "*" standing after a blank, until neither is left.
void strip_record_end(std::string& out) {
    for (;;) {
        size_t end = out.find_last_not_of(' ');
        out.resize(end == std::string::npos ? 0 : end + 1);
        size_t n = out.size();
        if (n >= 2 && out[n - 1] == '*' && out[n - 2] == ' ') {
            out.pop_back();
            continue;
        }
        return;
    }
}

}  // namespace

std::string tnf_trim(std::string_view text) {
    size_t end = text.find_last_not_of(' ');
    return std::string(text.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

std::string tnf_radius_word(const std::string& text) {
    if (abbrev_match("long", text.c_str())) return "Long";
    if (abbrev_match("short", text.c_str())) return "Short";
    return text;
}

std::string tnf_format(std::string_view keyword, std::span<const std::string> fields) {
    std::string out(keyword.substr(0, kTnfKeywordColumn));
    out.resize(kTnfKeywordColumn, ' ');
    const size_t count = std::min(fields.size(), static_cast<size_t>(kTnfMaxFields));
    for (size_t i = 0; i < count; ++i) {
        out += all_blank(fields[i]) ? std::string("*") : tnf_trim(fields[i]);
        out += "  ";
    }
    strip_record_end(out);
    return out;
}

std::string tnf_format(std::string_view keyword, std::initializer_list<std::string> fields) {
    return tnf_format(keyword, std::span<const std::string>(fields.begin(), fields.size()));
}

TnfField tnf_field(int width, std::string_view text) {
    std::string t(text.substr(0, static_cast<size_t>(width)));
    t.resize(static_cast<size_t>(width), ' ');
    return TnfField{std::move(t), width};
}

void tnf_split(std::string_view line, std::span<TnfField> fields) {
    size_t pos = skip_word(line, skip_blanks(line, 0));
    for (TnfField& field : fields) {
        pos = skip_blanks(line, pos);
        if (pos >= line.size()) return;
        if (line[pos] == '*') {
            // Only the asterisk is taken; what follows it is the next token.
            field.text.assign(static_cast<size_t>(field.width), ' ');
            ++pos;
            continue;
        }
        size_t end = skip_word(line, pos);
        field = tnf_field(field.width, line.substr(pos, end - pos));
        pos = end;
    }
}

std::string tnf_keyword(std::string_view line) {
    size_t start = skip_blanks(line, 0);
    std::string word(line.substr(start, keyword_end(line, start) - start));
    for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return word;
}

std::string tnf_title_text(std::string_view line) {
    size_t pos = skip_blanks(line, keyword_end(line, skip_blanks(line, 0)));
    return std::string(line.substr(pos));
}

std::string tnf_comment_text(std::string_view line) {
    size_t pos = keyword_end(line, skip_blanks(line, 0));
    while (pos < static_cast<size_t>(kTnfKeywordColumn) && pos < line.size() && line[pos] == ' ')
        ++pos;
    return std::string(line.substr(std::min(pos, line.size())));
}

bool tnf_read_line(FILE* file, std::span<char> buffer, bool* cut) {
    if (buffer.size() < 2) return false;
    const size_t most = std::min(buffer.size() - 1, static_cast<size_t>(kTnfLineMax));
    size_t length = 0;
    bool longer = false;
    LockedReader reader(file);
    int c = reader.get();
    if (c == EOF) return false;
    for (;; c = reader.get()) {
        if (c == EOF || c == '\n') break;
        if (c == '\r') {
            int next = reader.get();
            if (next == '\n') break;
            if (next != EOF) std::ungetc(next, file);
        }
        if (length < most)
            buffer[length++] = static_cast<char>(c);
        else
            longer = true;  // the rest of the line is read past, not kept
    }
    buffer[length] = '\0';
    if (cut) *cut = longer;
    return true;
}

}  // namespace ravo
