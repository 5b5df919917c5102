// Handing a run over to the dialog program, the part of kestor that draws with Qt.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/exceptions.h"

namespace platform {

// The dialog program's file name, installed beside the batch program.
inline constexpr std::string_view kDialogProgram = "kestor-dialog";

// Replaces this process with the dialog program found in the folder of the running executable,
// with the same words (argv, null-terminated), environment and current folder. A batch print that
// failed hands its error's message and detail over, for the dialog program to report in its place.
// Returns only when the dialog program could not be started, with the reason.
std::string RunDialogProgram(char** argv, const std::optional<Exception>& printError);

// The batch print error handed over by the program that started this one, if any. It is taken out
// of the environment, so that no program started from here sees it.
std::optional<Exception> TakeHandedOverPrintError();

}  // namespace platform
