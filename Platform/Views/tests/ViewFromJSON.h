#pragma once

#include <Platform/Views/View.h>

#include <QJsonValue>

// Builds a view tree from the JSON of a layout fixture: {"kind": "hstack", "spacing": 8,
// "children": [...], "frame": {...}, "tag": "a"}. The kinds and modifiers are those the
// fixtures use; an unknown one fails the test that reads it.
Platform::Views::View viewFromJSON(const QJsonValue& json);
