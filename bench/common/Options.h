#pragma once

#include <map>
#include <string>
#include <vector>

#include "common/Layout.h"

namespace levelizer::bench {

// Command-line options of the benchmark tools: "--name value" pairs, "--flag" switches and
// plain positional words. Every option a tool did not ask for is refused at finish(), so a typo
// does not silently measure something else.
class Options {
public:
    Options(int argc, char** argv);

    const std::vector<std::string>& positional() const { return positional_; }
    std::string text(const std::string& name, const std::string& fallback);
    long long number(const std::string& name, long long fallback);
    bool flag(const std::string& name);
    void finish() const;

private:
    std::map<std::string, std::string> values_;
    std::map<std::string, bool> used_;
    std::vector<std::string> positional_;
};

// Reads the options that name tables and columns and set the modes of a hierarchy.
Layout ReadLayout(Options& options);

}  // namespace levelizer::bench
