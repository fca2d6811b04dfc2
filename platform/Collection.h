#pragma once
// The runtime's keyed collection: items in order, numbered from 1, each
// optionally stored under a text key. Keys are unique without regard to case
// (Windows-1252 letters fold as well). An absent key fails with error 5, a
// position outside 1..Count with error 9, a key already in use with error 457.
//
// A variable that may hold "no collection" is a ColRef<T> (a shared pointer
// that may be empty); the collection itself is a plain value type.
#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Cp1252.h"
#include "platform/RtError.h"

namespace rt {

template <class T>
class Collection {
public:
    Collection() = default;

    long Count() const { return static_cast<long>(items_.size()); }
    bool Empty() const { return items_.empty(); }

    // Adds at the end.
    void Add(T item, std::optional<std::string> key = std::nullopt)
    {
        Insert(items_.size(), std::move(item), std::move(key));
    }
    // Adds before the item at position `before` (1..Count).
    void AddBefore(T item, std::optional<std::string> key, long before)
    {
        Insert(CheckedIndex(before), std::move(item), std::move(key));
    }
    // Adds after the item at position `after` (1..Count).
    void AddAfter(T item, std::optional<std::string> key, long after)
    {
        Insert(CheckedIndex(after) + 1, std::move(item), std::move(key));
    }
    void AddBefore(T item, std::optional<std::string> key, int before)
    {
        AddBefore(std::move(item), std::move(key), static_cast<long>(before));
    }
    void AddAfter(T item, std::optional<std::string> key, int after)
    {
        AddAfter(std::move(item), std::move(key), static_cast<long>(after));
    }
    // Before/after an item named by its key (error 5 when absent).
    void AddBefore(T item, std::optional<std::string> key, std::string_view beforeKey)
    {
        Insert(IndexOfKeyOrRaise(beforeKey), std::move(item), std::move(key));
    }
    void AddAfter(T item, std::optional<std::string> key, std::string_view afterKey)
    {
        Insert(IndexOfKeyOrRaise(afterKey) + 1, std::move(item), std::move(key));
    }

    T& Item(long index) { return items_[CheckedIndex(index)].value; }
    const T& Item(long index) const { return items_[CheckedIndex(index)].value; }
    T& Item(std::string_view key) { return items_[IndexOfKeyOrRaise(key)].value; }
    const T& Item(std::string_view key) const { return items_[IndexOfKeyOrRaise(key)].value; }
    // Keep string literals from turning into a position and the literal 0 from
    // turning into a null key.
    T& Item(const char* key) { return Item(std::string_view(key)); }
    const T& Item(const char* key) const { return Item(std::string_view(key)); }
    T& Item(int index) { return Item(static_cast<long>(index)); }
    const T& Item(int index) const { return Item(static_cast<long>(index)); }

    void Remove(long index) { Erase(CheckedIndex(index)); }
    void Remove(std::string_view key) { Erase(IndexOfKeyOrRaise(key)); }
    void Remove(const char* key) { Remove(std::string_view(key)); }
    void Remove(int index) { Remove(static_cast<long>(index)); }

    // Not in the runtime, for speed: whether an item is stored under the key.
    bool HasKey(std::string_view key) const { return keys_.count(Fold(key)) != 0; }
    // 1-based position of the item stored under the key, 0 when absent.
    long IndexOfKey(std::string_view key) const
    {
        auto it = keys_.find(Fold(key));
        if (it == keys_.end()) return 0;
        for (size_t i = 0; i < items_.size(); ++i)
            if (items_[i].id == it->second) return static_cast<long>(i) + 1;
        return 0;
    }
    // The key an item was stored under, if any.
    std::optional<std::string> KeyOf(long index) const { return items_[CheckedIndex(index)].key; }

    void Clear()
    {
        items_.clear();
        keys_.clear();
    }

    // Iteration over the values in order.
    template <class Entry, class V>
    class Iter {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::remove_const_t<V>;
        using difference_type = std::ptrdiff_t;
        using pointer = V*;
        using reference = V&;
        Iter() = default;
        explicit Iter(Entry* p) : p_(p) {}
        V& operator*() const { return p_->value; }
        V* operator->() const { return &p_->value; }
        Iter& operator++() { ++p_; return *this; }
        Iter operator++(int) { Iter old = *this; ++p_; return old; }
        bool operator==(const Iter& o) const { return p_ == o.p_; }
        bool operator!=(const Iter& o) const { return p_ != o.p_; }
    private:
        Entry* p_ = nullptr;
    };

private:
    struct Slot {
        T value;
        std::optional<std::string> key;
        unsigned long long id = 0;
    };

public:
    using iterator = Iter<Slot, T>;
    using const_iterator = Iter<const Slot, const T>;
    iterator begin() { return iterator(items_.data()); }
    iterator end() { return iterator(items_.data() + items_.size()); }
    const_iterator begin() const { return const_iterator(items_.data()); }
    const_iterator end() const { return const_iterator(items_.data() + items_.size()); }

private:
    static std::string Fold(std::string_view key) { return cp1252::ToLower(key); }

    size_t CheckedIndex(long index) const
    {
        if (index < 1 || index > Count()) Raise(errSubscript);
        return static_cast<size_t>(index - 1);
    }

    size_t IndexOfKeyOrRaise(std::string_view key) const
    {
        const long found = IndexOfKey(key);
        if (found == 0) Raise(errInvalidCall);
        return static_cast<size_t>(found - 1);
    }

    void Insert(size_t at, T&& item, std::optional<std::string>&& key)
    {
        Slot slot{std::move(item), std::move(key), ++lastId_};
        if (slot.key) {
            auto [it, added] = keys_.emplace(Fold(*slot.key), slot.id);
            if (!added) Raise(errDuplicateKey);
            try {
                items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), std::move(slot));
            } catch (...) {
                keys_.erase(it);
                throw;
            }
            return;
        }
        items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), std::move(slot));
    }

    void Erase(size_t at)
    {
        if (items_[at].key) keys_.erase(Fold(*items_[at].key));
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(at));
    }

    std::vector<Slot> items_;
    // Folded key -> id of the slot that holds it.
    std::unordered_map<std::string, unsigned long long> keys_;
    unsigned long long lastId_ = 0;
};

// A collection variable: empty when it holds no collection.
template <class T>
using ColRef = std::shared_ptr<Collection<T>>;

template <class T>
ColRef<T> NewCollection()
{
    return std::make_shared<Collection<T>>();
}

} // namespace rt
