/*
 * Passes each trace line to the current subscribers through one list, built on first use and
 * shared by both functions.
 */
#include "trace.h"

namespace {

ObserverList<void(std::string_view)>& listeners() {
    static ObserverList<void(std::string_view)> list;
    return list;
}

}  // namespace

void trace(std::string_view line) { listeners().notify(line); }

Subscription subscribe_trace(std::function<void(std::string_view line)> listener) {
    return listeners().subscribe(std::move(listener));
}
