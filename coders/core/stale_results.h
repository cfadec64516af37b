// Results of earlier runs that nobody will delete any more. A viewer deletes
// its result when it ends, but a viewer killed outright (SIGKILL, a crash, a
// power cut) leaves its Pavex_ file behind. At a demo's start the result
// files in the temporary directory that are older than a day, belong to
// this user and are held open by no process are removed; so are the files
// the JPEG demo keeps beside them (Pavex_XX.XXX.jpg) when it was killed.
#pragma once

#include <chrono>
#include <string_view>

inline constexpr std::chrono::seconds stale_result_age{24 * 60 * 60};

// The number of files removed.
int remove_stale_results(std::string_view temp_dir, std::chrono::seconds age = stale_result_age);
