#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace levelizer::database {

// The named provider properties of a connection ("Data Source", "Initial Catalog",
// "Integrated Security", "User ID", "Password"), in the order they were set. Names compare
// without regard to ASCII letter case, as the provider does. Values may hold a password:
// nothing here ever prints them.
class ConnectionProperties {
public:
    void Set(std::string_view name, std::string value);
    std::optional<std::string> Get(std::string_view name) const;
    bool Has(std::string_view name) const { return Get(name).has_value(); }
    const std::vector<std::pair<std::string, std::string>>& All() const { return items_; }
    // The trusted login: "Integrated Security" set to "SSPI" (letter case ignored).
    bool TrustedLogin() const;

private:
    std::vector<std::pair<std::string, std::string>> items_;
};

}  // namespace levelizer::database
