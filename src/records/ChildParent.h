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
    ~ChildParent();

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
    // the collection needs no table of its own. Its size word also tells whether the key is
    // the child key itself (then it takes no bytes) and whether the record owns its block,
    // which a record does once a setter has replaced a text, and a copy always. Records stay
    // four words long, for they are many.
    static constexpr int kKey = kFieldCount;
    static constexpr int kStoredCount = kFieldCount + 1;
    static constexpr std::uint32_t kOwnsTexts = 1u << 31;
    static constexpr std::uint32_t kKeyIsChild = 1u << 30;
    static constexpr std::uint32_t kKeySize = kKeyIsChild - 1;
    bool OwnsTexts() const { return (sizes_[kKey] & kOwnsTexts) != 0; }
    bool KeyIsChild() const { return (sizes_[kKey] & kKeyIsChild) != 0; }
    std::string_view Key() const {
        if (KeyIsChild()) return Child();
        return {texts_ + Offset(kKey), sizes_[kKey] & kKeySize};
    }

    std::size_t Offset(int field) const {
        std::size_t offset = 0;
        for (int f = 0; f < field; ++f) offset += sizes_[f];
        return offset;
    }
    std::string_view Text(Field field) const { return {texts_ + Offset(field), sizes_[field]}; }
    void SetText(Field field, std::string_view text);
    // Gives the record its own block with the four texts and the key, `replaced` standing for
    // `field`.
    void TakeOwnTexts(Field field, std::string_view replaced);

    const char* texts_ = nullptr;  // the four texts and the key, in Field order
    std::uint32_t sizes_[kStoredCount] = {};
    // The record's number in the collection that made it (see ChildParents::SerialOf); -1 for
    // a record made on its own.
    std::int32_t serial_ = -1;
};

// The length of a record text as a record keeps it; Error 6 when it is 4 GiB or longer.
std::uint32_t RecordTextSize(std::string_view text);

}  // namespace levelizer
