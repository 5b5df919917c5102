// Copying the converted text of a DOS text file to the clipboard.
#pragma once

#include <string>

// Reads the named file and places its converted lines, each ended by CR LF and without indent,
// on the clipboard as one item; deletes the file afterwards in batch use. A file that cannot be
// opened leaves the clipboard as it was.
void CopyToClipboard(const std::string& fileName);
