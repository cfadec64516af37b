// The JSON reports that the benchmark programs write, one file per program,
// read back for the results table.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

class BenchReports {
public:
    // Reads every DIR/NAME.json; NAME is the program's name. False when the
    // directory holds none.
    bool load(const std::string& directory);

    // A counter of one benchmark (its name without "/manual_time"): the median
    // over repetitions where the report has one, else the single run's value.
    std::optional<double> counter(const std::string& program, const std::string& benchmark,
                                  const std::string& name) const;

    // The names of one program's benchmarks, sorted.
    std::vector<std::string> benchmarks(const std::string& program) const;

    // The largest cache the reports' machine description names, in bytes.
    std::optional<double> last_level_cache() const { return last_level_cache_; }

private:
    std::optional<double> last_level_cache_;
    // "program benchmark" -> counter -> value
    using Counters = std::map<std::string, std::map<std::string, double>>;
    Counters medians_, singles_;
};
