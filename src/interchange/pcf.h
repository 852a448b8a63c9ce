// The piping component file (PCF): a text file of header records and
// components, one record a line. A keyword at the start of a line opens a
// record; the attribute lines after it, indented by blanks, belong to it.
// Reading gives the header's units and every component with its points, or
// the first fault with its line; the importer and the exporter share the
// keyword table and the way numbers are written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "values/dvec3.h"

namespace ravo {

enum class PcfKind {
    Pipe,      // PIPE, and every other component with two ends
    Elbow,     // ELBOW, BEND
    Flange,    // FLANGE
    Blind,     // FLANGE-BLIND
    Gasket,    // GASKET
    Weld,      // WELD
    Valve,     // VALVE
    Tee,       // TEE, CROSS
    Olet,      // OLET
    Reducer,   // REDUCER-CONCENTRIC, REDUCER-ECCENTRIC
    Cap,       // CAP
    Support,   // SUPPORT
};

// A point of a component: where it is (in the file's co-ordinate unit) and
// its bore (in the file's bore unit; 0 when the record gives none).
struct PcfPoint {
    dvec3 at;
    double bore = 0;
};

struct PcfComponent {
    PcfKind kind = PcfKind::Pipe;
    std::string keyword;  // as written, "REDUCER-ECCENTRIC"
    int line = 0;         // of the keyword
    int pipeline = 0;     // index into PcfFile::pipelines
    std::vector<PcfPoint> ends;      // END-POINT
    std::optional<PcfPoint> centre;  // CENTRE-POINT
    std::vector<PcfPoint> branches;  // BRANCH1-POINT, BRANCH2-POINT
    std::optional<PcfPoint> co_ords; // CO-ORDS
    std::string skey, name;
    std::optional<double> weight;    // WEIGHT, in the file's weight unit
};

struct PcfFile {
    bool bore_mm = false;    // UNITS-BORE MM: bores are DNs
    bool coords_mm = true;   // UNITS-CO-ORDS MM, else INCH
    bool weight_kg = true;   // UNITS-WEIGHT KGS, else LBS
    std::vector<std::string> pipelines;  // PIPELINE-REFERENCE names
    std::vector<PcfComponent> components;
    int skipped = 0;  // records with keywords this reader does not use
};

// The fault that stops the reading: its line and what is wrong there
// (message number and the words that name the thing).
struct PcfFault {
    int line = 0;
    uint16_t message = 0;
    std::string detail;
};

// Reads the text of a file. A component without the points its kind needs,
// a value that is no number, or a text without any header record is a
// fault; blank lines, unknown records and the MATERIALS section are passed
// over (unknown records counted).
struct PcfRead {
    PcfFile file;
    std::optional<PcfFault> fault;
};
PcfRead pcf_read(std::string_view text);

// Messages of the faults.
constexpr uint16_t kMsgPcfNotPcf = 15603;
constexpr uint16_t kMsgPcfNotNumber = 15604;
constexpr uint16_t kMsgPcfLacks = 15605;
constexpr uint16_t kMsgPcfUnit = 15606;
constexpr uint16_t kMsgPcfNoComponents = 15610;

// A number as the writer writes it: fixed with `decimals` places, "-0"
// written as "0".
std::string pcf_number(double v, int decimals);

}  // namespace ravo
