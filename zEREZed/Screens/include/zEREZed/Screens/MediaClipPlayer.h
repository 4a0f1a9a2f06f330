#pragma once

#include <zEREZed/AudioPlayer.h>

#include <QByteArray>

namespace zEREZed {

/// Whether `data` starts like an audio file the media back end reads (WAV, MP3, AAC/MP4,
/// Ogg, FLAC); the reader's player is told at once when a file cannot be played.
bool looksLikeAudio(const QByteArray& data);

/// Audio players on QtMultimedia, each playing a file's bytes from memory to the default
/// output; null for bytes that are no audio file. A program that links them plays on Qt's
/// FFmpeg media back end (chosen as it starts, unless `QT_MEDIA_BACKEND` is set).
ClipAudioPlayerFactory mediaClipPlayerFactory();

} // namespace zEREZed
