/*
 * Reads a directory of JSON benchmark reports into two maps, one for medians over repetitions and
 * one for single runs, and answers lookups from them. load has to run first; until then each
 * lookup comes back empty. Both maps use the key "program benchmark", which counter rebuilds and
 * benchmarks takes apart, so the three must agree on its form.
 */
#include "bench_report.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cstdio>

namespace {

// "pcm/quantise_b3/manual_time" -> "pcm/quantise_b3" (and "/real_time" too), and
// "viewer_start/iterations:21/manual_time" -> "viewer_start": the parts that
// the library adds for the way a benchmark is run are dropped.
std::string benchmark_name(const QJsonObject& entry) {
    // An aggregate's "name" ends in a suffix such as "_median", which "run_name" lacks, so the
    // latter is preferred and the medians and single runs of a benchmark get the same name.
    const QString name = entry.contains("run_name") ? entry["run_name"].toString() : entry["name"].toString();
    QStringList kept;
    for (const QString& part : name.split('/'))
        if (part != "manual_time" && part != "real_time" && !part.startsWith("iterations:") && !part.startsWith("repeats:") &&
            !part.startsWith("min_time:"))
            kept << part;
    return kept.join('/').toStdString();
}

// The library writes a counter that is not a number (the spread of one that
// is always 0) as a bare NaN, which is not JSON: read it as null.
QJsonDocument parse_report(const QByteArray& text) {
    // The colon is captured and put back, so `"x": -nan` becomes `"x": null`. load copies only
    // numbers, so such a counter ends up absent.
    static const QRegularExpression not_a_number(R"((:\s*)-?(nan|inf|infinity)\b)", QRegularExpression::CaseInsensitiveOption);
    return QJsonDocument::fromJson(QString::fromUtf8(text).replace(not_a_number, "\\1null").toUtf8());
}

}  // namespace

// Returns true once a median or a single run has been stored, not merely when a file was found.
// Repeated calls add to what is already held.
bool BenchReports::load(const std::string& directory) {
    const QDir dir(QString::fromStdString(directory));
    bool any = false;
    for (const QString& file : dir.entryList({"*.json"}, QDir::Files)) {
        QFile in(dir.filePath(file));
        if (!in.open(QIODevice::ReadOnly)) continue;
        const QJsonDocument report = parse_report(in.readAll());
        // Only a message: the lookups below find nothing in an empty object, so the loop moves on
        // to the next file.
        if (!report.isObject()) std::fprintf(stderr, "bench_table: %s is not a report\n", qPrintable(file));
        for (const QJsonValue& cache : report.object()["context"].toObject()["caches"].toArray()) {
            const double size = cache.toObject()["size"].toDouble();
            if (!last_level_cache_ || size > *last_level_cache_) last_level_cache_ = size;
        }
        const QJsonArray entries = report.object()["benchmarks"].toArray();
        const std::string program = QFileInfo(file).completeBaseName().toStdString();
        for (const QJsonValue& value : entries) {
            const QJsonObject entry = value.toObject();
            const QString type = entry["run_type"].toString();
            Counters* into = nullptr;
            // Other aggregates, such as the mean, are left out.
            if (type == "aggregate" && entry["aggregate_name"].toString() == "median") into = &medians_;
            if (type == "iteration") into = &singles_;
            if (!into) continue;
            auto& counters = (*into)[program + " " + benchmark_name(entry)];
            // Every numeric field is taken, the library's own included, which is how kernel_rows
            // can ask for "real_time". Where single runs repeat a name, the last one wins.
            for (auto it = entry.begin(); it != entry.end(); ++it)
                if (it.value().isDouble()) counters[it.key().toStdString()] = it.value().toDouble();
            any = true;
        }
    }
    return any;
}

std::optional<double> BenchReports::counter(const std::string& program, const std::string& benchmark,
                                            const std::string& name) const {
    // The fallback is made for each counter: one missing from the medians is still looked for in
    // the single runs.
    for (const Counters* from : {&medians_, &singles_}) {
        const auto b = from->find(program + " " + benchmark);
        if (b == from->end()) continue;
        const auto c = b->second.find(name);
        if (c != b->second.end()) return c->second;
    }
    return std::nullopt;
}

// Names with medians come first, in key order, then those found only among single runs. The space
// in the prefix keeps a program from matching another whose name merely begins the same way.
std::vector<std::string> BenchReports::benchmarks(const std::string& program) const {
    std::vector<std::string> names;
    for (const Counters* from : {&medians_, &singles_})
        for (const auto& [key, counters] : *from)
            if (key.compare(0, program.size() + 1, program + " ") == 0) {
                std::string name = key.substr(program.size() + 1);
                if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
            }
    return names;
}
