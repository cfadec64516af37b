// Large result buffers made ready for chunks of a job to fill.
//
// A fresh buffer of many megabytes costs more in first-touch page faults than
// a coder's whole pass over it on one thread (a few microseconds a page on a
// virtual machine), and std::vector's resize takes them all in the caller
// before any chunk starts. Here the kernel maps the pages ahead, in pieces
// side by side (MADV_POPULATE_WRITE, where the kernel has it), and the
// buffers are then zeroed side by side, one per chunk. The contents are those
// of resize: every byte 0.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

// Each buffer resized to `size` bytes of 0.
void resize_fresh_buffers(std::initializer_list<std::vector<std::uint8_t>*> buffers, std::size_t size);

// `to` (as many bytes, apart from them) made a copy of `from`, in pieces side
// by side: a coder that works on a copy of its picture does not wait for one
// thread to make it.
void copy_side_by_side(std::span<const std::uint8_t> from, std::span<std::uint8_t> to);
