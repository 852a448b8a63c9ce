// A JSON document built value by value: objects, arrays, strings, integers
// and reals. Laid out compactly, without a blank (as in a glTF file), or
// indented by two blanks a level for people to read, where an inline array
// or object keeps its values on one line. Strings are UTF-8.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ravo {

class JsonWriter {
public:
    enum class Layout { Compact, Indented };
    explicit JsonWriter(Layout layout) : layout_(layout) {}

    void begin_object() { open('}', false); }
    // An object whose members stay on one line in the indented layout.
    void begin_inline_object() { open('}', true); }
    void end_object() { close(); }
    void begin_array() { open(']', false); }
    // An array whose values stay on one line in the indented layout.
    void begin_inline_array() { open(']', true); }
    void end_array() { close(); }
    // An object member's name; its value follows.
    void key(std::string_view name);

    void text(std::string_view utf8);
    void integer(long long v) { scalar(std::to_string(v)); }
    // A real in `digits` significant digits as "%.*g" writes it; null when it
    // is not finite, which JSON cannot hold.
    void real(double v, int digits);
    // A 32-bit real in the fewest digits, 6 to 9, that read back as it.
    void real(float v);
    // A 64-bit real in the fewest digits, 15 to 17, that read back as it.
    void real_exact(double v);
    void boolean(bool v) { scalar(v ? "true" : "false"); }
    void null() { scalar("null"); }

    const std::string& document() const { return out_; }

private:
    struct Level {
        char close;
        bool empty = true;
        bool inline_values;
    };
    void separate();
    void open(char close, bool inline_values);
    void close();
    void scalar(std::string_view text);

    Layout layout_;
    std::string out_;
    std::vector<Level> levels_;
    bool after_key_ = false;
};

// Appends the JSON string literal, quotes included, of a UTF-8 text: quotes,
// backslashes and control characters escaped.
void append_json_string(std::string& out, std::string_view utf8);

}  // namespace ravo
