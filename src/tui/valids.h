// Field validators, end checks and file-name filters used by the screens.
// Each one beeps when it refuses.
#pragma once

#include <string>

#include "tui/forms.h"

namespace ravo {

// A signed 16-bit integer; on refusal the parser's error code (1 or 2),
// which is also the position where editing resumes.
int valid_integer(const std::string& value);

// End check of a form whose single field is a plain model name: not blank,
// no blank or point inside. Refusals show an error box and return 1.
int check_model_name(Form& form);

// File-name filters for the picker: non-zero when the name contains the
// extension (compared without regard to case, as DOS names are case-blind).
int filter_dbs(const char* name);
int filter_ekm(const char* name);
int filter_tnf(const char* name);
int filter_pcf(const char* name);
// Report files: any of .RPT, .CNF, .ROT, .TNF, .HGR, .SUM, .GAP, .LOG, .OUT.
int filter_report(const char* name);

}  // namespace ravo
