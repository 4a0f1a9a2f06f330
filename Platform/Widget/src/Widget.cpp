/*
 * Looks up widget families by name and size, passes a family down a view tree and puts reload
 * policies into words. One static table backs the name, size and listing functions, so they agree
 * on each family. A family travels through the environment as an int under kWidgetFamilyKey:
 * withWidgetFamily writes it and widgetFamily reads it back.
 */
#include <Platform/Widget/Widget.h>

#include <algorithm>

namespace Platform::Widget {

namespace {

struct FamilyInfo {
    WidgetFamily family;
    const char* name;
    const char* shortName;
    QSizeF size;
};

// Point sizes of the phone-sized layout the widget is designed for.
const std::vector<FamilyInfo>& table() {
    static const std::vector<FamilyInfo> families = {
        {WidgetFamily::systemSmall, "systemSmall", "small", {158, 158}},
        {WidgetFamily::systemMedium, "systemMedium", "medium", {338, 158}},
        {WidgetFamily::systemLarge, "systemLarge", "large", {338, 354}},
        {WidgetFamily::systemExtraLarge, "systemExtraLarge", "extraLarge", {715, 354}},
        {WidgetFamily::accessoryCircular, "accessoryCircular", "circular", {76, 76}},
        {WidgetFamily::accessoryRectangular, "accessoryRectangular", "rectangular", {172, 76}},
        {WidgetFamily::accessoryInline, "accessoryInline", "inline", {257, 26}},
    };
    return families;
}

// The family must have a row in table(), because the search result is dereferenced directly. A new
// enum value needs its row first.
const FamilyInfo& info(WidgetFamily family) {
    return *std::find_if(table().begin(), table().end(), [family](const FamilyInfo& i) { return i.family == family; });
}

} // namespace

const std::vector<WidgetFamily>& allFamilies() {
    // Built once, on the first call, and kept in the table's row order.
    static const std::vector<WidgetFamily> families = [] {
        std::vector<WidgetFamily> list;
        for (const auto& i : table()) list.push_back(i.family);
        return list;
    }();
    return families;
}

QString familyName(WidgetFamily family) { return QString::fromLatin1(info(family).name); }

// Accepts the full or the short name, matched exactly and with case: "systemSmall" and "small"
// both give systemSmall, while "Small" gives none.
std::optional<WidgetFamily> familyNamed(const QString& name) {
    for (const auto& i : table()) {
        if (name == QLatin1String(i.name) || name == QLatin1String(i.shortName)) return i.family;
    }
    return std::nullopt;
}

QSizeF familySize(WidgetFamily family) { return info(family).size; }

WidgetFamily widgetFamily(const Platform::Views::EnvironmentValues& environment) {
    // A missing key yields an invalid QVariant, and the family then falls back to systemSmall.
    const QVariant value = environment.custom.value(kWidgetFamilyKey);
    return value.isValid() ? static_cast<WidgetFamily>(value.toInt()) : WidgetFamily::systemSmall;
}

Platform::Views::View withWidgetFamily(const Platform::Views::View& view, WidgetFamily family) {
    return view.environment(kWidgetFamilyKey, static_cast<int>(family));
}

QString ReloadPolicy::description() const {
    switch (m_kind) {
    case Kind::atEnd: return QStringLiteral("atEnd");
    case Kind::never: return QStringLiteral("never");
    // Converted to UTC first, so that the text depends on the instant and not on the date's own
    // time zone.
    case Kind::after: return QStringLiteral("after ") + m_date.toUTC().toString(Qt::ISODate);
    }
    return {};
}

bool WidgetConfiguration::supports(WidgetFamily family) const {
    return std::find(supportedFamilies.begin(), supportedFamilies.end(), family) != supportedFamilies.end();
}

} // namespace Platform::Widget
