#pragma once

#include <ComicPageGeneration/ImageFilters.h>
#include <ComicPageGeneration/ImageResult.h>
#include <ComicPageGeneration/PageImageVocabulary.h>

#include <Platform/Concurrency/Async.h>
#include <Platform/Error.h>
#include <Platform/Image.h>

#include <QList>

#include <functional>
#include <utility>

namespace ComicPageGeneration {

/// The user's current choice of page post-processing: three ordered pipelines (filters,
/// shaders, transformations) and their application. `filter(imageResult:)` applies filters
/// then transformations to a loaded page and records what took effect;
/// `applyImageShader(to:size:)` applies the shaders at display time and records nothing.
///
/// Used from the main actor, like the page-image provider that owns it; the asynchronous
/// operations move to the main actor on entry and do their image work there. Hold it in a
/// `shared_ptr` while awaiting it.
class ComicPageImageFilterManager {
public:
    enum class FilterState { on, off };

    /// Failures of the shader step (`unableToProduceAnOutput` is never raised). Bridged as
    /// "ComicPageGeneration.ComicPageImageFilterManager.Error".
    class Error final : public Platform::Error {
    public:
        enum class Case { unableToCreateFilteredCGImage, unableToProduceAnOutput, unableToGetCGImageFromImage };
        explicit Error(Case value) : m_case(value) {}
        Case value() const { return m_case; }
        QString typeName() const override { return QStringLiteral("ComicPageImageFilterManager.Error"); }
        QString moduleName() const override { return QStringLiteral("ComicPageGeneration"); }
        qint64 errorCode() const override { return qint64(m_case); }
        friend bool operator==(const Error& a, const Error& b) { return a.m_case == b.m_case; }

    private:
        Case m_case;
    };

    explicit ComicPageImageFilterManager(QList<ComicPageImageFilter> filtersPipeline = {},
                                         QList<ComicPageImageShader> shadersPipeline = {},
                                         QList<ComicPageImageTransformation> transformationsPipeline = {});

    QList<ComicPageImageFilter> filtersPipeline;
    QList<ComicPageImageShader> shadersPipeline;
    QList<ComicPageImageTransformation> transformationsPipeline;
    /// Called on the main actor; false vetoes processing. None means "process".
    std::function<bool()> shouldProcessFiltersAndTransformations;

    /// `on` appends (even a repeat); `off` removes the first occurrence, if any.
    void turn(FilterState state, ComicPageImageFilter filter);
    void turn(FilterState state, ComicPageImageTransformation transformation);
    void turn(FilterState state, ComicPageImageShader shader);

    /// The result's filters and transformations equal the pipelines, in order. Shaders aside.
    bool checkIfCorrectFiltersAreApplied(const ImageResult& result) const;

    /// The result itself when vetoed or already matching; otherwise a new result (pre-decoded,
    /// same mode and date) with the filters and then the transformations applied, each list
    /// naming what took effect. Never fails: a failed step gives back its input.
    Platform::Async<ImageResultPtr> filter(ImageResultPtr imageResult);

    /// The shaders for a display of `size`: the image itself when the pipeline is empty,
    /// else re-rendered (scale 1) and decoded. Throws `Error` when the image has no bitmap or
    /// the render fails, and `Platform::CancellationError` when the task is cancelled; a
    /// failed decode gives back the input.
    Platform::Async<Platform::Image> applyImageShader(Platform::Image image, ScaledSize size);

    /// The filters on the image: the new image and the filters that took effect. The input
    /// unchanged, without decoding, for an empty pipeline. Throws `Error`.
    Platform::Async<std::pair<Platform::Image, QList<ComicPageImageFilter>>> applyFilters(Platform::Image image);
    /// The transformations likewise; every failure gives back the input.
    Platform::Async<std::pair<Platform::Image, QList<ComicPageImageTransformation>>> applyTransformations(Platform::Image image);
};

} // namespace ComicPageGeneration
