// The values the configuration file and the command-line switches set (the
// switch interpreter is part of start-up, shell/switches), which the modules
// that act on them read.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace ravo {

constexpr size_t kCompanyNameLength = 27;

struct Settings {
    // Shown on the title screen and in the graphic command's version line;
    // always kCompanyNameLength characters, blank-padded.
    std::string company_name = "---- Your Company Name ----";

    // The graphics adapter chosen by a keyword (the device set-up selects
    // it); device 0 means none was chosen and the adapter is detected.
    int adapter_device = 0;
    int adapter_colours = 0;
    int font = 0;  // font number for graphics text, 0 = the kit's own

    bool internal = false;      // internal diagnostics
    bool support_type = false;  // the listing names each support's type
    bool no_pull_down = false;  // the main menu opens no pulldown by itself
    bool ftlbs = false;         // English moments shown in ft-lbs
    bool ambient_set = false;   // an ambient temperature default was given

    // The model listing: first and last screen row, number of rows, and the
    // scroll step of the importers' line editing.
    int l_beg = 4;
    int l_end = 22;
    int l_tot = 19;
    int l_adv = 18;
    int l_page = 60;

    int printer = 1;  // LPT1 ... LPT3
    int slower = 0;   // keyboard slow-down count

    // Settings of the sibling programs: accepted and kept, never used here.
    bool activep = false;
    bool add_diff = false;
    bool altstress = false;
    int backup = 20;
    bool both_end = false;
    std::array<bool, 5> bourdon = {};
    bool bend_schedule = false;
    bool bend_same_id = false;
    int baud = 0;
    int comport = 1;
    bool exp_gap_ind = false;
    int ftdis = 1;
    bool frp_ff = false;
    double frp_sif = 2.3;
    bool friction_lock = false;
    bool hotmodu = false;
    int hanger = 0;  // 0 short, 1 medium, 2 long
    int max_error = -1;
    int max_warning = -1;
    int mtot = 8189;
    bool modal = false;
    bool nominalk = false;
    bool no_friction = false;
    double occ_gap_tol = 0.125;
    bool occ_gap_dep = false;
    bool occ_gap_ind = false;
    bool p_elongation = false;
    bool p_thrust = false;
    bool rotate_face = false;
    bool ss_local = false;
    int spectrum = 1;  // 1 linear, 2 log-log
    bool time_peak = false;

    bool operator==(const Settings&) const = default;
};

Settings& settings();

}  // namespace ravo
