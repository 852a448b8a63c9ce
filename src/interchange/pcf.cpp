#include "interchange/pcf.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace ravo {

namespace {

struct ComponentKeyword {
    std::string_view keyword;
    PcfKind kind;
};

constexpr ComponentKeyword kComponents[] = {
    {"PIPE", PcfKind::Pipe},
    {"ELBOW", PcfKind::Elbow},
    {"BEND", PcfKind::Elbow},
    {"FLANGE", PcfKind::Flange},
    {"FLANGE-BLIND", PcfKind::Blind},
    {"GASKET", PcfKind::Gasket},
    {"WELD", PcfKind::Weld},
    {"VALVE", PcfKind::Valve},
    {"TEE", PcfKind::Tee},
    {"CROSS", PcfKind::Tee},
    {"OLET", PcfKind::Olet},
    {"REDUCER-CONCENTRIC", PcfKind::Reducer},
    {"REDUCER-ECCENTRIC", PcfKind::Reducer},
    {"CAP", PcfKind::Cap},
    {"SUPPORT", PcfKind::Support},
};

// Header records whose value this reader takes or passes over.
constexpr std::string_view kHeaders[] = {
    "ISOGEN-FILES", "UNITS-BORE", "UNITS-CO-ORDS", "UNITS-WEIGHT", "UNITS-BOLT-DIA", "UNITS-BOLT-LENGTH",
    "PIPELINE-REFERENCE", "MATERIALS",
};

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The words of a line, split at blanks and tabs.
std::vector<std::string_view> words_of(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && is_blank(line[i])) ++i;
        const size_t start = i;
        while (i < line.size() && !is_blank(line[i])) ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

std::optional<double> number_of(std::string_view word) {
    // Some writers sign their positive numbers.
    if (word.size() > 1 && word[0] == '+' && word[1] != '-') word.remove_prefix(1);
    double v = 0;
    const char* end = word.data() + word.size();
    const auto [at, ec] = std::from_chars(word.data(), end, v);
    if (ec != std::errc() || at != end || !std::isfinite(v)) return std::nullopt;
    return v;
}

class Reader {
public:
    PcfRead read(std::string_view text) {
        int number = 0;
        size_t at = 0;
        while (at <= text.size() && !result_.fault) {
            size_t end = text.find('\n', at);
            if (end == std::string_view::npos) end = text.size();
            std::string_view line = text.substr(at, end - at);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            ++number;
            if (line.find('\0') != std::string_view::npos)
                return fail(number, kMsgPcfNotPcf, {});
            take_line(number, line);
            // The line end of the last line opens no line of its own.
            if (end + 1 >= text.size()) break;
            at = end + 1;
        }
        if (!result_.fault) close_record();
        if (!result_.fault && !header_seen_) return fail(1, kMsgPcfNotPcf, {});
        if (!result_.fault && result_.file.components.empty()) return fail(number, kMsgPcfNoComponents, {});
        return std::move(result_);
    }

private:
    PcfRead fail(int line, uint16_t message, std::string detail) {
        result_.fault = PcfFault{line, message, std::move(detail)};
        return std::move(result_);
    }
    void fault(int line, uint16_t message, std::string detail) {
        if (!result_.fault) result_.fault = PcfFault{line, message, std::move(detail)};
    }

    void take_line(int number, std::string_view line) {
        const std::vector<std::string_view> words = words_of(line);
        if (words.empty()) return;
        if (is_blank(line[0])) {
            if (in_component_) attribute(number, words);
            return;
        }
        close_record();
        if (result_.fault) return;
        const std::string_view keyword = words[0];
        if (keyword == "PIPELINE-REFERENCE") {
            in_materials_ = false;
            header_seen_ = true;
            std::string name;
            if (words.size() > 1) name = std::string(words[1]);
            result_.file.pipelines.push_back(name);
            return;
        }
        if (in_materials_) return;
        for (std::string_view header : kHeaders) {
            if (keyword != header) continue;
            header_seen_ = true;
            if (keyword == "MATERIALS") in_materials_ = true;
            if (keyword == "UNITS-BORE") unit(number, words, result_.file.bore_mm, "MM", "INCH");
            if (keyword == "UNITS-CO-ORDS") unit(number, words, result_.file.coords_mm, "MM", "INCH");
            if (keyword == "UNITS-WEIGHT") unit(number, words, result_.file.weight_kg, "KGS", "LBS");
            return;
        }
        component_ = PcfComponent{};
        component_.keyword = std::string(keyword);
        component_.line = number;
        known_ = false;
        for (const ComponentKeyword& k : kComponents) {
            if (keyword == k.keyword) {
                component_.kind = k.kind;
                known_ = true;
            }
        }
        in_component_ = true;
    }

