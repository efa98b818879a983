// SPSHELL, the F6 pop-up of every field, menu and pick routine: it offers
// the DOS prompt and the site's batch files ORVSHEL1.BAT .. ORVSHEL9.BAT
// (those that are not empty) in a pick window under a message box, runs the
// choice through the command interpreter and puts the screen, its colours
// and the cursor back as they were. Errors of the interpreter or of a batch
// file are not reported. Once any ORVSHEL file exists, the empty ones are
// deleted, so that only the non-empty ones remain.
#pragma once

#include "platform/command_interpreter.h"
#include "platform/file_table.h"
#include "shared/entry/field_io.h"

namespace orv {

void SPSHELL(FieldIo& io, dos::FileTable& files, dos::CommandInterpreter& shell);

}  // namespace orv
