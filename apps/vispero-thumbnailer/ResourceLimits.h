#pragma once

namespace VisperoThumbnailer {

/// The last line of defence of one run, whatever the file does to the libraries under us:
/// the process's data may not grow past about 1 GiB (an allocation beyond fails and the
/// request reports the error), no file it writes past 1 GiB (the write fails, as the host
/// ignores SIGXFSZ from its start), its CPU time is capped at 9 s and its wall time at 30 s
/// (limits that the caller set lower stay; a caller's soft processor-time limit that equals
/// its hard one is lowered a second, as the hard one kills at once with SIGKILL, which no
/// handler sees: at one second, it cannot be).
/// Past either time a signal comes (SIGXCPU, SIGALRM) that `handleEndingSignals` turns into
/// the host's end with its one line. Call once, early, from the main thread, once those
/// signals are handled. Memory is not capped in builds with an address sanitizer, whose
/// shadow memory would count against it.
void limitResources();

} // namespace VisperoThumbnailer
