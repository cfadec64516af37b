// The coders timed on one thread and on every processor in one run
// (threads_bench). Each coder registers its case from a file of its own,
// bench/threads_<coder>.cpp:
//
//   static const bool registered = register_thread_case({
//       "PCM", "4096²", 8.0, [] { ...code the picture...; return bytes; }});
//
// `run` codes once at the current thread count and returns every byte of its
// result (pictures, and the figures' bits where it has any): threads_bench
// compares the bytes of one thread and of all of them before it times.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct ThreadCase {
    std::string name;
    std::string size;
    double goal;  // the speed-up wanted on all processors of a 15-processor machine
    std::function<std::vector<std::uint8_t>()> run;
    // When set, what is timed in place of `run`: the same coding into buffers
    // kept from one call to the next, for a case whose result is so large that
    // making it afresh (the kernel mapping and clearing new pages, on one
    // thread) would be most of what is timed.
    std::function<void()> timed = {};
};

bool register_thread_case(ThreadCase thread_case);
// A case that codes into a vector of bytes: `run` gets fresh ones each call,
// the timing one vector kept from call to call.
using CodeInto = void (*)(std::vector<std::uint8_t>& bytes);
bool register_thread_case_into(std::string name, std::string size, double goal, CodeInto code_into);
const std::vector<ThreadCase>& thread_cases();

// A picture of shading and noise, made once per size.
const std::vector<std::uint8_t>& thread_case_picture(int columns, int rows);
// The 4096 x 4096 picture with every third pixel changed, as a coding might.
const std::vector<std::uint8_t>& thread_case_changed_picture();

// `image` made a copy of `picture`, on the threads, for a coder that works in
// place: one thread's copy would weigh in the timing.
void restore_picture(std::vector<std::uint8_t>& image, const std::vector<std::uint8_t>& picture);

// A double's bits appended to a result's bytes.
void append_bits(std::vector<std::uint8_t>& bytes, double value);
