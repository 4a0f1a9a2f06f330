/*
 * Turns the JSON description of a layout into a tree of views, for use inside GoogleTest tests.
 * The kind picks the base view, and each modifier key that is present then wraps the view built so
 * far, so the order of the statements is the order of nesting. Stacks read their children through
 * the same function, so a child arrives with its own modifiers already applied. No state is kept
 * between calls.
 */
#include "ViewFromJSON.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace Platform::Views;

namespace {

// A missing key, or a value that is neither a number nor the string "infinity", gives an absent
// optional, so the view receives "not given" rather than 0. JSON has no literal for infinity,
// hence the string.
std::optional<double> number(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isString() && v.toString() == QStringLiteral("infinity")) return infinity;
    return v.isDouble() ? std::optional<double>(v.toDouble()) : std::nullopt;
}

// Any other name gives center, including the empty string that a missing key reads as.
Alignment alignmentOf(const QString& name) {
    if (name == QStringLiteral("topLeading")) return Alignment::topLeading();
    if (name == QStringLiteral("top")) return Alignment::top();
    if (name == QStringLiteral("topTrailing")) return Alignment::topTrailing();
    if (name == QStringLiteral("leading")) return Alignment::leading();
    if (name == QStringLiteral("trailing")) return Alignment::trailing();
    if (name == QStringLiteral("bottomLeading")) return Alignment::bottomLeading();
    if (name == QStringLiteral("bottom")) return Alignment::bottom();
    if (name == QStringLiteral("bottomTrailing")) return Alignment::bottomTrailing();
    return Alignment::center();
}

// Recurses into viewFromJSON and keeps the array's order. A missing key reads as an empty array,
// so the stack gets no children.
ViewList children(const QJsonObject& o) {
    ViewList list;
    for (const QJsonValue& child : o.value(QStringLiteral("children")).toArray()) list.push_back(viewFromJSON(child));
    return list;
}

} // namespace

// A value that is not an object reads as an empty one, so its kind is empty and it ends in the
// failure branch.
View viewFromJSON(const QJsonValue& json) {
    const QJsonObject o = json.toObject();
    const QString kind = o.value(QStringLiteral("kind")).toString();
    const QString alignment = o.value(QStringLiteral("alignment")).toString();
    View view;
    if (kind == QStringLiteral("color")) {
        view = Color(Qt::red);
    } else if (kind == QStringLiteral("text")) {
        view = Text(o.value(QStringLiteral("text")).toString());
    } else if (kind == QStringLiteral("image")) {
        // Only the size is given; a missing width or height reads as 0, which makes a null QImage.
        view = Image(Platform::Image(QImage(o.value(QStringLiteral("width")).toInt(), o.value(QStringLiteral("height")).toInt(),
                                            QImage::Format_RGB32)));
        if (o.value(QStringLiteral("resizable")).toBool()) view = view.resizable();
    } else if (kind == QStringLiteral("spacer")) {
        view = Spacer(number(o, "minLength"));
    } else if (kind == QStringLiteral("hstack")) {
        const VerticalAlignment v = alignment == QStringLiteral("top") ? VerticalAlignment::top
                                  : alignment == QStringLiteral("bottom") ? VerticalAlignment::bottom : VerticalAlignment::center;
        view = HStack({v, number(o, "spacing")}, children(o));
    } else if (kind == QStringLiteral("vstack")) {
        const HorizontalAlignment h = alignment == QStringLiteral("leading") ? HorizontalAlignment::leading
                                    : alignment == QStringLiteral("trailing") ? HorizontalAlignment::trailing : HorizontalAlignment::center;
        view = VStack({h, number(o, "spacing")}, children(o));
    } else if (kind == QStringLiteral("zstack")) {
        view = ZStack(alignmentOf(alignment), children(o));
    } else {
        // ADD_FAILURE is not fatal: the test is marked failed, but the modifiers still run and a
        // default-constructed view goes back to the caller.
        ADD_FAILURE() << "unknown kind " << kind.toStdString();
    }
    // Modifiers, innermost first, in this order.
    if (o.contains(QStringLiteral("lineLimit"))) view = view.lineLimit(o.value(QStringLiteral("lineLimit")).toInt());
    if (o.contains(QStringLiteral("aspectRatio"))) {
        const QJsonObject a = o.value(QStringLiteral("aspectRatio")).toObject();
        // Any mode but "fill" means fit, and a missing ratio is passed on as absent.
        view = view.aspectRatio(number(a, "ratio"), a.value(QStringLiteral("mode")).toString() == QStringLiteral("fill") ? ContentMode::fill : ContentMode::fit);
    }
    // The key's presence decides; its value is not read.
    if (o.contains(QStringLiteral("fixedSize"))) view = view.fixedSize();
    if (o.contains(QStringLiteral("frame"))) {
        const QJsonObject f = o.value(QStringLiteral("frame")).toObject();
        const Alignment a = alignmentOf(f.value(QStringLiteral("alignment")).toString());
        // Either of width and height selects the fixed frame, and the min, ideal and max keys are
        // then not read: {"width": 100, "minHeight": 20} gives a width of 100 and an absent
        // height. {"maxWidth": "infinity"} takes the other branch, with the other five sizes
        // absent.
        if (f.contains(QStringLiteral("width")) || f.contains(QStringLiteral("height"))) {
            view = view.frame(number(f, "width"), number(f, "height"), a);
        } else {
            view = view.frame(number(f, "minWidth"), number(f, "idealWidth"), number(f, "maxWidth"), number(f, "minHeight"),
                              number(f, "idealHeight"), number(f, "maxHeight"), a);
        }
    }
    if (o.contains(QStringLiteral("layoutPriority"))) view = view.layoutPriority(o.value(QStringLiteral("layoutPriority")).toDouble());
    // Applied before the padding, so this tag sits on the view inside it, while outerTag below
    // goes on the padded result.
    if (o.contains(QStringLiteral("tag"))) view = view.tag(o.value(QStringLiteral("tag")).toString());
    if (o.contains(QStringLiteral("padding"))) {
        const QJsonObject p = o.value(QStringLiteral("padding")).toObject();
        Edges edges;
        // Names accumulate: ["top", "horizontal"] adds both to the set. A name not listed here
        // adds nothing.
        for (const QJsonValue& e : p.value(QStringLiteral("edges")).toArray()) {
            const QString name = e.toString();
            if (name == QStringLiteral("top")) edges = edges | Edge::top;
            if (name == QStringLiteral("bottom")) edges = edges | Edge::bottom;
            if (name == QStringLiteral("leading")) edges = edges | Edge::leading;
            if (name == QStringLiteral("trailing")) edges = edges | Edge::trailing;
            if (name == QStringLiteral("horizontal")) edges = edges | Edge::horizontal;
            if (name == QStringLiteral("vertical")) edges = edges | Edge::vertical;
            if (name == QStringLiteral("all")) edges = edges | Edge::all;
        }
        // defaultPadding stands in when the amount is missing or not a number.
        view = view.padding(edges, p.value(QStringLiteral("amount")).toDouble(defaultPadding));
    }
    if (o.contains(QStringLiteral("outerTag"))) view = view.tag(o.value(QStringLiteral("outerTag")).toString());
    return view;
}
