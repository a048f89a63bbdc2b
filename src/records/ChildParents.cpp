#include "records/ChildParents.h"

#include <algorithm>

#include "platform/Error.h"
#include "records/KeyFolding.h"

namespace levelizer {

namespace {

std::string Quoted(std::string_view key) {
    return "'" + std::string(key) + "'";
}

}  // namespace

std::shared_ptr<ChildParent> ChildParents::Add(std::string_view Child, std::string_view Parent,
                                               std::string_view Description,
                                               std::string_view Context, std::string_view sKey) {
    auto record = std::make_shared<ChildParent>();
    record->SetChild(Child);
    record->SetParent(Parent);
    record->SetDescription(Description);
    record->SetContext(Context);

    // Make room first, so that once the key is in the index nothing below can fail and leave
    // the index and the entries out of step.
    if (records_.size() == records_.capacity()) {
        const std::size_t room = std::max<std::size_t>(16, records_.capacity() * 2);
        records_.reserve(room);
        keys_.reserve(room);
    }

    const std::string* storedKey = nullptr;
    if (!sKey.empty()) {
        std::string folded;
        FoldKeyInto(sKey, folded);
        auto [where, inserted] = byKey_.try_emplace(std::move(folded), records_.size());
        if (!inserted)
            throw Error(Error::kDuplicateKey,
                        "the key " + Quoted(sKey) + " is already in the collection");
        storedKey = &where->first;
    }
    records_.push_back(record);
    keys_.push_back(storedKey);
    return record;
}

std::size_t ChildParents::IndexOfKey(std::string_view key) const {
    KeyIndex::const_iterator where;
    if (IsFoldedAscii(key)) {
        where = byKey_.find(key);
    } else {
        FoldKeyInto(key, foldScratch_);
        where = byKey_.find(std::string_view(foldScratch_));
    }
    // The empty key is never stored: entries added without a key cannot be found by key.
    if (where == byKey_.end())
        throw Error(Error::kInvalidArgument,
                    "the key " + Quoted(key) + " is not in the collection");
    return where->second;
}

std::size_t ChildParents::IndexOfPosition(std::int32_t position) const {
    if (position < 1 || position > Count())
        throw Error(Error::kOutOfRange, "the position " + std::to_string(position) +
                                            " is out of range: the collection holds " +
                                            std::to_string(Count()) + " records");
    return static_cast<std::size_t>(position - 1);
}

std::shared_ptr<ChildParent> ChildParents::Item(std::int32_t position) const {
    return records_[IndexOfPosition(position)];
}

std::shared_ptr<ChildParent> ChildParents::Item(std::string_view key) const {
    return records_[IndexOfKey(key)];
}

void ChildParents::Remove(std::int32_t position) {
    RemoveAt(IndexOfPosition(position));
}

void ChildParents::Remove(std::string_view key) {
    RemoveAt(IndexOfKey(key));
}

void ChildParents::RemoveAt(std::size_t index) {
    // Every later keyed entry moves up by one position; its index entry follows it.
    for (std::size_t later = index + 1; later < keys_.size(); ++later)
        if (keys_[later] != nullptr) --byKey_.find(*keys_[later])->second;
    if (keys_[index] != nullptr) byKey_.erase(byKey_.find(*keys_[index]));
    records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(index));
    keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(index));
}

}  // namespace levelizer
