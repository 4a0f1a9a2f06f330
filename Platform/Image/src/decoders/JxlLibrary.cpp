/*
 * Fills one table of function pointers from two libraries, the libjxl decoder and its thread
 * runner. `shared()` opens both on its first call, has `load` look up every function, and from
 * then on returns the same table, or null if the table could not be completed.
 */
#include "JxlLibrary.h"

#include "SharedLibrary.h"

namespace Platform::detail {

namespace {

// The decoder's functions are looked up first, then the runner's; the first failure stops the
// chain.
std::unique_ptr<JxlLibrary> load(const SharedLibrary& decoder, const SharedLibrary& threads) {
    auto jxl = std::make_unique<JxlLibrary>();
    const bool complete =
        decoder.resolve(jxl->SignatureCheck, "JxlSignatureCheck") &&
        decoder.resolve(jxl->DecoderCreate, "JxlDecoderCreate") &&
        decoder.resolve(jxl->DecoderDestroy, "JxlDecoderDestroy") &&
        decoder.resolve(jxl->DecoderSubscribeEvents, "JxlDecoderSubscribeEvents") &&
        decoder.resolve(jxl->DecoderSetInput, "JxlDecoderSetInput") &&
        decoder.resolve(jxl->DecoderCloseInput, "JxlDecoderCloseInput") &&
        decoder.resolve(jxl->DecoderProcessInput, "JxlDecoderProcessInput") &&
        decoder.resolve(jxl->DecoderGetBasicInfo, "JxlDecoderGetBasicInfo") &&
        decoder.resolve(jxl->DecoderSetParallelRunner, "JxlDecoderSetParallelRunner") &&
        decoder.resolve(jxl->DecoderImageOutBufferSize, "JxlDecoderImageOutBufferSize") &&
        decoder.resolve(jxl->DecoderSetImageOutBuffer, "JxlDecoderSetImageOutBuffer") &&
        threads.resolve(jxl->ThreadParallelRunner, "JxlThreadParallelRunner") &&
        threads.resolve(jxl->ThreadParallelRunnerCreate, "JxlThreadParallelRunnerCreate") &&
        threads.resolve(jxl->ThreadParallelRunnerDestroy, "JxlThreadParallelRunnerDestroy") &&
        threads.resolve(jxl->ThreadParallelRunnerDefaultNumWorkerThreads,
                        "JxlThreadParallelRunnerDefaultNumWorkerThreads");
    // All or nothing: without the thread library the table is refused even if the decoder's
    // functions were all found, since `JxlImageSource::frame` always creates a runner.
    return complete ? std::move(jxl) : nullptr;
}

} // namespace

const JxlLibrary* JxlLibrary::shared() {
    // Kept open for the life of the process: sources made from them may live until its end.
    static const SharedLibrary* decoder = new SharedLibrary(PLATFORM_IMAGE_LIBJXL_NAME);
    static const SharedLibrary* threads = new SharedLibrary(PLATFORM_IMAGE_LIBJXL_THREADS_NAME);
    // Must follow the two libraries it reads. The result is settled once, so a null stays null
    // until the process ends.
    static const std::unique_ptr<JxlLibrary> functions = load(*decoder, *threads);
    return functions.get();
}

} // namespace Platform::detail
