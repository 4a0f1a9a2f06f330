#pragma once

#include <QFont>

// The application's fonts: the system font at a point size in one weight, made on every
// call. Main thread (fonts need the running GUI application).
namespace KaviroUI::Fonts {

QFont appLight(double of);
QFont appDefault(double of);
QFont appMedium(double of);
QFont appSemibold(double of);
QFont appBold(double of);
QFont appHeavy(double of);

} // namespace KaviroUI::Fonts
