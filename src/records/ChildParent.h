#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace levelizer {

class ChildParents;

// One edge of the source hierarchy as a run keeps it in memory: the child node's key, its
// parent's key, the child's description and the row's context. Values are stored exactly as
// given; the record checks nothing.
//
// A record that a ChildParents collection makes keeps its four texts one after the other in the
// collection's text arena, so a million records cost no heap block each. Getters hand out views
// of the stored text, because a run reads each record many times and must not copy it each
// time; a view stays valid until that text of the record is set again. A setter gives the
// record a block of its own for its texts; the arena's copy stays where it was.
class ChildParent {
public:
    ChildParent() = default;
    ChildParent(const ChildParent& other);
    ChildParent& operator=(const ChildParent& other);
    ~ChildParent() = default;

    std::string_view Context() const { return Text(kContext); }
    void SetContext(std::string_view vData) { SetText(kContext, vData); }

    std::string_view Description() const { return Text(kDescription); }
    void SetDescription(std::string_view vData) { SetText(kDescription, vData); }

    std::string_view Parent() const { return Text(kParent); }
    void SetParent(std::string_view vData) { SetText(kParent, vData); }

    std::string_view Child() const { return Text(kChild); }
    void SetChild(std::string_view vData) { SetText(kChild, vData); }

private:
    friend class ChildParents;

    // The order of the texts in their block.
    enum Field : int { kChild, kParent, kDescription, kContext, kFieldCount };
    // After the four texts the block holds the collection's lookup key of the record as it was
    // given (the collection compares it folded), empty for none: kept with the record, so that
    // the collection needs no table of its own. A key that is the child key itself takes no
    // bytes: its size is kKeyIsChild.
    static constexpr int kKey = kFieldCount;
    static constexpr int kStoredCount = kFieldCount + 1;
    static constexpr std::uint32_t kKeyIsChild = 0xFFFFFFFFu;
    std::string_view Key() const {
        return sizes_[kKey] == kKeyIsChild ? Child() : Text(static_cast<Field>(kKey));
    }
    std::uint32_t StoredSize(int field) const {
        return field == kKey && sizes_[kKey] == kKeyIsChild ? 0 : sizes_[field];
    }

    std::string_view Text(Field field) const {
        std::size_t offset = 0;
        for (int f = 0; f < field; ++f) offset += sizes_[f];
        return {texts_ + offset, sizes_[field]};
    }
    void SetText(Field field, std::string_view text);
    // Gives the record its own block with the four texts, `replaced` standing for `field`.
    void TakeOwnTexts(Field field, std::string_view replaced);

    const char* texts_ = nullptr;  // the four texts, in Field order
    std::uint32_t sizes_[kStoredCount] = {};
    // The record's number in the collection that made it (see ChildParents::SerialOf); -1 for
    // a record made on its own.
    std::int32_t serial_ = -1;
    std::unique_ptr<char[]> own_;  // the texts once a setter has replaced one
};

// The length of a record text as a record keeps it; Error 6 when it is 4 GiB or longer.
std::uint32_t RecordTextSize(std::string_view text);

}  // namespace levelizer
