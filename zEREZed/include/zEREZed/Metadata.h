#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace zEREZed::ePUB {

/// The package document's metadata. A plain value held by the book.
struct Metadata {
    struct Author {
        QString name;
        QString role;
        QString fileAs;
    };
    struct Identifier {
        std::optional<QString> id;
        std::optional<QString> scheme;
        std::optional<QString> value;
    };
    struct EventDate {
        QString date;
        std::optional<QString> event;
    };
    /// Older-style metas carry `name` and `content`, newer ones `property` and `value`.
    struct Meta {
        std::optional<QString> name;
        std::optional<QString> content;
        std::optional<QString> id;
        std::optional<QString> property;
        std::optional<QString> value;
        std::optional<QString> refines;
    };

    QList<Author> creators;
    QList<Author> contributors;
    QList<EventDate> dates;
    QString language = QStringLiteral("en-US");
    QStringList titles;
    QList<Identifier> identifiers;
    QList<Identifier> sources;
    QStringList subjects;
    QStringList descriptions;
    QStringList publishers;
    QString format = QStringLiteral("application/epub+zip");
    QStringList rights;
    QList<Meta> metaAttributes;

    /// The first identifier whose id equals `id` exactly.
    std::optional<Identifier> findIdentifierById(const QString& id) const;
    /// The first meta whose name equals `name` exactly.
    std::optional<Meta> findMetaByName(const QString& name) const;
};

} // namespace zEREZed::ePUB
