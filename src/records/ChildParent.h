#pragma once

#include <string>
#include <string_view>

namespace levelizer {

// One edge of the source hierarchy as a run keeps it in memory: the child node's key, its
// parent's key, the child's description and the row's context. Values are stored exactly as
// given; the record checks nothing. Getters hand out the stored text by reference because a
// run reads each record many times while balancing and must not copy it each time.
class ChildParent {
public:
    const std::string& Context() const { return context_; }
    void SetContext(std::string_view vData) { context_.assign(vData); }

    const std::string& Description() const { return description_; }
    void SetDescription(std::string_view vData) { description_.assign(vData); }

    const std::string& Parent() const { return parent_; }
    void SetParent(std::string_view vData) { parent_.assign(vData); }

    const std::string& Child() const { return child_; }
    void SetChild(std::string_view vData) { child_.assign(vData); }

private:
    std::string child_;
    std::string parent_;
    std::string description_;
    std::string context_;
};

}  // namespace levelizer
