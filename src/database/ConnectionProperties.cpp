/*
 * Keeps the properties in a list searched from the front; because Set replaces a value it finds, a
 * name has one entry at most.
 */
#include "database/ConnectionProperties.h"

#include "platform/AsciiCase.h"

namespace levelizer::database {

void ConnectionProperties::Set(std::string_view name, std::string value) {
    for (auto& [key, stored] : items_) {
        if (EqualsIgnoringAsciiCase(key, name)) {
            // The entry keeps its place and the spelling it was first set with.
            stored = std::move(value);
            return;
        }
    }
    items_.emplace_back(std::string(name), std::move(value));
}

std::optional<std::string> ConnectionProperties::Get(std::string_view name) const {
    for (const auto& [key, stored] : items_)
        if (EqualsIgnoringAsciiCase(key, name)) return stored;
    return std::nullopt;
}

bool ConnectionProperties::TrustedLogin() const {
    const auto value = Get("Integrated Security");
    // A property that was not set gives false, as does another value such as "true".
    return value && EqualsIgnoringAsciiCase(*value, "SSPI");
}

}  // namespace levelizer::database
