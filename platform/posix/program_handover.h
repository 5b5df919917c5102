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
