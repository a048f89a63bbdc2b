#pragma once

// What a child started with execve gets, made before fork: after it only async-signal-safe
// calls may be made.

#include <map>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace levelizer::e2e {

// The caller's environment with `changes` made: a value sets the variable, nullopt removes it.
inline std::vector<std::string> MergedEnvironment(
    const std::map<std::string, std::optional<std::string>>& changes) {
    std::vector<std::string> result;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (changes.count(entry.substr(0, entry.find('='))) == 0) result.push_back(entry);
    }
    for (const auto& [name, value] : changes)
        if (value) result.push_back(name + "=" + *value);
    return result;
}

// The strings as execve takes them, ending in a null pointer; valid while `strings` lives.
inline std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (auto& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace levelizer::e2e
