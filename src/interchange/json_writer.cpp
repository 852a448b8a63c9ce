#include "interchange/json_writer.h"

#include <cmath>
#include <cstdint>

#include "platform/text_format.h"

namespace ravo {

void JsonWriter::key(std::string_view name) {
    separate();
    append_json_string(out_, name);
    out_ += layout_ == Layout::Compact ? ":" : ": ";
    after_key_ = true;
}

void JsonWriter::text(std::string_view utf8) {
    separate();
    append_json_string(out_, utf8);
}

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

void JsonWriter::real_exact(double v) {
    if (!std::isfinite(v)) {
        null();
        return;
    }
    std::string text;
    for (int digits = 15; digits <= 17; ++digits) {
        text = format_text("%.*g", digits, v);
        if (c_strtod(text.c_str(), nullptr) == v) break;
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

// What opens on an inline container's line stays on it.
void JsonWriter::open(char close, bool inline_values) {
    separate();
    out_ += close == '}' ? '{' : '[';
    const bool within_inline = !levels_.empty() && levels_.back().inline_values;
    levels_.push_back({close, true, inline_values || within_inline});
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

void append_json_string(std::string& out, std::string_view utf8) {
    out += '"';
    for (const char ch : utf8) {
        const auto code = static_cast<uint8_t>(ch);
        if (code == '"' || code == '\\') {
            out += '\\';
            out += ch;
        } else if (code < 0x20 || code == 0x7F) {
            append_format(out, "\\u%04x", code);
        } else {
            out += ch;
        }
    }
    out += '"';
}

}  // namespace ravo
