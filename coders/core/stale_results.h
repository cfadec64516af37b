// Results of earlier runs that nobody will delete any more. A viewer deletes
// its result when it ends, but a viewer killed outright (SIGKILL, a crash, a
// power cut) leaves its Pavex_ file behind. At a demo's start the result
// files in the temporary directory that are older than a day, belong to
// this user and are held open by no process are removed; so are the files
// the JPEG demo keeps beside them (Pavex_XX.XXX.jpg) when it was killed,
// the copies of the user's own pictures (Own_XXXXXX.TOV) that a killed demo
// leaves, and the temporaries of results whose writer was killed.
#pragma once

#include <chrono>
#include <string_view>

// A still demo's copy of the user's own picture: the prefix, six letters or
// digits (mkstemps' part) and the suffix.
inline constexpr std::string_view own_copy_prefix = "Own_";
inline constexpr std::string_view own_copy_suffix = ".TOV";
bool is_own_copy_name(std::string_view base_name);

inline constexpr std::chrono::seconds stale_result_age{24 * 60 * 60};

// The number of files removed.
int remove_stale_results(std::string_view temp_dir, std::chrono::seconds age = stale_result_age);
