// Labels show their text as typed.
//
// Qt's label guesses whether its text is markup (`Qt::AutoText`): a chapter titled
// "A < B and C > D" loses its middle, and `<img src="/some/file">` in a book's title reads that
// file. What labels show here mostly comes from books, file names and error messages, so every
// label of the process whose format is still Qt's guess shows plain text; a label that is
// meant to show markup asks for `Qt::RichText` itself. The format is set when the label is
// polished, which Qt does before it measures, draws or grabs a label, so a label never lays
// its text out as markup in between.
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>

namespace {

class PlainTextLabels final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Polish) {
            if (auto* label = qobject_cast<QLabel*>(watched); label && label->textFormat() == Qt::AutoText) {
                label->setTextFormat(Qt::PlainText);
            }
        }
        return false;
    }
};

void installPlainTextLabels() {
    QCoreApplication* application = QCoreApplication::instance();
    // Once per application, whichever of the program's parts that carry this layer runs first.
    const char* const installed = "kaviro.plainTextLabels";
    if (!application || application->property(installed).toBool()) {
        return;
    }
    application->setProperty(installed, true);
    application->installEventFilter(new PlainTextLabels(application));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installPlainTextLabels)

// Named by the view controllers' file, so that every program with screens carries this file
// as well, though nothing calls into it; a program that only links the layer for something
// else (the thumbnailer, through the utilities) stays without Qt Widgets.
extern "C" {
extern const char kaviroPlainTextLabels;
const char kaviroPlainTextLabels = 1;
}
