/*
 * Searches a book's metadata in list order and returns a copy of the first entry whose optional id
 * or name is set and equal, or nothing.
 */
#include <zEREZed/Metadata.h>

namespace zEREZed::ePUB {

std::optional<Metadata::Identifier> Metadata::findIdentifierById(const QString& id) const {
    for (const Identifier& identifier : identifiers) {
        if (identifier.id && *identifier.id == id) {
            return identifier;
        }
    }
    return std::nullopt;
}

std::optional<Metadata::Meta> Metadata::findMetaByName(const QString& name) const {
    for (const Meta& meta : metaAttributes) {
        if (meta.name && *meta.name == name) {
            return meta;
        }
    }
    return std::nullopt;
}

} // namespace zEREZed::ePUB
