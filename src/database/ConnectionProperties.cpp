#include "database/ConnectionProperties.h"

#include <algorithm>
#include <cctype>

namespace levelizer::database {

namespace {

bool SameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

void ConnectionProperties::Set(std::string_view name, std::string value) {
    for (auto& [key, stored] : items_) {
        if (SameName(key, name)) {
            stored = std::move(value);
            return;
        }
    }
    items_.emplace_back(std::string(name), std::move(value));
}

std::optional<std::string> ConnectionProperties::Get(std::string_view name) const {
    for (const auto& [key, stored] : items_)
        if (SameName(key, name)) return stored;
    return std::nullopt;
}

}  // namespace levelizer::database
