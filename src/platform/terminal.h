// The terminal display: an xterm-compatible terminal showing the text page
// and the graphics page and sending keys and mouse reports. Its backend is
// made by make_terminal_backend (display_backend.h); this header gathers
// the parts it is built from for code that uses them together: the output
// of the text page, the fold of a terminal one row short, the input decoder
// and the process's hold on the terminal.
#pragma once

#include "platform/term_fold.h"
#include "platform/term_keys.h"
#include "platform/term_output.h"
#include "platform/term_signals.h"
