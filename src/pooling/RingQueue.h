#pragma once
// RingQueue<T>: a first-in-first-out queue in one growing ring of slots. A pool that keeps taking
// from the front and returning to the back never allocates once the ring is as big as its busiest
// moment; a std::deque frees and makes a block every few dozen turns of the same cycle.
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

namespace game {

template <class T>
class RingQueue {
public:
    bool empty() const { return _count == 0; }
    std::size_t size() const { return _count; }

    T& front() { return _slots[_head]; }
    const T& front() const { return _slots[_head]; }
    T& back() { return _slots[Wrap(_head + _count - 1)]; }
    const T& back() const { return _slots[Wrap(_head + _count - 1)]; }

    void push_back(T value) {
        if (_count == _slots.size()) Grow();
        _slots[Wrap(_head + _count)] = std::move(value);
        ++_count;
    }
    template <class... A>
    void emplace_back(A&&... args) {
        push_back(T(std::forward<A>(args)...));
    }
    void pop_front() {
        _slots[_head] = T();
        _head = Wrap(_head + 1);
        --_count;
    }
    void clear() {
        while (!empty()) pop_front();
        _head = 0;
    }
    template <class It>
    void assign(It first, It last) {
        clear();
        for (; first != last; ++first) push_back(*first);
    }

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;
        const_iterator(const RingQueue* q, std::size_t i) : _q(q), _i(i) {}
        const T& operator*() const { return _q->_slots[_q->Wrap(_q->_head + _i)]; }
        const T* operator->() const { return &**this; }
        const_iterator& operator++() {
            ++_i;
            return *this;
        }
        bool operator==(const const_iterator& o) const { return _i == o._i; }

    private:
        const RingQueue* _q;
        std::size_t _i;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, _count}; }

private:
    std::size_t Wrap(std::size_t i) const { return _slots.empty() ? 0 : i % _slots.size(); }
    void Grow() {
        std::vector<T> bigger(_slots.empty() ? 8 : _slots.size() * 2);
        for (std::size_t i = 0; i < _count; ++i) bigger[i] = std::move(_slots[Wrap(_head + i)]);
        _slots = std::move(bigger);
        _head = 0;
    }

    std::vector<T> _slots;
    std::size_t _head = 0, _count = 0;
};

}  // namespace game
