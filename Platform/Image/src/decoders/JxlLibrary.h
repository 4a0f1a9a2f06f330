#pragma once

#include <jxl/decode.h>
#include <jxl/thread_parallel_runner.h>

#include <memory>

namespace Platform::detail {

/// The functions of libjxl and libjxl_threads the decoder calls, from the libraries opened
/// on first use.
struct JxlLibrary {
    decltype(&JxlSignatureCheck) SignatureCheck;
    decltype(&JxlDecoderCreate) DecoderCreate;
    decltype(&JxlDecoderDestroy) DecoderDestroy;
    decltype(&JxlDecoderSubscribeEvents) DecoderSubscribeEvents;
    decltype(&JxlDecoderSetInput) DecoderSetInput;
    decltype(&JxlDecoderCloseInput) DecoderCloseInput;
    decltype(&JxlDecoderProcessInput) DecoderProcessInput;
    decltype(&JxlDecoderGetBasicInfo) DecoderGetBasicInfo;
    decltype(&JxlDecoderSetParallelRunner) DecoderSetParallelRunner;
    decltype(&JxlDecoderImageOutBufferSize) DecoderImageOutBufferSize;
    decltype(&JxlDecoderSetImageOutBuffer) DecoderSetImageOutBuffer;
    decltype(&JxlThreadParallelRunner) ThreadParallelRunner;
    decltype(&JxlThreadParallelRunnerCreate) ThreadParallelRunnerCreate;
    decltype(&JxlThreadParallelRunnerDestroy) ThreadParallelRunnerDestroy;
    decltype(&JxlThreadParallelRunnerDefaultNumWorkerThreads) ThreadParallelRunnerDefaultNumWorkerThreads;

    /// The libraries, opened once per process (thread-safe); null when one of them or of
    /// their functions is missing (JPEG XL images are then not recognised).
    static const JxlLibrary* shared();
};

// Owners of libjxl's objects (made only once the libraries are open).
struct JxlDecoderDeleter {
    void operator()(JxlDecoder* decoder) const { JxlLibrary::shared()->DecoderDestroy(decoder); }
};
struct JxlRunnerDeleter {
    void operator()(void* runner) const { JxlLibrary::shared()->ThreadParallelRunnerDestroy(runner); }
};
using JxlDecoderOwner = std::unique_ptr<JxlDecoder, JxlDecoderDeleter>;
using JxlRunnerOwner = std::unique_ptr<void, JxlRunnerDeleter>;

} // namespace Platform::detail
