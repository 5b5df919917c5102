// Handing a run over to the dialog program, the part of kestor that draws with Qt.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/exceptions.h"

namespace platform {

// The dialog program's file name, beside the batch program in a build folder.
inline constexpr std::string_view kDialogProgram = "kestor-dialog";
// Where an installed batch program finds it, relative to its own folder: a private folder of the
// package (bin/../libexec/kestor), since no user runs it by name.
inline constexpr std::string_view kInstalledDialogFolder = "../libexec/kestor";

// A program waiting for the batch program to be done with a report (kestor-watch, for a DOS
// caller) names an inherited descriptor in this variable. Its end is the signal: it closes when
// the batch program exits, and the batch program closes it before it hands over to the dialog
// program, whose window may stay open long after the report was taken.
inline constexpr std::string_view kDoneDescriptorVariable = "KESTOR_DONE_FD";

// Closes the descriptor named by kDoneDescriptorVariable, if any, and takes the variable out of
// the environment.
void CloseDoneDescriptor();

// The dialog program for a batch program in `selfFolder`: the one beside it when there is one,
// else the installed one.
std::filesystem::path DialogProgramFor(const std::filesystem::path& selfFolder);

// Replaces this process with the dialog program found for the running executable (above),
// with the same words (argv, null-terminated), environment and current folder. A batch print that
// failed hands its error's message and detail over, for the dialog program to report in its place.
// Returns only when the dialog program could not be started, with the reason.
std::string RunDialogProgram(char** argv, const std::optional<Exception>& printError);

// The batch print error handed over by the program that started this one, if any. It is taken out
// of the environment, so that no program started from here sees it.
std::optional<Exception> TakeHandedOverPrintError();

}  // namespace platform
