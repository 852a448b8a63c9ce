// The printer ports LPT1 to LPT3. RAVO_LPTn names a file that receives what
// is printed, or "|command" for a command whose standard input it becomes;
// without the setting LPTn goes to the "lp" command. One port is open at a
// time, as the print command uses it.
#pragma once

#include <cstddef>
#include <string>

namespace ravo {

constexpr int kPrinterPorts = 3;

// Opens port 1 ... 3: 0, or -1 when the file cannot be opened, the command
// cannot be started or the port number is outside 1 ... 3.
int printer_open(int port);

// Where port 1 ... 3 goes, as a message names it: "lp (RAVO_LPT1 not set)",
// "|command" or the file's name.
std::string printer_target(int port);

// Why the port could not be opened or written, as the system said it ("no
// such file", "permission denied", "not found" for a command), or "" when
// it gave no reason.
const std::string& printer_failure();

// Whether the printer takes more output now: a file always does; a command
// does while its input has room (a command that stopped reading is busy).
bool printer_ready();

// Writes the bytes: 0, or -1 when they could not all be written.
int printer_write(const char* data, size_t length);

// Closes the port and waits for a printer command to finish: 0 when all is
// well, else how the command ended (its exit status, or 128 plus the signal
// that ended it), or -1 when a printer file could not be closed.
int printer_close();

}  // namespace ravo
