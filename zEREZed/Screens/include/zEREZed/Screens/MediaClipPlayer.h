#pragma once

#include <zEREZed/AudioPlayer.h>

#include <QByteArray>

namespace zEREZed {

/// Whether `data` starts like an audio file the media back end reads (WAV, MP3, AAC/MP4,
/// Ogg, FLAC); the reader's player is told at once when a file cannot be played.
bool looksLikeAudio(const QByteArray& data);

/// Audio players on QtMultimedia, each playing a file's bytes from memory to the default
/// output; null for bytes that are no audio file.
ClipAudioPlayerFactory mediaClipPlayerFactory();

} // namespace zEREZed
