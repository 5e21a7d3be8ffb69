// Replacing one of the plug-in's files safely: the new contents go to a
// temporary file beside the target, under a name that no other run uses,
// created exclusively; only a complete, flushed file is renamed over the
// target. A run that dies half-way leaves the target as it was and, at
// worst, a temporary file that no reader ever opens.
#pragma once

#include <windows.h>

#include "host/plugcommon.h"

// The file that a replacement of `path` renames over: the file a symbolic
// link (or a chain of them) at `path` leads to, so the link stays and the
// file behind it gets the new contents; `path` itself when it is no link,
// does not exist or cannot be opened.
wstr replacement_target(const wstr& path);

// Creates a new, empty temporary file beside `target` (TARGET.new-XXXXXXXX,
// eight random hex digits) with CREATE_NEW, open for reading and writing;
// another name is tried while the chosen one exists. Returns the handle and
// sets `temporary` to the file's name; INVALID_HANDLE_VALUE when no file
// could be created (a missing or write-protected folder), and when `target`
// exists but is not a file on a disk (a device or a pipe, which a rename
// would replace by a plain file).
HANDLE create_beside(const wstr& target, wstr& temporary);

// Finishes a replacement: when `complete`, flushes `file` to the disk, closes
// it and renames `temporary` over `target` (write-through, so the folder
// entry is on the disk too). True when the target is now the new file.
// Otherwise, or when any step fails, the handle is closed, the temporary file
// deleted and the target left as it was. A null or invalid handle is not
// closed.
bool replace_with(HANDLE file, const wstr& temporary, const wstr& target, bool complete);
