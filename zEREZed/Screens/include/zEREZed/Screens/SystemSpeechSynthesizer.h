#pragma once

#include <zEREZed/AudioPlayer.h>

namespace zEREZed {

/// The speech synthesizer on QtTextToSpeech (its default engine). Utterance rates are those
/// of `readingRates` (0.5 is the normal pace); they are mapped onto the engine's -1…1 around 0.
/// The engine reports no end per utterance: an utterance ends when the engine goes back to
/// ready, and counts as cancelled when that follows a `stop`.
SpeechSynthesizerFactory systemSpeechSynthesizerFactory();

/// The engine's rate for an utterance rate.
double engineSpeechRate(float utteranceRate);

} // namespace zEREZed
