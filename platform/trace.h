// The support trace: what kestor asked of the spooler and the font system, on standard error.
#pragma once

#include <string_view>

namespace platform {

// Whether KESTOR_TRACE asks for the trace (set, and neither empty nor "0"); read once.
bool Tracing();

// Writes "kestor: trace: " and the line to standard error while tracing; nothing otherwise.
void Trace(std::string_view line);

}  // namespace platform
