// genhelp: writes the help text file and its topic index from the help source.
//
//   genhelp <help text out> <index out> <help source>
//
// Help source: everything before the first line beginning with "@@" is a
// preface and is skipped. A line "@@ NAME" starts a page; several "@@" lines
// in a row give their names the same page. The page is the lines up to the
// next "@@" line; blank lines at its end are dropped.
//
// Help text file: each page as its "@@ NAME" lines followed by its text
// lines; a final "@" line ends the last page. Every line that starts with
// "@" ends the page before it.
//
// Index file: records of a NUL-terminated name, a blank, a decimal number and
// a line end. The first record ("INDEX") holds the number of topic records;
// each topic record holds the byte offset of its page's first text line.
//
// A page must fit the help window: at most 14 lines of at most 61 characters.
// Names are stored in upper case and must be unique and 1 to 39 characters.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr size_t kNameMax = 39;
constexpr size_t kPageLines = 14;
constexpr size_t kLineWidth = 61;

struct Page {
    std::vector<std::string> names;
    std::vector<std::string> lines;
    int source_line = 0;
};

int fail(const std::string& where, const std::string& what) {
    std::cerr << "genhelp: " << where << ": " << what << "\n";
    return 1;
}

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string trim(const std::string& text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool is_marker(const std::string& line) { return line.compare(0, 2, "@@") == 0; }

// Reads the pages of the source; an empty result with an error text set
// means failure.
std::vector<Page> read_pages(std::istream& in, const std::string& source, std::string& error) {
    std::vector<Page> pages;
    std::string line;
    int number = 0;
    bool names_open = false;  // the last line was an "@@" line
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string where = source + ":" + std::to_string(number);
        if (is_marker(line)) {
            if (!names_open) pages.push_back(Page{{}, {}, number});
            pages.back().names.push_back(upper(trim(line.substr(2))));
            names_open = true;
            continue;
        }
        if (pages.empty()) continue;  // the preface
        names_open = false;
        if (!line.empty() && line[0] == '@') {
            error = where + ": a text line may not begin with \"@\"";
            return {};
        }
        if (line.size() > kLineWidth) {
            error = where + ": line longer than " + std::to_string(kLineWidth) + " characters";
            return {};
        }
        pages.back().lines.push_back(line);
    }
    for (Page& page : pages)
        while (!page.lines.empty() && trim(page.lines.back()).empty()) page.lines.pop_back();
    return pages;
}

std::string check_pages(const std::vector<Page>& pages, const std::string& source) {
    std::set<std::string> seen;
    for (const Page& page : pages) {
        std::string where = source + ":" + std::to_string(page.source_line);
        if (page.lines.empty()) return where + ": empty page";
        if (page.lines.size() > kPageLines)
            return where + ": page longer than " + std::to_string(kPageLines) + " lines";
        for (const std::string& name : page.names) {
            if (name.empty() || name.size() > kNameMax)
                return where + ": topic name must have 1 to " + std::to_string(kNameMax) +
                       " characters";
            if (!seen.insert(name).second) return where + ": topic " + name + " given twice";
        }
    }
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: genhelp <help text out> <index out> <help source>\n";
        return 2;
    }
    std::ifstream in(argv[3], std::ios::binary);
    if (!in) return fail(argv[3], "cannot open");
    std::string error;
    std::vector<Page> pages = read_pages(in, argv[3], error);
    if (error.empty()) error = check_pages(pages, argv[3]);
    if (error.empty() && pages.empty()) error = std::string(argv[3]) + ": no pages";
    if (!error.empty()) {
        std::cerr << "genhelp: " << error << "\n";
        return 1;
    }

    std::string text;
    std::vector<std::pair<std::string, size_t>> topics;
    for (const Page& page : pages) {
        for (const std::string& name : page.names) text += "@@ " + name + "\n";
        for (const std::string& name : page.names) topics.emplace_back(name, text.size());
        for (const std::string& line : page.lines) text += line + "\n";
    }
    text += "@\n";

    std::string index = std::string("INDEX") + '\0' + " " + std::to_string(topics.size()) + "\n";
    for (const auto& [name, offset] : topics)
        index += name + '\0' + " " + std::to_string(offset) + "\n";

    std::ofstream hlp(argv[1], std::ios::binary);
    hlp << text;
    if (!hlp.flush()) return fail(argv[1], "cannot write");
    std::ofstream ndx(argv[2], std::ios::binary);
    ndx << index;
    if (!ndx.flush()) return fail(argv[2], "cannot write");
    return 0;
}
