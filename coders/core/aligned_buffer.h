// A std::vector whose storage is aligned for SIMD loads of `Alignment` bytes.
#pragma once

#include <cstddef>
#include <new>
#include <span>
#include <vector>

// Stateless allocator that gets its memory from the aligned operator new. Alignment must be a
// power of two, as std::align_val_t requires.
template <class T, std::size_t Alignment>
struct AlignedAllocator {
    using value_type = T;
    // Needed explicitly: std::allocator_traits can only derive a rebind for templates whose
    // parameters are all types, and Alignment is a value.
    template <class U>
    struct rebind {
        using other = AlignedAllocator<U, Alignment>;
    };

    AlignedAllocator() = default;
    template <class U>
    AlignedAllocator(const AlignedAllocator<U, Alignment>&) {}

    T* allocate(std::size_t count) {
        return static_cast<T*>(::operator new(count * sizeof(T), std::align_val_t{Alignment}));
    }
    // Memory from the aligned operator new must go back through the aligned delete with the same
    // alignment.
    void deallocate(T* pointer, std::size_t) { ::operator delete(pointer, std::align_val_t{Alignment}); }

    // With no state, one instance can free what another allocated, so moving a vector can hand
    // over its storage.
    friend bool operator==(const AlignedAllocator&, const AlignedAllocator&) { return true; }
};

template <class T, std::size_t Alignment = 32>
using AlignedVector = std::vector<T, AlignedAllocator<T, Alignment>>;

// An aligned array whose elements start uninitialised, for buffers that are
// written whole before they are read.
template <class T, std::size_t Alignment = 32>
class AlignedArray {
public:
    // Allocates without constructing, and the destructor frees without destroying, so T should be
    // a type that needs neither.
    explicit AlignedArray(std::size_t count) : data_(AlignedAllocator<T, Alignment>().allocate(count)), count_(count) {}
    ~AlignedArray() { AlignedAllocator<T, Alignment>().deallocate(data_, count_); }
    AlignedArray(const AlignedArray&) = delete;
    AlignedArray& operator=(const AlignedArray&) = delete;

    T* data() { return data_; }
    const T* data() const { return data_; }
    std::size_t size() const { return count_; }
    operator std::span<T>() { return {data_, count_}; }

private:
    T* data_;
    std::size_t count_;
};
