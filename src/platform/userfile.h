#pragma once
// Files that a user or a setting names: the log and status log files, the
// export, the terminal log and the off-line file. Only a regular file is ever
// used. A named pipe, a device, a socket or a folder standing at such a path
// gets what a failed open gets, and at once: opening never waits for the
// other end of a pipe, so the window never stops in it.
#include <sys/types.h>

#include <string>

#include "platform/errors.h"

namespace nb {

// The failure of a file operation on `path` with the system's error code, as
// the error box shows it: kErrDiskFull for a full disk, quota or file-size
// limit, kErrPathNotFound, kErrPermissionDenied, kErrTooManyFiles when no
// descriptor is left, kErrDeviceIo otherwise.
RuntimeError fileError(int err, const std::string& path);

// The system calls end a path at its first NUL byte, so a path holding one
// (from a hand-edited settings file) would name another file. Throws
// RuntimeError (kErrPathNotFound) for such a path.
void refuseNulInPath(const std::string& path);

// Whether something stands at `path`: false when nothing does, true for a
// regular file. Throws RuntimeError for anything else (kErrBadFileMode, the
// text naming the path and what stands there) and when the path cannot be
// looked up (fileError).
bool userFileExists(const std::string& path);

// The file `path` stands for: the path itself, or where the symbolic links
// standing at it lead (a link to a link followed on, a relative target taken
// from the link's own folder), whether or not anything stands there yet. The
// folders on the way are left to the system. Throws RuntimeError for a path
// holding a NUL, for links that lead round in a circle or on too far, and
// when a link cannot be read (fileError).
std::string followLinks(const std::string& path);

// Opens `path` with `flags` (O_RDONLY, or O_WRONLY with O_APPEND and O_CREAT,
// ...) and `mode` for a file it creates. Returns a descriptor in blocking
// mode, closed on exec. Throws RuntimeError: kErrBadFileMode when what stands
// at the path is not a regular file, fileError when it cannot be opened.
int openUserFile(const std::string& path, int flags, mode_t mode = 0666);

// Writes all of `bytes` to the end of the open file `fd`. A write that fails,
// or is cut short (a full disk, the file-size limit), takes back what it
// wrote, so the file ends with whole records. Throws fileError for `path`.
void appendWhole(int fd, const std::string& bytes, const std::string& path);

}  // namespace nb
