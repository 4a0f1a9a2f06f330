/*
 * Builds the reader's default settings: colours, menu texts, the logo for quotes, and the script
 * and style files for its pages. The constructor fills everything once, taking texts from the host
 * application's translations and files from the module's own bundle. A file missing from the
 * bundle does not stop construction; its setting is just left empty. The media overlay colour is
 * the exception to the eager set-up, as it is settled on first use from the tint colour.
 */
#include <zEREZed/ReaderConfiguration.h>

#include <zEREZed/ColorText.h>
#include <zEREZed/ModuleBundle.h>

#include <Platform/ImageSource.h>

#include <QFile>
#include <QLoggingCategory>

namespace zEREZed {

namespace {

Q_LOGGING_CATEGORY(configurationLog, "zEREZed.Configuration")

QStringList bundleResource(const QString& name, const QString& extension) {
    if (const auto path = moduleBundle().pathForResource(name, extension)) {
        return {*path};
    }
    // Missing files are logged and give an empty list, so the path lists of the configuration hold
    // either one existing entry or none.
    qCWarning(configurationLog, "The module bundle has no %s.%s", qPrintable(name), qPrintable(extension));
    return {};
}

// Returns nothing when the image is missing, unreadable or not a PNG, and without a log entry,
// unlike bundleResource.
std::optional<Platform::Image> bundleImage(const QString& name) {
    const auto path = moduleBundle().pathForResource(name, QStringLiteral("png"));
    if (!path) {
        return std::nullopt;
    }
    // Decoded by the system's PNG decoder, chosen by content: every reader configuration is
    // made with this image, and Qt's image reader would look through its format plugins
    // first, also where nothing else loads them (a cover drawn from a book).
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const auto source = Platform::ImageSource::create(file.readAll());
    // The format comes from the bytes, not from the file name: a JPEG saved as icon-logo.png is
    // turned down here.
    if (!source || source->format() != "png") {
        return std::nullopt;
    }
    std::optional<Platform::ImageFrame> frame = source->frame(0);
    if (!frame || frame->image.isNull()) {
        return std::nullopt;
    }
    return Platform::Image(std::move(frame->image));
}

} // namespace

// The English text serves both as the key and as the fallback. "Highlights" is looked up in the
// host's Localizable table, and without a translation the reader shows "Highlights" itself.
// Changing an English text therefore also changes the key that hosts have translated.
QString hostLocalizedString(const QString& english) {
    return Platform::Bundle::main().localizedString(english, english, QStringLiteral("Localizable"));
}

// The scheme is stored in lower case because URL schemes ignore case and QUrl reports them in
// lower case. A listener made for "MyScheme" is kept as "myscheme", so a direct comparison with a
// URL's scheme can match.
ClassBasedOnClickListener::ClassBasedOnClickListener(
    const QString& schemeName, QString querySelector, QString attributeName, bool selectAll,
    std::function<void(std::optional<QString>, QPointF)> onClickAction)
    : schemeName(schemeName.toLower()),
      querySelector(std::move(querySelector)),
      attributeName(std::move(attributeName)),
      selectAll(selectAll),
      onClickAction(std::move(onClickAction)) {}

// Texts are looked up now and stored, so a language change afterwards does not reach an existing
// configuration.
ReaderConfiguration::ReaderConfiguration(std::optional<QString> identifier, bool webViewCanBeInspectable)
    : tintColor(colorFromRGBA(QStringLiteral("#6ACC50"))),
      menuBackgroundColor(Qt::white),
      menuSeparatorColor(colorFromRGBA(QStringLiteral("#D7D7D7"))),
      menuTextColor(colorFromRGBA(QStringLiteral("#767676"))),
      menuTextColorSelected(colorFromRGBA(QStringLiteral("#6ACC50"))),
      daysModeNavBackground(Qt::white),
      nightModeNavBackground(colorFromRGBA(QStringLiteral("#131313"))),
      nightModeBackground(colorFromRGBA(QStringLiteral("#131313"))),
      nightModeMenuBackground(colorFromRGBA(QStringLiteral("#1E1E1E"))),
      nightModeSeparatorColor(QColor::fromRgbF(0.5f, 0.5f, 0.5f, 0.2f)),
      quoteCustomLogoImage(bundleImage(QStringLiteral("icon-logo"))),
      localizedHighlightsTitle(hostLocalizedString(QStringLiteral("Highlights"))),
      localizedContentsTitle(hostLocalizedString(QStringLiteral("Contents"))),
      localizedHighlightMenu(hostLocalizedString(QStringLiteral("Highlight"))),
      localizedDefineMenu(hostLocalizedString(QStringLiteral("Define"))),
      localizedPlayMenu(hostLocalizedString(QStringLiteral("Play"))),
      localizedPauseMenu(hostLocalizedString(QStringLiteral("Pause"))),
      localizedFontMenuNight(hostLocalizedString(QStringLiteral("Night"))),
      localizedPlayerMenuStyle(hostLocalizedString(QStringLiteral("Style"))),
      localizedFontMenuDay(hostLocalizedString(QStringLiteral("Day"))),
      localizedLayoutHorizontal(hostLocalizedString(QStringLiteral("Horizontal"))),
      localizedLayoutVertical(hostLocalizedString(QStringLiteral("Vertical"))),
      localizedReaderOnePageLeft(hostLocalizedString(QStringLiteral("1 page left"))),
      localizedReaderManyPagesLeft(hostLocalizedString(QStringLiteral("pages left"))),
      localizedReaderManyMinutes(hostLocalizedString(QStringLiteral("minutes"))),
      localizedReaderOneMinute(hostLocalizedString(QStringLiteral("1 minute"))),
      localizedReaderLessThanOneMinute(hostLocalizedString(QStringLiteral("Less than a minute"))),
      localizedReaderPageNotShown(hostLocalizedString(QStringLiteral("This page could not be shown"))),
      localizedShareChapterSubject(hostLocalizedString(QStringLiteral("Check out this chapter from"))),
      localizedShareHighlightSubject(hostLocalizedString(QStringLiteral("Notes from"))),
      localizedShareAllExcerptsFrom(hostLocalizedString(QStringLiteral("All excerpts from"))),
      localizedShareBy(hostLocalizedString(QStringLiteral("by"))),
      localizedCancel(hostLocalizedString(QStringLiteral("Cancel"))),
      localizedShare(hostLocalizedString(QStringLiteral("Share"))),
      localizedChooseExisting(hostLocalizedString(QStringLiteral("Choose existing"))),
      localizedTakePhoto(hostLocalizedString(QStringLiteral("Take Photo"))),
      localizedShareImageQuote(hostLocalizedString(QStringLiteral("Share image quote"))),
      localizedShareTextQuote(hostLocalizedString(QStringLiteral("Share text quote"))),
      localizedSave(hostLocalizedString(QStringLiteral("Save"))),
      localizedHighlightNote(hostLocalizedString(QStringLiteral("Note"))),
      jsFilePaths(bundleResource(QStringLiteral("Bridge"), QStringLiteral("js"))),
      cssFilePaths(bundleResource(QStringLiteral("Style"), QStringLiteral("css"))),
      m_webViewCanBeInspectable(webViewCanBeInspectable) {
    // The parameter hides the member of the same name, so this-> is needed to reach the member.
    this->identifier = std::move(identifier);
}

// The first call freezes the colour and is therefore a write, although it looks like a plain
// getter. A tint changed before that call is picked up; one changed after it is not.
std::optional<QColor> ReaderConfiguration::mediaOverlayColor() {
    // A separate flag is needed because an empty colour is a valid choice: testing the optional
    // itself would replace a deliberate "no colour" with the tint.
    if (!m_mediaOverlayColorSet) {
        m_mediaOverlayColor = tintColor;
        m_mediaOverlayColorSet = true;
    }
    return m_mediaOverlayColor;
}

void ReaderConfiguration::setMediaOverlayColor(std::optional<QColor> color) {
    m_mediaOverlayColor = std::move(color);
    // Marks the colour as chosen, even when it is empty, so the getter no longer falls back to the
    // tint.
    m_mediaOverlayColorSet = true;
}

} // namespace zEREZed
