#include "shell/ravo.h"
#include "platform/context.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <optional>
#include <vector>

#include "values/bytes.h"
#include "db/dbio.h"
#include "db/dbm.h"
#include "db/libutil.h"
#include "db/model.h"
#include "graphics/grafsub.h"
#include "graphics/graphic.h"
#include "graphics/plot.h"
#include "interchange/convert.h"
#include "ravo/ravo.h"
#include "interchange/interchange.h"
#include "engine/lines.h"
#include "platform/cp437.h"
#include "platform/display.h"
#include "platform/dos.h"
#include "platform/text_format.h"
#include "platform/video.h"
#include "core/settings.h"
#include "tools/switches.h"
#include "core/debug.h"
#include "core/pathname.h"
#include "core/program.h"
#include "tools/config.h"
#include "tools/file.h"
#include "tools/utility.h"
#include "tui/console.h"
#include "tui/fkey.h"
#include "tui/help.h"
#include "tui/keys.h"
#include "tui/mainmenu.h"
#include "core/message.h"
#include "tui/mouse.h"
#include "core/report.h"
#include "tui/paint.h"
#include "tui/tutor.h"

namespace ravo {
namespace {

// Message numbers of the shell.
constexpr uint16_t kMsgNotice = 12302;        // the title's three notice lines
constexpr uint16_t kMsgFirstHeading = 16100;  // the listing's 13 column headings
constexpr uint16_t kMsgTitleLine = 16114;
constexpr uint16_t kMsgHelpKey = 14144;
constexpr uint16_t kMsgNameTooLong = 1262;
constexpr uint16_t kMsgNoModel = 12308;
constexpr uint16_t kMsgNewModel = 12309;

constexpr int kExitInputEnded = 3;

// The title screen: a block of 31-column lines from column 22.
constexpr int kTitleTop = 10;
constexpr int kTitleBottom = 17;
constexpr int kTitleColumn = 22;
constexpr int kTitleWidth = 31;

// The listing's last column as a new screen record has it.
constexpr unsigned kLastColumnDefault = 12;

struct Shell {
    bool quit = false;
};

Shell& shell() {
    return context_state<Shell>();
}

std::string trimmed(std::string_view text) {
    size_t end = text.find_last_not_of(' ');
    return std::string(text.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

constexpr const char* kUsageLines =
    "usage: ravo [--help] [--version] [model] [-switch ...]\n"
    "       ravo --convert [OPTION...] INPUT OUTPUT...\n";

// After a usage error: the command's forms and where the rest is told, so
// the error itself stays in sight.
void print_usage_hint() { std::fprintf(stderr, "%s'ravo --help' tells more.\n", kUsageLines); }

// The format table, one line a format.
void print_formats(FILE* out) {
    std::fputs("Files of --convert (r read as INPUT too, d drawn, p paged):\n", out);
    for (const FormatInfo& f : formats())
        std::fprintf(out, "  %-5s %c%c%c  %s\n", f.extension.c_str(), f.readable ? 'r' : '-', f.drawn ? 'd' : '-',
                     f.paged ? 'p' : '-', f.description.c_str());
}

void print_usage(FILE* out) {
    std::fputs(kUsageLines, out);
    std::fprintf(out,
                 "  model     the model database to load, without its .dbs extension\n"
                 "            (at most 8 characters, after any folders)\n"
                 "  -switch   a configuration switch, exactly as a line of flexaris.cnf\n"
                 "            (a word that begins with \"/\" is a switch too, unless it\n"
                 "            holds a further \"/\": then it is the path of a model)\n"
                 "  -h, --help     this text\n"
                 "  --version      the product and its version\n"
                 "  --convert      without a screen, reads INPUT and writes each OUTPUT by its\n"
                 "                 extension (below); messages go to standard error; status\n"
                 "                 0 all written, 1 the input or an output failed, 2 usage\n"
                 "  OPTION of --convert:\n"
                 "    --view iso|x|y|z       the drawn outputs (d) in that preset view\n"
                 "    --size WIDTHxHEIGHT    the page of the paged outputs (p), default 640x480\n"
                 "    --names                show the point names in the drawn outputs\n"
                 "    --dimensions           show the dimensions in the drawn outputs\n"
                 "  example: ravo --convert pump.tnf pump.dbs pump.svg pump.png pump.json\n");
    print_formats(out);
    std::fprintf(out,
                 "\n"
                 "The screen needs a terminal of at least 80 columns and 25 rows (80 x 24\n"
                 "works with one row folded away).\n"
                 "\n"
                 "Environment:\n"
                 "  RAVO_DISPLAY=terminal|headless  the screen, or scripted keys on standard input\n"
                 "  RAVO_SCREEN=PREFIX   headless: write the screen to PREFIX.txt at each key wait\n"
                 "  RAVO_GRAPHICS=kitty|sixel|braille  how the terminal shows the graphics screen\n"
                 "  RAVO_TIME=\"YYYY-MM-DD HH:MM:SS.hh\"  fix the clock\n"
                 "  RAVO_LPT1, RAVO_LPT2, RAVO_LPT3   a printer: a file, or \"|command\" (else lp)\n"
                 "  COMSPEC, SHELL       the command interpreter of the System entry\n");
}

void print_problems(const std::vector<Problem>& problems) {
    for (const Problem& p : problems)
        std::fprintf(stderr, "ravo: %s: %s\n", terminal_safe(p.file).c_str(), controls_escaped(p.text).c_str());
}

View view_of(int preset) {
    constexpr View kPresets[] = {View::Iso, View::X, View::Y, View::Z};
    return preset >= 0 ? kPresets[preset] : View::Own;
}

// ravo --convert: the input read and every output written as the library
// does it, each in a context of its own. 0 when every output was written, 1
// when the input could not be read (nothing is written then) or an output
// failed (the others are still written), 2 for a usage error.
int convert_main(int argc, char** argv, int first) {
    dos_guard_writes();
    const std::vector<std::string> words(argv + first, argv + argc);
    std::string error;
    std::optional<ConvertRequest> request = parse_convert(words, error);
    if (request) error = check_convert(*request);
    if (!request || !error.empty()) {
        std::fprintf(stderr, "ravo: %s\n", terminal_safe(error).c_str());
        print_usage_hint();
        return 2;
    }
    if (error = check_convert_input(request->input); !error.empty()) {
        std::fprintf(stderr, "ravo: %s\n", terminal_safe(error).c_str());
        return 1;
    }
    std::optional<Model> model;
    try {
        model = read(request->input);
    } catch (const Error& failure) {
        print_problems(failure.problems());
        return 1;
    }
    print_problems(model->problems());
    const DrawOptions& drawn = request->options;
    const Options options{view_of(drawn.view), drawn.width, drawn.height, drawn.names, drawn.dimensions};
    int status = 0;
    for (const std::string& out : request->outputs) {
        try {
            print_problems(write(*model, out, options));
        } catch (const Error& failure) {
            print_problems(failure.problems());
            status = 1;
        }
    }
    return status;
}

// "-h" asks for the usage as "--help" does; it is no switch of the program.
bool asks_for_help(std::string_view word) { return word == "--help" || word == "-h"; }

// The platform options ("--" words); returns the exit status when one of
// them ends the program, -1 when start-up goes on.
int platform_options(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string_view word = argv[i];
        if (word == "--convert") {
            if (i == 1) return convert_main(argc, argv, 2);
            std::fprintf(stderr, "ravo: --convert must come first\n");
            print_usage_hint();
            return 2;
        }
        if (asks_for_help(word)) {
            print_usage(stdout);
            return 0;
        }
        if (!word.starts_with("--")) continue;
        if (word == "--version") {
            std::printf("ravo (%s) %s\n", std::string(kProductName).c_str(),
                        trimmed(kVersionText).c_str());
            return 0;
        }
        std::fprintf(stderr, "ravo: unknown option %s\n", argv[i]);
        print_usage_hint();
        return 2;
    }
    return -1;
}

// "Flexaris Version 4.40" and a closing notice. The text is fixed: a
// Ctrl-Break can end the program before the message file is read.
std::string sign_off_line() {
    return std::string(kProductName) + " Version " + trimmed(kVersionText) +
           " - end of session";
}

// Ends the program with the screen blanked, the terminal given back and the
// sign-off on row 1.
[[noreturn]] void sign_off(int status) {
    scr_clear();
    cur_set(1, 0);
    display_close();
    std::printf("%s\n", sign_off_line().c_str());
    std::exit(status);
}

// Ctrl-Break, Ctrl-C or the end of a headless run's input: leave at once,
// without saving the model and without starting the sibling program. The
// trace ends first: what the program still holds is given back by the exit
// itself, which is no step of the program's.
[[noreturn]] void emergency_exit(int status) {
    dos_remove_writes_in_progress();
    close_trace_stream();
    leave_graphics();
    mouse_stop();
    wcloseall();
    sign_off(status);
}

// Every file kept open across commands: the trace stream, the key log and
// replay files, the help text. Buffers are written out before the program
// image is replaced.
void close_files() {
    close_trace_stream();
    key_close_log();
    key_stop_replay();
    help_reset();
    std::fflush(nullptr);
}

[[noreturn]] void normal_exit() {
    if (lib_is_open()) lib_close();
    free_drawing_tables();
    mouse_stop();
    wcloseall();
    scr_clear();
    close_files();
    cur_set(0, 0);

    // The sibling program takes over, with the model name as its one
    // argument; a Linux build of it carries no ".exe". It is taken from the
    // program directory only: a model folder from someone else must not be
    // able to run a program of its own in its place.
    const std::string sibling_dos = program_directory() + "kiln.exe";
    const std::string sibling = program_directory() + "kiln";
    display_close();
    dos_exec_replace(sibling_dos, sibling, model_name());
    dos_exec_replace(sibling, sibling, model_name());
    sign_off(0);
}

void title_text(int row, int column, std::string_view text) {
    scr_puts(row, column, std::string(text).c_str(), screen_layout().work);
}

void show_title_screen() {
    for (int row = kTitleTop; row <= kTitleBottom; ++row)
        scr_fill(row, kTitleColumn, ' ', kTitleWidth, screen_layout().work);
    title_text(10, 33, kProductName);
    title_text(11, 30, "Version");
    title_text(11, 39, kVersionText);
    for (int line = 0; line < 3; ++line)
        title_text(12 + line, kTitleColumn, msg_text(static_cast<uint16_t>(kMsgNotice + line)));
    title_text(16, kTitleColumn, msg_text(kMsgTitleLine));
    const std::string company = trimmed(settings().company_name);
    title_text(17, (75 - static_cast<int>(company.size())) / 2, company);
    cur_show(0);

    auto& headings = program().column_headings;
    for (size_t i = 0; i < headings.size(); ++i)
        headings[i] = msg_text(static_cast<uint16_t>(kMsgFirstHeading + i));
}

// The pulldown of the bar's current item, which tells a handler what was chosen.
MenuEntry* chosen_pulldown() { return menu_pulldown(main_menu_table()); }

void export_entry() { export_command(menu_letter(chosen_pulldown())); }
// The screen the import put back shows the model before it: the new one is
// shown from its first line. The listing's position stays where the import
// left it, so the keys that follow act as they always did.
void import_entry() {
    if (!import_command(menu_letter(chosen_pulldown()))) return;
    const int first = first_line_shown();
    put_i16(model().screen, scr::kFirstShown, 1);
    repaint_listing(1, 0);
    put_i16(model().screen, scr::kFirstShown, first);
}
void file_entry() { file_menu(chosen_pulldown()); }
// New work colours show at once in the listing.
void config_entry() {
    if (config_menu(chosen_pulldown())) repaint_listing(1, 0);
}
void utility_entry() { utility_menu(chosen_pulldown()); }

void graphic_entry() { graphic_command(); }

void quit_command() { shell().quit = true; }

struct Command {
    char letter;
    void (*run)();
};

constexpr Command kCommands[] = {
    {'E', export_entry},           // Export submenu
    {'I', import_entry},           // Import submenu
    {'G', graphic_entry},          // the graphic command
    {'F', file_entry},             // File menu
    {'C', config_entry},           // Config menu
    {'U', utility_entry},          // Utility menu
    {'Q', quit_command},
};

void dispatch(char letter) {
    for (const Command& command : kCommands) {
        if (command.letter == letter) {
            command.run();
            return;
        }
    }
    internal_error("ravo", 133);
}

void main_loop() {
    while (!shell().quit) {
        scr_fill(3, 0, ' ', kScreenCols, screen_layout().work_highlight);
        if (main_menu(main_menu_table()) == key::Escape) continue;
        const auto letter = static_cast<unsigned char>(menu_letter(main_menu_table()));
        dispatch(static_cast<char>(std::toupper(letter)));
    }
}

// A model named on the command line that has no file yet: said once, on
// standard error and under the title screen, which stays until the listing
// is shown (the main menu's row would cover the status line at once); the
// empty model of that name stays.
void announce_new_model(const std::string& name) {
    const std::string text =
        cp437_from_text(format_text("%s %s.dbs: %s", msg_text(kMsgNoModel), name.c_str(), msg_text(kMsgNewModel)));
    const std::string shown = text.substr(0, kScreenCols);
    title_text(kTitleBottom + 2, (kScreenCols - static_cast<int>(shown.size())) / 2, shown);
    display_say(terminal_safe(text));
}

void start_up(int argc, char** argv) {
    program().number = kProgramNumber;
    dos_install_break();
    dos_set_break_handler([] { emergency_exit(0); });
    set_program_directory(dos_program_path());

    dos_clock_init();  // before the display, which may make the clock virtual
    display_open();
    dos_guard_writes();  // the signals the terminal does not take
    display_set_input_end_handler([] { emergency_exit(kExitInputEnded); });
    vid_init(0);
    msg_open("ravo.msg");
    read_config();
    command_line(argc, argv);
    apply_configured_adapter();

    show_title_screen();
    mouse_start();
    tutor_install();
    fkey_set(key::F1, msg_text(kMsgHelpKey));
    help_open(product_file("flexaris.hlp").c_str(), product_file("flexaris.ndx").c_str());
    help_hook(help_show);

    set_listing_repaint(repaint_listing);
    set_line_redraw(paint_row);
    set_listing_redraw([] { repaint_listing(1, 0); });
    set_busy_indicator(wait_on);
    const std::string name = model_name_trimmed();
    if (!name.empty() && dos_exists(name + ".dbs")) db_open(model_name());
    else if (!name.empty()) announce_new_model(name);
    if (!lib_open()) normal_exit();
}

// "-x" and DOS's "/x" are switches; an absolute path such as
// "/srv/models/plant" holds a further "/" and names a model.
bool is_switch(std::string_view word) {
    if (word.starts_with("-")) return true;
    return word.starts_with("/") && word.find('/', 1) == std::string_view::npos;
}

}  // namespace

// The command-line words from the second on: switches go to the switch
// interpreter, any other word names the model.
void command_line(int argc, char** argv) {
    close_trace_stream();
    put_u16(model().screen, scr::kLastColumn, kLastColumnDefault);
    for (int i = 1; i < argc; ++i) {
        std::string_view word = argv[i];
        if (word.starts_with("--") || asks_for_help(word)) continue;
        if (is_switch(word)) {
            apply_switch(argv[i]);
            continue;
        }
        const std::string name = typed_model_name(word);
        if (!model_name_fits(name)) {
            err_box("%s: %s", msg_text(kMsgNameTooLong), argv[i]);
            continue;
        }
        set_model_name(name);
        std::string path(name);
        set_base_name(getnam(path));
    }
}

int ravo_main(int argc, char** argv) {
    // The program's context lasts as long as the process: the program ends
    // through exit() from many places, and its open files are closed by the
    // exit as they always were.
    static Context* const program_context = new Context;
    ContextScope scope(*program_context);
    dos_ignore_file_size_limit();
    if (int status = platform_options(argc, argv); status >= 0) return status;
    start_up(argc, argv);
    main_loop();
    normal_exit();
}

}  // namespace ravo
