#include "interchange/json_writer.h"

#include <cmath>
#include <cstdint>

#include "platform/text_format.h"

namespace ravo {

void JsonWriter::key(std::string_view name) {
    separate();
    out_ += json_string(name);
    out_ += layout_ == Layout::Compact ? ":" : ": ";
    after_key_ = true;
}

void JsonWriter::text(std::string_view utf8) { scalar(json_string(utf8)); }

void JsonWriter::real(double v, int digits) {
    if (std::isfinite(v))
        scalar(format_text("%.*g", digits, v));
    else
        null();
}

void JsonWriter::real(float v) {
    if (!std::isfinite(v)) {
        null();
        return;
    }
    std::string text;
    for (int digits = 6; digits <= 9; ++digits) {
        text = format_text("%.*g", digits, static_cast<double>(v));
        if (c_strtof(text.c_str(), nullptr) == v) break;
    }
    scalar(text);
}

// Every value learns from the open containers whether a comma, and in the
// indented layout a new line, comes before it.
void JsonWriter::separate() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (levels_.empty()) return;
    Level& l = levels_.back();
    if (!l.empty) out_ += ',';
    if (layout_ == Layout::Indented) {
        if (!l.inline_values) {
            out_ += '\n';
            out_.append(2 * levels_.size(), ' ');
        } else if (!l.empty) {
            out_ += ' ';
        }
    }
    l.empty = false;
}

void JsonWriter::open(char close, bool inline_values) {
    separate();
    out_ += close == '}' ? '{' : '[';
    levels_.push_back({close, true, inline_values});
}

void JsonWriter::close() {
    const Level l = levels_.back();
    levels_.pop_back();
    if (layout_ == Layout::Indented && !l.empty && !l.inline_values) {
        out_ += '\n';
        out_.append(2 * levels_.size(), ' ');
    }
    out_ += l.close;
}

void JsonWriter::scalar(std::string_view text) {
    separate();
    out_ += text;
}

std::string json_string(std::string_view utf8) {
    std::string out = "\"";
    for (const char ch : utf8) {
        const auto code = static_cast<uint8_t>(ch);
        if (code == '"' || code == '\\') {
            out += '\\';
            out += ch;
        } else if (code < 0x20 || code == 0x7F) {
            out += format_text("\\u%04x", code);
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

}  // namespace ravo
