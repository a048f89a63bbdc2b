/*
 * Splits the command line into named values and positional words, then hands the values out on
 * request and records which names were asked for. The order of calls matters: the constructor
 * parses, the getters mark names as used, and finish() must come last, since it refuses each name
 * that no getter has asked for.
 */
#include "common/Options.h"

#include <stdexcept>

namespace levelizer::bench {

Options::Options(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        if (word.rfind("--", 0) != 0) {
            positional_.push_back(word);
            continue;
        }
        std::string name = word.substr(2);
        std::string value;
        if (const auto eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        } else if (i + 1 < argc && std::string(argv[i + 1]).rfind("--", 0) != 0) {
            // The next word becomes the value unless it starts with "--". So -5 can be given as a
            // number, and a positional word right after a switch is taken as the switch's value.
            value = argv[++i];
        } else {
            value = "1";  // a switch without a value
        }
        values_[name] = value;
        used_[name] = false;
    }
}

std::string Options::text(const std::string& name, const std::string& fallback) {
    const auto it = values_.find(name);
    if (it == values_.end()) return fallback;
    used_[name] = true;
    return it->second;
}

long long Options::number(const std::string& name, long long fallback) {
    const std::string value = text(name, "");
    if (value.empty()) return fallback;
    std::size_t end = 0;
    const long long parsed = std::stoll(value, &end);
    // stoll stops at the first character that is no digit: 12x parses as 12 with end at 2, and the
    // size of 3 gives it away.
    if (end != value.size())
        throw std::runtime_error("--" + name + " wants a number, not " + value);
    return parsed;
}

// Only an empty value counts as off: --x=0 is on, --x= is off.
bool Options::flag(const std::string& name) {
    return !text(name, "").empty();
}

void Options::finish() const {
    for (const auto& [name, used] : used_) {
        if (!used) throw std::runtime_error("unknown option --" + name);
    }
}

Layout ReadLayout(Options& options) {
    Layout layout;
    layout.inputTable = options.text("input-table", layout.inputTable);
    layout.outputTable = options.text("output-table", layout.outputTable);
    layout.twoPart = options.flag("two-part");
    layout.descriptions = !options.flag("no-descriptions");
    layout.keyWidth = static_cast<int>(options.number("key-width", layout.keyWidth));
    layout.levels = static_cast<int>(options.number("levels", layout.levels));
    if (layout.levels < 1) throw std::runtime_error("--levels must be at least 1");
    return layout;
}

}  // namespace levelizer::bench