    void unit(int number, const std::vector<std::string_view>& words, bool& first, std::string_view first_word,
              std::string_view second_word) {
        const std::string_view word = words.size() > 1 ? words[1] : std::string_view();
        if (word == first_word)
            first = true;
        else if (word == second_word)
            first = false;
        else
            fault(number, kMsgPcfUnit, std::string(words[0]) + " " + std::string(word));
    }

    // x y z and, when `bore` says so, the bore: needed (a fault when it is
    // missing or no number) or optional (taken when it is a number).
    enum class Bore { Needed, Optional };
    std::optional<PcfPoint> point(int number, const std::vector<std::string_view>& words, Bore bore) {
        if (words.size() < 4) {
            fault(number, kMsgPcfNotNumber, std::string(words[0]));
            return std::nullopt;
        }
        double c[3];
        for (int i = 0; i < 3; ++i) {
            const auto v = number_of(words[static_cast<size_t>(i) + 1]);
            if (!v) {
                fault(number, kMsgPcfNotNumber, std::string(words[0]) + " " + std::string(words[static_cast<size_t>(i) + 1]));
                return std::nullopt;
            }
            c[i] = *v;
        }
        PcfPoint p{{c[0], c[1], c[2]}, 0};
        const auto b = words.size() > 4 ? number_of(words[4]) : std::nullopt;
        if (b) p.bore = *b;
        if (!b && bore == Bore::Needed) {
            fault(number, kMsgPcfNotNumber,
                  std::string(words[0]) + " " + (words.size() > 4 ? std::string(words[4]) : std::string("(no bore)")));
            return std::nullopt;
        }
        return p;
    }

    std::string rest(const std::vector<std::string_view>& words) {
        return words.size() > 1 ? std::string(words[1]) : std::string();
    }

    void attribute(int number, const std::vector<std::string_view>& words) {
        const std::string_view a = words[0];
        PcfComponent& c = component_;
        if (a == "END-POINT") {
            if (auto p = point(number, words, Bore::Needed)) c.ends.push_back(*p);
        } else if (a == "CENTRE-POINT") {
            if (auto p = point(number, words, Bore::Optional)) c.centre = *p;
        } else if (a == "BRANCH1-POINT" || a == "BRANCH2-POINT") {
            if (auto p = point(number, words, Bore::Needed)) c.branches.push_back(*p);
        } else if (a == "CO-ORDS") {
            if (auto p = point(number, words, Bore::Optional)) c.co_ords = *p;
        } else if (a == "SKEY") {
            c.skey = rest(words);
        } else if (a == "NAME") {
            c.name = rest(words);
        } else if (a == "WEIGHT") {
            const auto w = words.size() > 1 ? number_of(words[1]) : std::nullopt;
            if (!w) fault(number, kMsgPcfNotNumber, std::string(a) + " " + rest(words));
            c.weight = w;
        }
    }

    // The points each kind needs, as the words of the fault.
    std::string missing(const PcfComponent& c) const {
        const bool two_ends = c.ends.size() >= 2;
        switch (c.kind) {
        case PcfKind::Elbow:
            if (!two_ends) return "END-POINT";
            return c.centre ? "" : "CENTRE-POINT";
        case PcfKind::Tee:
            if (!two_ends) return "END-POINT";
            if (!c.centre) return "CENTRE-POINT";
            return c.branches.empty() ? "BRANCH1-POINT" : "";
        case PcfKind::Olet:
            if (!c.centre) return "CENTRE-POINT";
            return c.branches.empty() ? "BRANCH1-POINT" : "";
        case PcfKind::Support: return c.co_ords ? "" : "CO-ORDS";
        case PcfKind::Cap:
        case PcfKind::Blind: return c.ends.empty() ? "END-POINT" : "";
        default: return two_ends ? "" : "END-POINT";
        }
    }

    void close_record() {
        if (!in_component_) return;
        in_component_ = false;
        if (result_.fault) return;
        // What this reader has no kind for is a pipe where it has two ends.
        if (!known_ && component_.ends.size() != 2) {
            ++result_.file.skipped;
            return;
        }
        const std::string lacks = missing(component_);
        if (!lacks.empty()) return fault(component_.line, kMsgPcfLacks, component_.keyword + " " + lacks);
        if (result_.file.pipelines.empty()) result_.file.pipelines.emplace_back();
        component_.pipeline = static_cast<int>(result_.file.pipelines.size()) - 1;
        result_.file.components.push_back(std::move(component_));
    }

    PcfRead result_;
    PcfComponent component_;
    bool in_component_ = false;
    bool known_ = false;
    bool in_materials_ = false;
    bool header_seen_ = false;
};

}  // namespace

PcfRead pcf_read(std::string_view text) { return Reader().read(text); }

std::string pcf_number(double v, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    std::string s(text);
    // "-0.0000" is the same number as "0.0000" and is written so.
    if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    return s;
}

}  // namespace ravo
