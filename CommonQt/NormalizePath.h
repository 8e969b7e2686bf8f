// One form for remembered file paths, so that the same file typed with
// doubled separators, "." or ".." parts or leading blanks compares equal.
#pragma once

#include <QString>

// Edits the path in place with Qt's rules for this platform: forward slashes,
// no doubled separators, no "." or ".." parts, no trailing separator
// (QDir::cleanPath). Leading blanks and tabs are dropped before an absolute
// path; before anything else they may be part of a file name and stay.
// Backslashes stay: on Linux they are ordinary file-name characters.
// An empty path or one of blanks only is left unchanged. Paths compare
// case-sensitively afterwards, like the file system does.
void NormalizePath(QString &clstrPath);
