#pragma once

#include <QString>

namespace VisperoThumbnailer {

/// The last line of defence of one run, whatever the file does to the libraries under us:
/// the process's data may not grow past about 1 GiB (an allocation beyond fails and the
/// request reports the error), no file it writes past 1 GiB (the write fails), its CPU
/// time is capped at 9 s and its wall time at 10 s (limits that the caller set lower stay).
/// Past either time the process ends at once with status 1 and the one line
/// "vispero-thumbnailer: <input>: <why>" on standard error, once the private temporary
/// folder (`PrivateTemporaryFolder`) and what it holds are removed. Call once, early, from
/// the main thread. Memory is not capped in builds with an address sanitizer, whose shadow
/// memory would count against it.
void limitResources(const QString& inputText);

} // namespace VisperoThumbnailer
