#pragma once

#include <minizip/ioapi.h>

namespace FilePacking::detail {

/// minizip's file functions over a read-only descriptor with a block cache: minizip seeks
/// before nearly every read of the central directory, which through stdio is a system call
/// each (two per entry and more); here a seek only moves a position, and the directory of a
/// few hundred entries is read in a few blocks. Reads larger than a block go straight to the
/// file. Only reading is supported; each opened file is used by one thread at a time.
const zlib_filefunc64_def& bufferedZipFileFunctions();

} // namespace FilePacking::detail
