// Copying the converted text of a DOS text file to the clipboard.
#pragma once

#include "output/output_request.h"
#include "platform/clipboard.h"

// Reads the requested file and places its converted lines, each ended by CR LF and without
// indent, on `clipboard` as one item; erases the file afterwards when asked. A file that cannot be
// opened leaves the clipboard as it was.
void CopyToClipboard(const OutputRequest& request, TClipboard& clipboard);
