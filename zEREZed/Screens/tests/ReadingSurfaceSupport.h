#pragma once

#include "TestBooks.h"

#include <zEREZed/EPUBPageView.h>
#include <zEREZed/EPUBReader.h>
#include <zEREZed/Screens/ContentViewController.h>
#include <zEREZed/Screens/ReaderContainer.h>

#include <Platform/Concurrency/BlockingWait.h>
#include <Platform/Concurrency/MainActor.h>
#include <Platform/Concurrency/Task.h>
#include <Platform/UserDefaults.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace ReadingSurface {

/// Turns the event loop and the main actor until `condition` holds; the limit only ends a
/// failing test.
template <class Condition>
bool waitUntil(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        Platform::MainExecutor::shared().drain();
    }
    return true;
}

/// Runs `body` (a main-actor operation) to its end.
template <class Body>
void run(Body body) {
    Platform::blockingWait(Platform::Task<void>::on(Platform::MainActor::shared(), body));
}

/// A book of `chapters` chapters, "Text/c1.xhtml" …, each with its own title in the
/// contents; `name` is the book's file name (the saved position is kept under it).
inline zEREZed::testbooks::BookFiles chaptersBook(int chapters) {
    zEREZed::testbooks::BookFiles files;
    QString nav;
    for (int n = 1; n <= chapters; ++n) {
        const QString id = QStringLiteral("c%1").arg(n);
        const QString href = QStringLiteral("Text/c%1.xhtml").arg(n);
        files.manifest += QStringLiteral("<item id=\"%1\" href=\"%2\" media-type=\"application/xhtml+xml\"/>").arg(id, href);
        files.spine += QStringLiteral("<itemref idref=\"%1\"/>").arg(id);
        nav += QStringLiteral("<li><a href=\"%1\">Chapter %2</a></li>").arg(href).arg(n);
        files.extra.insert(QStringLiteral("OEBPS/") + href,
                           QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>c</title></head>"
                                          "<body><p id=\"top\">Chapter %1 text.</p></body></html>")
                               .arg(n)
                               .toUtf8());
    }
    files.manifest += QStringLiteral(
        "<item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>");
    files.extra.insert(QStringLiteral("OEBPS/nav.xhtml"), zEREZed::testbooks::navDocument(QStringLiteral("<nav epub:type=\"toc\"><ol>") + nav + QStringLiteral("</ol></nav>")));
    return files;
}

} // namespace ReadingSurface
