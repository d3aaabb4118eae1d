// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// qtx-cli's exit codes: one per way a command can end, so that a script can
// tell a missing dongle from a controller that refused. --help and the README
// show the same table.
#include <QString>

#include <vector>

enum class ExitCode : int {
    Success = 0,
    Different = 1,      // compare: the two sets of settings differ
    Usage = 2,          // unknown command or option, missing or extra argument
    Port = 3,           // the port cannot be opened, or failed while in use
    Dongle = 4,         // no answer from the dongle, or a dongle this program does not support
    Controller = 5,     // no answer from the controller
    AccessLevel = 6,    // the controller's access level forbids the command
    Identification = 7, // newer controller, file does not match, or a controller not supported
    File = 8,           // a file cannot be read or written, standard output too; settings outside their range;
                        // a DBC signal missing or refused
    Verify = 9,         // write: the settings read back differ from those written
    Interrupted = 130,  // stopped by Ctrl+C or a signal before the command had finished
};

struct ExitCodeInfo {
    ExitCode code;
    QString meaning;
    // Kept for a command or check still to come, so that no other use takes it.
    bool reserved = false;
};

// Every code, in order, with what it means.
const std::vector<ExitCodeInfo>& ExitCodeTable();

// The table as --help shows it: a heading, then one line per code, a
// reserved one marked as such.
QString ExitCodeHelp();

inline int ToInt(ExitCode code) { return static_cast<int>(code); }

// Of a command run on several ports, the one the program ends with: the
// worst, which is the highest. The codes stand in order of how much is left
// to look into: an answer (0, 1), then failures from the command line out to
// the controller's stored settings (2 to 9), then a run stopped part way,
// where any controller may be half written (130).
ExitCode Worst(ExitCode a, ExitCode b);
// The meaning of the code, as the table has it.
QString ExitCodeMeaning(ExitCode code);
